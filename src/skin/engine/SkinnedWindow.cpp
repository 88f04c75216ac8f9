#include "SkinnedWindow.h"

#include "SkinCaptionButton.h"
#include "SkinFramePart.h"
#include "SkinSystemMenu.h"
#include "SkinTitleBarAccessible.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

constexpr auto kTitle = static_cast<std::size_t>(SkinFramePart::Role::Title);

// Corners give a resize grip at least this long along each edge, however thin the border.
constexpr int kMinCornerGrip = 8;

} // namespace

SkinnedWindow::SkinnedWindow(QWidget* window)
    : QObject(window), window_(window), originalFlags_(window->windowFlags()),
      originalMargins_(window->contentsMargins()), colours_(window)
{
    setObjectName(QStringLiteral("SkinnedWindow"));
    SkinTitleBarAccessible::install();
}

SkinnedWindow::~SkinnedWindow()
{
    arm(Armed::None);
}

SkinnedWindow* SkinnedWindow::of(const QWidget* window)
{
    return window ? window->findChild<SkinnedWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void SkinnedWindow::applyTheme(const SkinThemePtr& theme)
{
    if (!theme)
        return;
    const bool first = !theme_;
    theme_ = theme;

    if (first) {
        setFrameless(true);
        window_->installEventFilter(this);
        for (auto role : {SkinFramePart::Role::Title, SkinFramePart::Role::Left, SkinFramePart::Role::Right,
                          SkinFramePart::Role::Bottom}) {
            auto* part = new SkinFramePart(role, this, window_);
            parts_[static_cast<std::size_t>(role)] = part;
        }
        systemMenuKey_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), window_);
        systemMenuKey_->setContext(Qt::WindowShortcut);
        connect(systemMenuKey_, &QShortcut::activated, this, &SkinnedWindow::showSystemMenuAtIcon);
        if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(window_)) {
            scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    }

    setClientMargins(theme_->frameMargins());
    colours_.apply(*theme_);
    updateCaptionButtons();
    layoutFrame();
    updateMask();
    for (SkinFramePart* part : parts_) {
        part->raise();
        part->update();
    }
    // Push buttons draw from the window's skin; a new skin with the same colours would not
    // repaint them by itself.
    for (QWidget* child : window_->findChildren<QWidget*>())
        child->update();
}

void SkinnedWindow::unskin()
{
    arm(Armed::None);
    if (theme_) {
        window_->removeEventFilter(this);
        window_->clearMask();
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
        theme_.reset();
    }
    setParent(nullptr);
    deleteLater();
}

void SkinnedWindow::setFrameless(bool frameless)
{
    Qt::WindowFlags flags = originalFlags_;
    if (frameless)
        flags = (flags & ~Qt::CustomizeWindowHint) | Qt::FramelessWindowHint;
    if (window_->windowFlags() == flags)
        return;
    if (QWindow* handle = window_->windowHandle()) {
        // QWidget::setWindowFlags() hides a shown window and makes it anew; the window system
        // takes new flags in place.
        window_->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window_->setWindowFlags(flags);
    }
}

void SkinnedWindow::setClientMargins(const QMargins& margins)
{
    const QMargins old = window_->contentsMargins();
    if (old == margins)
        return;
    const QSize grow(margins.left() + margins.right() - old.left() - old.right(),
                     margins.top() + margins.bottom() - old.top() - old.bottom());
    const bool sized = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    // Constraints a program set by hand are in outer size; a layout works its own out from
    // the new margins.
    if (!window_->layout()) {
        if (window_->minimumSize() != QSize(0, 0))
            window_->setMinimumSize((window_->minimumSize() + grow).expandedTo(QSize(0, 0)));
        if (window_->maximumWidth() < QWIDGETSIZE_MAX)
            window_->setMaximumWidth(std::max(0, window_->maximumWidth() + grow.width()));
        if (window_->maximumHeight() < QWIDGETSIZE_MAX)
            window_->setMaximumHeight(std::max(0, window_->maximumHeight() + grow.height()));
    }
    // Margins and size change one after the other; whatever fills the client area (a browser
    // view redraws at every size it is given) sees only where they end up, not the client
    // area shrunk or grown in between.
    const bool visible = window_->isVisible();
    const QSize oldSize = window_->size();
    holdGeometryEvents_ = visible;
    window_->setContentsMargins(margins);
    if (sized) {
        // the client area keeps its size; the window's top-left corner stays put
        window_->resize(window_->size() + grow);
    }
    holdGeometryEvents_ = false;
    if (visible) {
        QResizeEvent resized(window_->size(), oldSize);
        QCoreApplication::sendEvent(window_, &resized);
        QEvent contentsChanged(QEvent::ContentsRectChange);
        QCoreApplication::sendEvent(window_, &contentsChanged);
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
    const bool maximized = window_->isMaximized();
    offersMaximize_ = canMaximize();
    place(closeButton_, Kind::Close, theme_->captionButton(Kind::Close), canClose(), &SkinnedWindow::close);
    place(maximizeButton_, maximized ? Kind::Restore : Kind::Maximize,
          theme_->captionButton(maximized ? Kind::Restore : Kind::Maximize), offersMaximize_,
          &SkinnedWindow::toggleMaximized);
    place(minimizeButton_, Kind::Minimize, theme_->captionButton(Kind::Minimize), canMinimize(),
          &SkinnedWindow::minimize);
}

void SkinnedWindow::layoutFrame()
{
    const QMargins m = theme_->frameMargins();
    const int w = window_->width();
    const int h = window_->height();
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
    const bool maximized = window_->isMaximized();
    const std::pair<SkinCaptionButton*, Kind> buttons[] = {
        {closeButton_, Kind::Close},
        {maximizeButton_, maximized ? Kind::Restore : Kind::Maximize},
        {minimizeButton_, Kind::Minimize},
    };
    for (const auto& [button, kind] : buttons) {
        if (!button)
            continue;
        const SkinTheme::CaptionButton* look = theme_->captionButton(kind);
        button->move(w - look->right - look->size().width(), look->top);
    }
}

void SkinnedWindow::updateMask()
{
    const QRegion mask = theme_->frameMask(window_->size());
    if (mask.isEmpty())
        window_->clearMask();
    else
        window_->setMask(mask);
}

bool SkinnedWindow::isActive() const
{
    return window_->isActiveWindow();
}

bool SkinnedWindow::canMinimize() const
{
    return originalFlags_.testFlag(Qt::WindowMinimizeButtonHint);
}

bool SkinnedWindow::canMaximize() const
{
    return originalFlags_.testFlag(Qt::WindowMaximizeButtonHint) && !isFixedSize();
}

bool SkinnedWindow::isFixedSize() const
{
    return window_->minimumSize() == window_->maximumSize();
}

bool SkinnedWindow::canClose() const
{
    return originalFlags_.testFlag(Qt::WindowCloseButtonHint) && originalFlags_.testFlag(Qt::WindowSystemMenuHint);
}

bool SkinnedWindow::isResizable() const
{
    return !isFixedSize() && !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

QRect SkinnedWindow::iconRect() const
{
    if (!theme_)
        return QRect();
    const SkinTheme::Title& t = theme_->title();
    if (t.iconSize <= 0)
        return QRect();
    const int top = t.iconTop ? *t.iconTop : (theme_->frameMargins().top() - t.iconSize) / 2;
    return QRect(t.iconLeft, top, t.iconSize, t.iconSize);
}

Qt::Edges SkinnedWindow::edgesAt(const QPoint& windowPos) const
{
    Qt::Edges edges;
    if (!theme_ || !isResizable())
        return edges;
    const QMargins m = theme_->frameMargins();
    const int w = window_->width();
    const int h = window_->height();
    // The title bar's top rows are the top border, as thick as the other borders.
    const int grip = std::max({m.left(), m.right(), m.bottom()});
    const int corner = std::max(2 * grip, kMinCornerGrip);
    if (windowPos.x() < m.left())
        edges |= Qt::LeftEdge;
    if (windowPos.x() >= w - m.right())
        edges |= Qt::RightEdge;
    if (windowPos.y() < std::min(grip, m.top()))
        edges |= Qt::TopEdge;
    if (windowPos.y() >= h - m.bottom())
        edges |= Qt::BottomEdge;
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        if (windowPos.x() < corner)
            edges |= Qt::LeftEdge;
        else if (windowPos.x() >= w - corner)
            edges |= Qt::RightEdge;
    }
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        if (windowPos.y() < corner)
            edges |= Qt::TopEdge;
        else if (windowPos.y() >= h - corner)
            edges |= Qt::BottomEdge;
    }
    return edges;
}

void SkinnedWindow::minimize()
{
    if (canMinimize())
        window_->showMinimized();
}

void SkinnedWindow::toggleMaximized()
{
    if (window_->isMaximized())
        restore();
    else
        maximize();
}

void SkinnedWindow::restore()
{
    window_->showNormal();
}

void SkinnedWindow::maximize()
{
    if (canMaximize())
        window_->showMaximized();
}

void SkinnedWindow::close()
{
    // the window's own close path: a main window that hides to the tray does so here
    if (canClose())
        window_->close();
}

bool SkinnedWindow::startMove()
{
    QWindow* handle = window_->windowHandle();
    return handle && handle->startSystemMove();
}

bool SkinnedWindow::startResize(Qt::Edges edges)
{
    QWindow* handle = window_->windowHandle();
    return handle && handle->startSystemResize(edges);
}

namespace {
SkinnedWindow::KeyboardMoveResize keyboardMoveResize = nullptr;
SkinnedWindow::MoveResizeOffered moveResizeOffered = nullptr;
} // namespace

void SkinnedWindow::setKeyboardMoveResize(KeyboardMoveResize start)
{
    keyboardMoveResize = start;
}

void SkinnedWindow::setMoveResizeOffered(MoveResizeOffered offered)
{
    moveResizeOffered = offered;
}

bool SkinnedWindow::canMoveResize() const
{
    return !moveResizeOffered || moveResizeOffered(window_);
}

bool SkinnedWindow::startKeyboardMove()
{
    if (keyboardMoveResize && keyboardMoveResize(window_, false))
        return true;
    if (!canMoveResize())
        return false;
    arm(Armed::Move);
    return true;
}

bool SkinnedWindow::startKeyboardResize()
{
    if (keyboardMoveResize && keyboardMoveResize(window_, true))
        return true;
    if (!canMoveResize() || !isResizable())
        return false;
    arm(Armed::Resize);
    return true;
}

void SkinnedWindow::arm(Armed armed)
{
    if (armed_ == armed)
        return;
    if (armed_ != Armed::None) {
        if (armedWindow_)
            armedWindow_->removeEventFilter(this);
        armedWindow_ = nullptr;
        QGuiApplication::restoreOverrideCursor();
    }
    armed_ = armed;
    if (armed_ == Armed::None)
        return;
    // The window system's window gets every press and key of the window before its widgets,
    // the browser view's included.
    armedWindow_ = window_->windowHandle();
    if (armedWindow_)
        armedWindow_->installEventFilter(this);
    QGuiApplication::setOverrideCursor(armed_ == Armed::Move ? Qt::SizeAllCursor : Qt::SizeFDiagCursor);
}

bool SkinnedWindow::armedEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const Armed armed = armed_;
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        arm(Armed::None);
        // The press is the one the window system needs: its move or size follows the pointer
        // while the button is held.
        if (armed == Armed::Move)
            startMove();
        else
            startResize(Qt::Edges(at.x() < window_->width() / 2 ? Qt::LeftEdge : Qt::RightEdge)
                        | (at.y() < window_->height() / 2 ? Qt::TopEdge : Qt::BottomEdge));
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        arm(Armed::None);
        return true;
    default:
        return false;
    }
}

void SkinnedWindow::showSystemMenuAtIcon()
{
    if (!theme_)
        return;
    const QRect icon = iconRect();
    const QPoint at = icon.isEmpty() ? QPoint(theme_->frameMargins().left(), theme_->frameMargins().top())
                                     : icon.bottomLeft() + QPoint(0, 1);
    showSystemMenu(window_->mapToGlobal(at));
}

void SkinnedWindow::showSystemMenu(const QPoint& globalPos)
{
    auto* menu = new SkinSystemMenu(this, window_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

bool SkinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (armed_ != Armed::None && watched == armedWindow_)
        return armedEvent(event);
    if (watched != window_ || !theme_)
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
        window_->clearMask();
        updateMask();
        for (SkinFramePart* part : parts_)
            part->update();
        break;
#endif
    case QEvent::ActivationChange:
        // A move or size the viewer walked away from is given up.
        if (!window_->isActiveWindow())
            arm(Armed::None);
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
                    if (theme_)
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
