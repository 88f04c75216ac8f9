#include "SkinFrameHost.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Corners give a resize grip at least this long along each edge, however thin the border.
constexpr int kMinCornerGrip = 8;

} // namespace

SkinFrameHost::SkinFrameHost(QWidget* window) : QObject(window), window_(window), originalFlags_(window->windowFlags())
{
}

SkinFrameHost::~SkinFrameHost()
{
    arm(Armed::None);
}

bool SkinFrameHost::isActive() const
{
    return window_->isActiveWindow();
}

bool SkinFrameHost::canMinimize() const
{
    return originalFlags_.testFlag(Qt::WindowMinimizeButtonHint);
}

bool SkinFrameHost::canMaximize() const
{
    return originalFlags_.testFlag(Qt::WindowMaximizeButtonHint) && !isFixedSize();
}

bool SkinFrameHost::isFixedSize() const
{
    return window_->minimumSize() == window_->maximumSize();
}

bool SkinFrameHost::canClose() const
{
    return originalFlags_.testFlag(Qt::WindowCloseButtonHint) && originalFlags_.testFlag(Qt::WindowSystemMenuHint);
}

bool SkinFrameHost::isResizable() const
{
    return !isFixedSize() && !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

QRect SkinFrameHost::iconRect() const
{
    if (!theme_)
        return QRect();
    const SkinTheme::Title& t = theme_->title();
    if (t.iconSize <= 0)
        return QRect();
    const int top = t.iconTop ? *t.iconTop : (theme_->frameMargins().top() - t.iconSize) / 2;
    return QRect(t.iconLeft, top, t.iconSize, t.iconSize);
}

Qt::Edges SkinFrameHost::edgesAt(const QPoint& windowPos) const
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

void SkinFrameHost::minimize()
{
    if (canMinimize())
        window_->showMinimized();
}

void SkinFrameHost::toggleMaximized()
{
    if (window_->isMaximized())
        restore();
    else
        maximize();
}

void SkinFrameHost::restore()
{
    window_->showNormal();
}

void SkinFrameHost::maximize()
{
    if (canMaximize())
        window_->showMaximized();
}

void SkinFrameHost::close()
{
    // the window's own close path: a main window that hides to the tray does so here
    if (canClose())
        window_->close();
}

bool SkinFrameHost::startMove()
{
    QWindow* handle = window_->windowHandle();
    return handle && handle->startSystemMove();
}

bool SkinFrameHost::startResize(Qt::Edges edges)
{
    QWindow* handle = window_->windowHandle();
    return handle && handle->startSystemResize(edges);
}

namespace {
SkinFrameHost::KeyboardMoveResize keyboardMoveResize = nullptr;
SkinFrameHost::MoveResizeOffered moveResizeOffered = nullptr;
} // namespace

void SkinFrameHost::setKeyboardMoveResize(KeyboardMoveResize start)
{
    keyboardMoveResize = start;
}

void SkinFrameHost::setMoveResizeOffered(MoveResizeOffered offered)
{
    moveResizeOffered = offered;
}

bool SkinFrameHost::canMoveResize() const
{
    return !moveResizeOffered || moveResizeOffered(window_);
}

bool SkinFrameHost::startKeyboardMove()
{
    if (keyboardMoveResize && keyboardMoveResize(window_, false))
        return true;
    if (!canMoveResize())
        return false;
    arm(Armed::Move);
    return true;
}

bool SkinFrameHost::startKeyboardResize()
{
    if (keyboardMoveResize && keyboardMoveResize(window_, true))
        return true;
    if (!canMoveResize() || !isResizable())
        return false;
    arm(Armed::Resize);
    return true;
}

void SkinFrameHost::arm(Armed armed)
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

bool SkinFrameHost::armedEvent(QEvent* event)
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

bool SkinFrameHost::eventFilter(QObject* watched, QEvent* event)
{
    return armed_ != Armed::None && watched == armedWindow_ && armedEvent(event);
}
