#include "SkinFramePart.h"

#include "SkinFrameHost.h"
#include "SkinSystemMenu.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

SkinFramePart::SkinFramePart(Role role, SkinFrameHost* owner, QWidget* window)
    : QWidget(window), role_(role), owner_(owner)
{
    setObjectName(QStringLiteral("SkinFramePart"));
    // hover only changes the cursor over the borders; it needs no timer
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    show();
}

void SkinFramePart::paintEvent(QPaintEvent*)
{
    if (!owner_ || !owner_->theme())
        return;
    QPainter painter(this);
    QWidget* window = owner_->window();
    owner_->theme()->paintFrame(painter, QRect(-pos(), window->size()), owner_->isActive());
    if (role_ == Role::Title)
        paintTitle(painter);
}

void SkinFramePart::paintTitle(QPainter& painter)
{
    const SkinTheme& theme = *owner_->theme();
    const SkinTheme::Title& title = theme.title();
    QWidget* window = owner_->window();

    const QRect icon = owner_->iconRect();
    if (!icon.isEmpty()) {
        // the window's small icon scaled to the skin's icon size
        const QPixmap pixmap = window->windowIcon().pixmap(icon.size());
        if (!pixmap.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(icon, pixmap);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        }
    }

    // The caption fits between the icon (or the text's left edge) and the leftmost button.
    int right = width();
    for (const QObject* child : children())
        if (const auto* button = qobject_cast<const QWidget*>(child); button && !button->isHidden())
            right = std::min(right, button->x());
    const int left = title.center && !icon.isEmpty() ? icon.right() + 1 + icon.left() : title.textLeft;
    if (right <= left)
        return;
    painter.setFont(title.font);
    const QFontMetrics metrics(title.font);
    const QString text = metrics.elidedText(window->windowTitle(), Qt::ElideRight, right - left);
    const int textWidth = metrics.horizontalAdvance(text);
    int x = left;
    if (title.center)
        x = std::clamp((width() - textWidth) / 2, left, std::max(left, right - textWidth));
    const QRect box(x, title.textOffset, textWidth + 1, height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (title.shadow) {
        painter.setPen(*title.shadow);
        painter.drawText(box.translated(1, 1), flags, text);
    }
    painter.setPen(owner_->isActive() ? title.color : title.inactiveColor);
    painter.drawText(box, flags, text);
}

void SkinFramePart::mousePressEvent(QMouseEvent* event)
{
    if (!owner_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWidget* window = owner_->window();
    const QPoint at = mapTo(window, event->position().toPoint());
    if (role_ == Role::Title && owner_->iconRect().contains(at)) {
        const QRect icon = owner_->iconRect();
        auto* menu = new SkinSystemMenu(owner_, window);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setOpenedFromIcon(QRect(window->mapToGlobal(icon.topLeft()), icon.size()));
        menu->popup(window->mapToGlobal(icon.bottomLeft() + QPoint(0, 1)));
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressEdges_ = owner_->edgesAt(at);
    pressGlobal_ = event->globalPosition().toPoint();
    pressGeometry_ = window->geometry();
}

void SkinFramePart::mouseMoveEvent(QMouseEvent* event)
{
    if (!owner_)
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
        pressed_ = dragging_ = false;
        updateCursor(mapTo(owner_->window(), event->position().toPoint()));
        return;
    }
    if (dragging_) {
        dragTo(global);
        return;
    }
    if ((global - pressGlobal_).manhattanLength() < QApplication::startDragDistance())
        return;
    // A maximised window stays where it is; its borders do not resize it.
    if (owner_->window()->isMaximized()) {
        pressed_ = false;
        return;
    }
    // Catch up with the mouse first: the window system moves the window from where the mouse
    // is when it takes over, so the way to the drag distance would be lost. From where the
    // window is now: the window manager may have moved it since the press (its geometry can
    // arrive late), and the press's position would put it back.
    pressGeometry_.moveTopLeft(owner_->window()->geometry().topLeft());
    dragTo(global);
    const bool byWindowSystem = pressEdges_ ? owner_->startResize(pressEdges_) : owner_->startMove();
    if (byWindowSystem)
        pressed_ = false;
    else
        dragging_ = true;
}

void SkinFramePart::mouseReleaseEvent(QMouseEvent* event)
{
    if (!owner_)
        return;
    if (event->button() == Qt::LeftButton) {
        pressed_ = dragging_ = false;
    } else if (event->button() == Qt::RightButton && role_ == Role::Title) {
        SkinSystemMenu::openAt(owner_, event->globalPosition().toPoint());
    }
}

void SkinFramePart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!owner_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = dragging_ = false;
    const QPoint at = mapTo(owner_->window(), event->position().toPoint());
    if (role_ == Role::Title && owner_->iconRect().contains(at))
        owner_->close();
    else if (owner_->canMaximize())
        owner_->toggleMaximized();
}

void SkinFramePart::leaveEvent(QEvent*)
{
    unsetCursor();
}

void SkinFramePart::updateCursor(const QPoint& windowPos)
{
    const Qt::Edges edges = owner_->edgesAt(windowPos);
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom))
        setCursor(Qt::SizeFDiagCursor);
    else if ((right && top) || (left && bottom))
        setCursor(Qt::SizeBDiagCursor);
    else if (left || right)
        setCursor(Qt::SizeHorCursor);
    else if (top || bottom)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void SkinFramePart::dragTo(const QPoint& global)
{
    QWidget* window = owner_->window();
    const QPoint delta = global - pressGlobal_;
    if (!pressEdges_) {
        window->move(pressGeometry_.topLeft() + delta);
        return;
    }
    QRect r = pressGeometry_;
    const QMargins frame = owner_->theme()->frameMargins();
    const QSize min =
        window->minimumSize().expandedTo(QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    const QSize max = window->maximumSize();
    if (pressEdges_ & Qt::LeftEdge)
        r.setLeft(std::clamp(r.left() + delta.x(), r.right() + 1 - max.width(), r.right() + 1 - min.width()));
    if (pressEdges_ & Qt::RightEdge)
        r.setRight(std::clamp(r.right() + delta.x(), r.left() - 1 + min.width(),
                              r.left() - 1 + std::min(max.width(), QWIDGETSIZE_MAX / 2)));
    if (pressEdges_ & Qt::TopEdge)
        r.setTop(std::clamp(r.top() + delta.y(), r.bottom() + 1 - max.height(), r.bottom() + 1 - min.height()));
    if (pressEdges_ & Qt::BottomEdge)
        r.setBottom(std::clamp(r.bottom() + delta.y(), r.top() - 1 + min.height(),
                               r.top() - 1 + std::min(max.height(), QWIDGETSIZE_MAX / 2)));
    window->setGeometry(r);
}
