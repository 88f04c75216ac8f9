#include "SkinStyle.h"

#include "SkinProperties.h"
#include "SkinnedWindow.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include <algorithm>

namespace {

int padding(const SkinTheme::Menu& menu)
{
    return std::max(2, menu.itemHeight / 3);
}

int arrowWidth(const SkinTheme::Menu& menu)
{
    return std::max(4, menu.itemHeight / 2);
}

} // namespace

SkinStyle::SkinStyle(const QString& baseStyle) : QProxyStyle(baseStyle)
{
    setObjectName(QStringLiteral("SkinStyle"));
}

int SkinStyle::imageStripWidth(const SkinTheme::Menu& menu)
{
    // square with the item, so a 16-pixel image sits centred with room around it
    return menu.itemHeight;
}

int SkinStyle::separatorHeight(const SkinTheme::Menu& menu)
{
    return std::max(3, menu.itemHeight / 3);
}

const SkinTheme* SkinStyle::menuTheme(const QWidget* widget) const
{
    if (!menuTheme_ || (widget && !qobject_cast<const QMenu*>(widget)))
        return nullptr;
    return menuTheme_.get();
}

const SkinTheme* SkinStyle::windowTheme(const QWidget* widget) const
{
    if (!widget)
        return nullptr;
    const SkinnedWindow* window = SkinnedWindow::of(widget->window());
    return window ? window->theme().get() : nullptr;
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    case PE_PanelMenu:
        if (const SkinTheme* theme = menuTheme(widget)) {
            painter->fillRect(option->rect, theme->menu().background);
            return;
        }
        break;
    case PE_FrameMenu:
        if (const SkinTheme* theme = menuTheme(widget)) {
            const SkinTheme::Menu& menu = theme->menu();
            const QRect r = option->rect;
            const int b = std::min({menu.borderWidth, r.width() / 2, r.height() / 2});
            painter->fillRect(QRect(r.left(), r.top(), r.width(), b), menu.border);
            painter->fillRect(QRect(r.left(), r.bottom() - b + 1, r.width(), b), menu.border);
            painter->fillRect(QRect(r.left(), r.top(), b, r.height()), menu.border);
            painter->fillRect(QRect(r.right() - b + 1, r.top(), b, r.height()), menu.border);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    switch (element) {
    case CE_MenuItem:
        if (const SkinTheme* theme = menuTheme(widget))
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                drawMenuItem(theme->menu(), *item, painter, widget);
                return;
            }
        break;
    case CE_MenuEmptyArea:
        if (const SkinTheme* theme = menuTheme(widget)) {
            painter->fillRect(option->rect, theme->menu().background);
            return;
        }
        break;
    case CE_PushButton:
        if (const SkinTheme* theme = windowTheme(widget); theme && qobject_cast<const QPushButton*>(widget))
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                if (!(button->features & QStyleOptionButton::Flat)) {
                    drawPushButton(*theme, *button, painter, widget);
                    return;
                }
            }
        break;
    case CE_ShapedFrame:
        if (const SkinTheme* theme = windowTheme(widget); theme && SkinProperties::isPanel(widget))
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
                if (frame->frameShape == QFrame::NoFrame)
                    return;
                const SkinTheme::Panel& panel = theme->panel();
                const bool sunken = frame->state & State_Sunken;
                const QColor topLeft = sunken ? panel.shadow : panel.light;
                const QColor bottomRight = sunken ? panel.light : panel.shadow;
                QRect r = frame->rect;
                for (int i = 0; i < std::max(1, frame->lineWidth) && r.width() > 1 && r.height() > 1; ++i) {
                    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
                    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
                    painter->fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 1, 1), bottomRight);
                    painter->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 1), bottomRight);
                    r.adjust(1, 1, -1, -1);
                }
                return;
            }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawMenuItem(const SkinTheme::Menu& menu, const QStyleOptionMenuItem& option, QPainter* painter,
                             const QWidget* widget) const
{
    const QRect r = option.rect;
    const int strip = imageStripWidth(menu);
    const int pad = padding(menu);
    painter->save();
    painter->fillRect(r, menu.background);
    painter->fillRect(QRect(r.left(), r.top(), std::min(strip, r.width()), r.height()), menu.imageStrip);
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = r.top() + r.height() / 2;
        painter->fillRect(QRect(r.left() + strip + pad / 2, y, r.width() - strip - pad, 1), menu.separator);
        painter->restore();
        return;
    }
    const bool enabled = option.state & State_Enabled;
    const bool selected = enabled && (option.state & State_Selected);
    if (selected)
        painter->fillRect(r, menu.highlightBackground);

    // the item's image, centred in the strip; the check convention lives in these images
    const QRect imageBox(r.left(), r.top(), strip, r.height());
    if (!option.icon.isNull()) {
        const int size = pixelMetric(PM_SmallIconSize, &option, widget);
        const QPixmap pixmap =
            option.icon.pixmap(QSize(size, size), painter->device()->devicePixelRatio(),
                               enabled ? QIcon::Normal : QIcon::Disabled, option.checked ? QIcon::On : QIcon::Off);
        QRect target(QPoint(), pixmap.deviceIndependentSize().toSize());
        target.moveCenter(imageBox.center());
        painter->drawPixmap(target, pixmap);
    } else if (option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked) {
        // a plain tick for checkable items that bring no image of their own
        const int s = std::max(4, menu.itemHeight / 3);
        const QPoint c = imageBox.center();
        QPen pen(selected ? menu.highlightText : menu.text, std::max(1, s / 4));
        painter->setPen(pen);
        painter->setRenderHint(QPainter::Antialiasing);
        const QPointF tick[] = {QPointF(c.x() - s / 2.0, c.y()), QPointF(c.x() - s / 6.0, c.y() + s / 3.0),
                                QPointF(c.x() + s / 2.0, c.y() - s / 2.5)};
        painter->drawPolyline(tick, 3);
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    const QColor color = !enabled ? menu.disabledText : selected ? menu.highlightText : menu.text;
    painter->setPen(color);
    painter->setFont(option.font);
    QString text = option.text;
    QString shortcut;
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        shortcut = text.mid(tab + 1);
        text = text.left(tab);
    }
    const bool submenu = option.menuItemType == QStyleOptionMenuItem::SubMenu;
    const QRect textRect(r.left() + strip + pad, r.top(),
                         r.width() - strip - 2 * pad - (submenu ? arrowWidth(menu) : 0), r.height());
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!styleHint(SH_UnderlineShortcut, &option, widget))
        flags |= Qt::TextHideMnemonic;
    painter->drawText(textRect, flags | Qt::AlignLeft, text);
    if (!shortcut.isEmpty())
        painter->drawText(textRect, flags | Qt::AlignRight, shortcut);

    if (submenu) {
        const int h = std::max(4, QFontMetrics(option.font).height() / 3);
        const int x = r.right() - pad - h / 2;
        const int y = r.top() + r.height() / 2;
        const QPointF arrow[] = {QPointF(x, y - h), QPointF(x + h, y), QPointF(x, y + h)};
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawPolygon(arrow, 3);
    }
    painter->restore();
}

void SkinStyle::drawPushButton(const SkinTheme& theme, const QStyleOptionButton& option, QPainter* painter,
                               const QWidget*) const
{
    const SkinTheme::PushButton& look = theme.pushButton();
    SkinTheme::ButtonState state = SkinTheme::Normal;
    if (!(option.state & State_Enabled))
        state = SkinTheme::Disabled;
    else if (option.state & (State_Sunken | State_On))
        state = SkinTheme::Pressed;
    else if (option.state & State_MouseOver)
        state = SkinTheme::Hover;
    look.states[static_cast<std::size_t>(state)].draw(*painter, option.rect);

    const QColor color = state == SkinTheme::Disabled  ? look.disabledText
                         : state == SkinTheme::Pressed ? look.pressedText
                                                       : look.text;
    painter->save();
    QRect content = option.rect.adjusted(look.margin, 0, -look.margin, 0);
    if (!option.icon.isNull()) {
        const QPixmap pixmap = option.icon.pixmap(option.iconSize, painter->device()->devicePixelRatio(),
                                                  state == SkinTheme::Disabled ? QIcon::Disabled : QIcon::Normal);
        const QSize size = pixmap.deviceIndependentSize().toSize();
        const int textWidth =
            option.text.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(option.text) + look.margin;
        const int left = content.left() + std::max(0, (content.width() - size.width() - textWidth) / 2);
        painter->drawPixmap(QRect(QPoint(left, content.top() + (content.height() - size.height()) / 2), size), pixmap);
        content.setLeft(left + size.width() + look.margin);
        if (!option.text.isEmpty())
            content.setWidth(textWidth);
    }
    painter->setPen(color);
    int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!styleHint(SH_UnderlineShortcut, &option))
        flags |= Qt::TextHideMnemonic;
    painter->drawText(content, flags, option.text);

    if (option.state & State_HasFocus) {
        // inside the rounded ends, and between the text and the top and bottom edges
        QPen pen(look.focus);
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const int across = std::max(1, look.margin - 1);
        const int down = std::clamp((option.rect.height() - option.fontMetrics.height()) / 2 - 1, 1, across);
        painter->drawRect(option.rect.adjusted(across, down, -across - 1, -down - 1));
    }
    painter->restore();
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        if (const SkinTheme* theme = menuTheme(widget))
            return theme->menu().borderWidth;
        break;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        if (menuTheme(widget))
            return 0;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    if (type == CT_MenuItem)
        if (const SkinTheme* theme = menuTheme(widget))
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                const SkinTheme::Menu& menu = theme->menu();
                const int strip = imageStripWidth(menu);
                const int pad = padding(menu);
                if (item->menuItemType == QStyleOptionMenuItem::Separator)
                    return QSize(strip + 2 * pad, separatorHeight(menu));
                int width = strip + pad + size.width() + pad;
                if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
                    width += arrowWidth(menu);
                if (item->text.contains(QLatin1Char('\t')) || item->reservedShortcutWidth > 0)
                    width += pad;
                const int height = std::max(menu.itemHeight, QFontMetrics(item->font).height());
                return QSize(width, height);
            }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void SkinStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QPushButton*>(widget))
        widget->setAttribute(Qt::WA_Hover); // the skin has a hover picture
}
