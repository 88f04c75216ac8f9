#include "SkinTheme.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>

#include <cstring>

namespace {

QColor toColor(skin::Rgb rgb)
{
    return QColor::fromRgba(rgb);
}

QImage toImage(const skin::Bitmap& bitmap)
{
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(image.scanLine(y), bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width,
                    static_cast<std::size_t>(bitmap.width) * sizeof(std::uint32_t));
    return image;
}

// Only the border parts count: the middle of a frame picture is never drawn.
bool bordersHaveTransparency(const QImage& image, const skin::FrameDesc& f)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const bool borderRow = y < f.top || y >= image.height() - f.bottom;
        for (int x = 0; x < image.width(); ++x) {
            if (!borderRow && x == f.left)
                x = std::max(x, image.width() - f.right);
            if (x < image.width() && qAlpha(line[x]) < 128)
                return true;
        }
    }
    return false;
}

QFont makeFont(const std::string& family, int pixelSize, bool bold)
{
    QFont font = QApplication::font();
    if (!family.empty())
        font.setFamilies({QString::fromStdString(family)});
    font.setPixelSize(pixelSize > 0 ? pixelSize : 12);
    font.setBold(bold);
    return font;
}

// Equal cells side by side; nullopt when the bitmap is missing or too narrow.
std::optional<std::vector<QPixmap>> cells(const skin::Skin& skin, const std::string& name, int count, QString* error)
{
    const skin::Bitmap* bitmap = skin.bitmap(name);
    if (!bitmap || bitmap->width < count || bitmap->height < 1) {
        if (error)
            *error = QStringLiteral("bitmap \"%1\" is missing or narrower than %2 states")
                         .arg(QString::fromStdString(name))
                         .arg(count);
        return std::nullopt;
    }
    const QPixmap pixmap = QPixmap::fromImage(toImage(*bitmap));
    const int width = bitmap->width / count;
    std::vector<QPixmap> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.push_back(pixmap.copy(i * width, 0, width, bitmap->height));
    return result;
}

} // namespace

std::shared_ptr<const SkinTheme> SkinTheme::fromSkin(skin::SkinPtr skin, QString* error)
{
    if (!skin)
        return nullptr;
    const skin::SkinDescription& d = skin->description();
    std::shared_ptr<SkinTheme> theme(new SkinTheme);
    theme->skin_ = skin;
    theme->windowColor_ = toColor(d.windowColor);
    theme->windowTextColor_ = toColor(d.windowTextColor);

    // Frame
    const skin::FrameDesc& f = d.frame;
    const skin::Bitmap* active = skin->bitmap(f.active);
    const skin::Bitmap* inactive = skin->bitmap(f.inactive.empty() ? f.active : f.inactive);
    for (const skin::Bitmap* frame : {active, inactive}) {
        if (!frame || frame->width < f.titleLeft + f.titleRight + 1 || frame->width < f.left + f.right + 1
            || frame->width < f.bottomLeft + f.bottomRight + 1 || frame->height < f.top + f.bottom + 1 || f.top < 0
            || f.left < 0 || f.right < 0 || f.bottom < 0) {
            if (error)
                *error = QStringLiteral("the frame bitmap is missing or smaller than its borders");
            return nullptr;
        }
    }
    theme->margins_ = QMargins(f.left, f.top, f.right, f.bottom);
    auto frameSlice = [&f](const skin::Bitmap& bitmap, bool* transparent) {
        const QImage image = toImage(bitmap);
        *transparent = *transparent || bordersHaveTransparency(image, f);
        return NineSlice(QPixmap::fromImage(image), image.rect(), NineSlice::Row{f.top, f.titleLeft, f.titleRight},
                         NineSlice::Row{0, f.left, f.right}, NineSlice::Row{f.bottom, f.bottomLeft, f.bottomRight},
                         f.tile);
    };
    bool inactiveTransparent = false;
    theme->activeFrame_ = frameSlice(*active, &theme->frameHasTransparency_);
    theme->inactiveFrame_ = frameSlice(*inactive, &inactiveTransparent);

    // Title
    const skin::TitleDesc& t = d.title;
    theme->title_.color = toColor(t.color);
    theme->title_.inactiveColor = toColor(t.inactiveColor);
    if (t.shadowColor)
        theme->title_.shadow = toColor(*t.shadowColor);
    theme->title_.font = makeFont(t.font, t.fontSize, t.bold);
    theme->title_.center = t.center;
    theme->title_.textLeft = t.textLeft;
    theme->title_.textOffset = t.textOffset;
    theme->title_.iconLeft = t.iconLeft;
    theme->title_.iconTop = t.iconTop;
    theme->title_.iconSize = t.iconSize;

    // Caption buttons
    auto captionButton = [&](const skin::CaptionButtonDesc& b) -> std::optional<CaptionButton> {
        auto states = cells(*skin, b.image, 3, error);
        if (!states)
            return std::nullopt;
        CaptionButton button;
        for (int i = 0; i < 3; ++i)
            button.states[static_cast<std::size_t>(i)] = (*states)[static_cast<std::size_t>(i)];
        button.right = b.right;
        button.top = b.top;
        return button;
    };
    const std::pair<CaptionButtonKind, const std::optional<skin::CaptionButtonDesc>*> optional[] = {
        {CaptionButtonKind::Maximize, &d.maximizeButton},
        {CaptionButtonKind::Restore, d.restoreButton ? &d.restoreButton : &d.maximizeButton},
        {CaptionButtonKind::Minimize, &d.minimizeButton},
    };
    auto& close = theme->captionButtons_[static_cast<std::size_t>(CaptionButtonKind::Close)];
    close = captionButton(d.closeButton);
    if (!close)
        return nullptr;
    for (const auto& [kind, desc] : optional) {
        if (!*desc)
            continue;
        auto button = captionButton(**desc);
        if (!button)
            return nullptr;
        theme->captionButtons_[static_cast<std::size_t>(kind)] = std::move(button);
    }

    // Panel
    theme->panel_ = {toColor(d.panel.color), toColor(d.panel.light), toColor(d.panel.shadow)};

    // Menu
    const skin::MenuDesc& m = d.menu;
    theme->menu_.background = toColor(m.background);
    theme->menu_.text = toColor(m.text);
    theme->menu_.highlightBackground = toColor(m.highlightBackground);
    theme->menu_.highlightText = toColor(m.highlightText);
    theme->menu_.disabledText = toColor(m.disabledText);
    theme->menu_.border = toColor(m.border);
    theme->menu_.separator = toColor(m.separator);
    theme->menu_.imageStrip = toColor(m.imageStrip);
    theme->menu_.borderWidth = std::max(0, m.borderWidth);
    theme->menu_.itemHeight = std::max(1, m.itemHeight);
    theme->menu_.font = makeFont(m.font, m.fontSize, false);

    // Push button
    const skin::PushButtonDesc& p = d.pushButton;
    auto states = cells(*skin, p.image, 4, error);
    if (!states)
        return nullptr;
    const QSize cell = (*states)[0].size();
    if (p.margin < 0 || 2 * p.margin >= cell.width() || 2 * p.margin >= cell.height()) {
        if (error)
            *error = QStringLiteral("the push button's margin does not fit its bitmap");
        return nullptr;
    }
    for (std::size_t i = 0; i < 4; ++i)
        theme->pushButton_.states[i] = NineSlice((*states)[i], QRect(QPoint(), cell), p.margin, false);
    theme->pushButton_.margin = p.margin;
    theme->pushButton_.text = toColor(p.textColor);
    theme->pushButton_.pressedText = toColor(p.pressedTextColor);
    theme->pushButton_.disabledText = toColor(p.disabledTextColor);
    theme->pushButton_.focus = toColor(p.focusColor);
    return theme;
}

QString SkinTheme::name() const
{
    return skin_ ? QString::fromStdString(skin_->description().name) : QString();
}

void SkinTheme::paintFrame(QPainter& painter, const QRect& window, bool active) const
{
    (active ? activeFrame_ : inactiveFrame_).draw(painter, window);
}

const SkinTheme::CaptionButton* SkinTheme::captionButton(CaptionButtonKind kind) const
{
    const auto& button = captionButtons_[static_cast<std::size_t>(kind)];
    return button ? &*button : nullptr;
}

QRegion SkinTheme::frameMask(const QSize& window) const
{
    if (!frameHasTransparency_ || window.isEmpty())
        return QRegion();
    const QMargins& m = margins_;
    const int w = window.width();
    const int h = window.height();
    // Only the frame's strips can hold transparent pixels; the client area is always shown.
    QRegion region(m.left(), m.top(), std::max(0, w - m.left() - m.right()), std::max(0, h - m.top() - m.bottom()));
    region += stripMask(QRect(0, 0, w, m.top()), window);
    region += stripMask(QRect(0, h - m.bottom(), w, m.bottom()), window);
    region += stripMask(QRect(0, m.top(), m.left(), h - m.top() - m.bottom()), window);
    region += stripMask(QRect(w - m.right(), m.top(), m.right(), h - m.top() - m.bottom()), window);
    return region;
}

QRegion SkinTheme::stripMask(const QRect& strip, const QSize& window) const
{
    if (strip.isEmpty())
        return QRegion();
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(-strip.topLeft());
        activeFrame_.draw(painter, QRect(QPoint(), window));
    }
    QRegion region(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
    region.translate(strip.topLeft());
    return region;
}
