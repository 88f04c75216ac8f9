#include "SkinnedWindow.h"

#include "SkinCaptionButton.h"
#include "SkinFramePart.h"
#include "SkinSystemMenu.h"
#include "SkinTitleBarAccessible.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

constexpr auto kTitle = static_cast<std::size_t>(SkinFramePart::Role::Title);

} // namespace

SkinnedWindow::SkinnedWindow(QWidget* window)
    : SkinFrameHost(window), originalMargins_(window->contentsMargins()), colours_(window)
{
    setObjectName(QStringLiteral("SkinnedWindow"));
    SkinTitleBarAccessible::install();
}

SkinnedWindow::~SkinnedWindow()
{
    disarm();
}

SkinnedWindow* SkinnedWindow::of(const QWidget* window)
{
    return window ? window->findChild<SkinnedWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void SkinnedWindow::applyTheme(const SkinThemePtr& skin)
{
    if (!skin)
        return;
    const bool first = !theme();
    setTheme(skin);

    if (first) {
        setFrameless(true);
        window()->installEventFilter(this);
        for (auto role : {SkinFramePart::Role::Title, SkinFramePart::Role::Left, SkinFramePart::Role::Right,
                          SkinFramePart::Role::Bottom}) {
            auto* part = new SkinFramePart(role, this, window());
            parts_[static_cast<std::size_t>(role)] = part;
        }
        systemMenuKey_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), window());
        systemMenuKey_->setContext(Qt::WindowShortcut);
        connect(systemMenuKey_, &QShortcut::activated, this, &SkinnedWindow::showSystemMenuAtIcon);
        if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(window())) {
            scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    }

    setClientMargins(theme()->frameMargins());
    colours_.apply(*theme());
    updateCaptionButtons();
    layoutFrame();
    updateMask();
    for (SkinFramePart* part : parts_) {
        part->raise();
        part->update();
    }
    // Push buttons draw from the window's skin; a new skin with the same colours would not
    // repaint them by itself.
    for (QWidget* child : window()->findChildren<QWidget*>())
        child->update();
}

void SkinnedWindow::unskin()
{
    disarm();
    if (theme()) {
        window()->removeEventFilter(this);
        window()->clearMask();
        for (SkinFramePart*& part : parts_) {
            delete part;
            part = nullptr;
        }
        closeButton_ = maximizeButton_ = minimizeButton_ = nullptr;
        delete systemMenuKey_;
        systemMenuKey_ = nullptr;
        colours_.restore();
        setClientMargins(originalMargins_);
        setFrameless(false);
        setTheme(nullptr);
    }
    setParent(nullptr);
    deleteLater();
}

void SkinnedWindow::setFrameless(bool frameless)
{
    Qt::WindowFlags flags = originalFlags();
    if (frameless)
        flags = (flags & ~Qt::CustomizeWindowHint) | Qt::FramelessWindowHint;
    if (window()->windowFlags() == flags)
        return;
    if (QWindow* handle = window()->windowHandle()) {
        // QWidget::setWindowFlags() hides a shown window and makes it anew; the window system
        // takes new flags in place.
        window()->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window()->setWindowFlags(flags);
    }
}

void SkinnedWindow::setClientMargins(const QMargins& margins)
{
    const QMargins old = window()->contentsMargins();
    if (old == margins)
        return;
    const QSize grow(margins.left() + margins.right() - old.left() - old.right(),
                     margins.top() + margins.bottom() - old.top() - old.bottom());
    const bool sized = !(window()->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    // Constraints a program set by hand are in outer size; a layout works its own out from
    // the new margins.
    if (!window()->layout()) {
        if (window()->minimumSize() != QSize(0, 0))
            window()->setMinimumSize((window()->minimumSize() + grow).expandedTo(QSize(0, 0)));
        if (window()->maximumWidth() < QWIDGETSIZE_MAX)
            window()->setMaximumWidth(std::max(0, window()->maximumWidth() + grow.width()));
        if (window()->maximumHeight() < QWIDGETSIZE_MAX)
            window()->setMaximumHeight(std::max(0, window()->maximumHeight() + grow.height()));
    }
    // Margins and size change one after the other; whatever fills the client area (a browser
    // view redraws at every size it is given) sees only where they end up, not the client
    // area shrunk or grown in between.
    const bool visible = window()->isVisible();
    const QSize oldSize = window()->size();
    holdGeometryEvents_ = visible;
    window()->setContentsMargins(margins);
    if (sized) {
        // the client area keeps its size; the window's top-left corner stays put
        window()->resize(window()->size() + grow);
    }
    holdGeometryEvents_ = false;
    if (visible) {
        QResizeEvent resized(window()->size(), oldSize);
        QCoreApplication::sendEvent(window(), &resized);
        QEvent contentsChanged(QEvent::ContentsRectChange);
        QCoreApplication::sendEvent(window(), &contentsChanged);
    }
}

void SkinnedWindow::updateCaptionButtons()
{
    using Kind = SkinTheme::CaptionButtonKind;
    QWidget* title = parts_[kTitle];
    auto place = [&](SkinCaptionButton*& button, Kind kind, const SkinTheme::CaptionButton* look, bool wanted,
                     void (SkinnedWindow::*command)()) {
        if (!look || !wanted) {
            delete button;
            button = nullptr;
            return;
        }
        if (!button) {
            button = new SkinCaptionButton(kind, title);
            connect(button, &QAbstractButton::clicked, this, command);
            button->show();
        }
        button->setLook(kind, *look);
    };
    const bool maximized = window()->isMaximized();
    offersMaximize_ = canMaximize();
    place(closeButton_, Kind::Close, theme()->captionButton(Kind::Close), canClose(), &SkinnedWindow::close);
    place(maximizeButton_, maximized ? Kind::Restore : Kind::Maximize,
          theme()->captionButton(maximized ? Kind::Restore : Kind::Maximize), offersMaximize_,
          &SkinnedWindow::toggleMaximized);
    place(minimizeButton_, Kind::Minimize, theme()->captionButton(Kind::Minimize), canMinimize(),
          &SkinnedWindow::minimize);
}

void SkinnedWindow::layoutFrame()
{
    const QMargins m = theme()->frameMargins();
    const int w = window()->width();
    const int h = window()->height();
    const int middle = std::max(0, h - m.top() - m.bottom());
    const QRect rects[] = {
        QRect(0, 0, w, m.top()),
        QRect(0, m.top(), m.left(), middle),
        QRect(w - m.right(), m.top(), m.right(), middle),
        QRect(0, h - m.bottom(), w, m.bottom()),
    };
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        parts_[i]->setGeometry(rects[i]);
        parts_[i]->setVisible(!rects[i].isEmpty());
    }
    using Kind = SkinTheme::CaptionButtonKind;
    const bool maximized = window()->isMaximized();
    const std::pair<SkinCaptionButton*, Kind> buttons[] = {
        {closeButton_, Kind::Close},
        {maximizeButton_, maximized ? Kind::Restore : Kind::Maximize},
        {minimizeButton_, Kind::Minimize},
    };
    for (const auto& [button, kind] : buttons) {
        if (!button)
            continue;
        const SkinTheme::CaptionButton* look = theme()->captionButton(kind);
        button->move(w - look->right - look->pictureSize().width(), look->top);
    }
}

void SkinnedWindow::updateMask()
{
    const QRegion mask = theme()->frameMask(window()->size());
    if (mask.isEmpty())
        window()->clearMask();
    else
        window()->setMask(mask);
}

void SkinnedWindow::showSystemMenuAtIcon()
{
    SkinSystemMenu::openAtIcon(this);
}

void SkinnedWindow::showSystemMenu(const QPoint& globalPos)
{
    SkinSystemMenu::openAt(this, globalPos);
}

bool SkinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (SkinFrameHost::eventFilter(watched, event))
        return true;
    if (watched != window() || !theme())
        return false;
    // filters installed before this one (the window's own alignment of its client area) wait
    // for the final geometry; see setClientMargins()
    if (holdGeometryEvents_ && (event->type() == QEvent::Resize || event->type() == QEvent::ContentsRectChange))
        return true;
    switch (event->type()) {
    case QEvent::Resize:
        // Sizes fixed (or freed) after the skin came change what the frame offers.
        if (offersMaximize_ != canMaximize())
            updateCaptionButtons();
        layoutFrame();
        updateMask();
        break;
    case QEvent::WindowStateChange:
        updateCaptionButtons();
        layoutFrame();
        updateMask();
        break;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
        // The scale changed: the window system holds the outline in its device pixels, at the
        // old scale, and would clip the window by it.
        window()->clearMask();
        updateMask();
        for (SkinFramePart* part : parts_)
            part->update();
        break;
#endif
    case QEvent::ActivationChange:
        // A move or size the viewer walked away from is given up.
        if (!window()->isActiveWindow())
            disarm();
        for (SkinFramePart* part : parts_)
            part->update();
        break;
    case QEvent::WindowTitleChange:
        parts_[kTitle]->update();
        SkinTitleBarAccessible::captionChanged(parts_[kTitle]);
        break;
    case QEvent::WindowIconChange:
        parts_[kTitle]->update();
        break;
    case QEvent::ChildAdded:
        // keep the frame above anything added later
        if (!raisePending_) {
            raisePending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    raisePending_ = false;
                    if (theme())
                        for (SkinFramePart* part : parts_)
                            part->raise();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}
