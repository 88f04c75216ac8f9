#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class SkinFrameHost;

// One of the four strips of a skinned window's frame (the title bar, the left and right
// borders, the bottom border), laid over the window's contents margins. Each draws its part
// of the skin's frame picture; the title bar also draws the window's icon and caption. The
// mouse on a strip moves the window, resizes it at the borders, maximises or restores it on a
// double click and opens the system menu.
class SkinFramePart : public QWidget {
    Q_OBJECT
public:
    enum class Role { Title, Left, Right, Bottom };

    SkinFramePart(Role role, SkinFrameHost* owner, QWidget* window);

    Role role() const { return role_; }
    // the skinned window this strip belongs to; nullptr once it has been unskinned
    SkinFrameHost* owner() const { return owner_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintTitle(QPainter& painter);
    void updateCursor(const QPoint& windowPos);
    void dragTo(const QPoint& globalPos);

    Role role_;
    QPointer<SkinFrameHost> owner_;
    // a press waiting to become a move or a resize once the mouse leaves the drag distance
    bool pressed_ = false;
    bool dragging_ = false; // moving or resizing by hand where the window system cannot
    Qt::Edges pressEdges_;
    QPoint pressGlobal_;
    QRect pressGeometry_;
};
