#pragma once

#include "SkinTheme.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;
class QWindow;

// The skinned window as the parts of its frame know it: the strips (SkinFramePart), what a
// screen reader finds of the title bar, and the system menu (SkinSystemMenu). Its skin, its
// state, where its icon and borders are, and its ordinary commands, moving and sizing
// included. SkinnedWindow is one, and builds the frame on it; the parts know nothing more of
// the window, so they sit below the controller that makes them.
// A QObject, so that a part that outlives its window (an open menu) can hold a QPointer.
class SkinFrameHost : public QObject {
    Q_OBJECT
public:
    explicit SkinFrameHost(QWidget* window);
    ~SkinFrameHost() override;

    QWidget* window() const { return window_; }
    // the skin the frame is drawn with; nullptr while the window is not skinned
    const SkinThemePtr& theme() const { return theme_; }

    bool isActive() const;
    bool canMinimize() const;
    // A window of fixed size offers neither maximising nor sizing (no button, no menu item).
    bool canMaximize() const;
    bool isFixedSize() const;
    bool canClose() const;
    bool isResizable() const;
    // where the window's icon is drawn, in window coordinates; empty when it has none
    QRect iconRect() const;
    // the borders under a point of the window, for resizing; none on the caption
    Qt::Edges edgesAt(const QPoint& windowPos) const;

    // The window's ordinary commands.
    void minimize();
    void toggleMaximized();
    void restore();
    void maximize();
    void close();
    // false where the window system cannot move or resize the window itself
    bool startMove();
    bool startResize(Qt::Edges edges);
    // The window menu's move and size: by the keyboard where the window system offers it (the
    // arrow keys move or size the window, Return or Escape end it). Where it has no keyboard
    // way (a Wayland compositor), the next press of a mouse button on the window starts the
    // window system's own move, or its size from the corner nearest the press, which follows
    // the pointer until the button is let go; Escape (or the window losing the focus) gives it
    // up. A move asked for when no button is held, as from a menu, does nothing there.
    bool startKeyboardMove();
    bool startKeyboardResize();
    // Whether the window menu's move and size can be done at all; greyed where not.
    bool canMoveResize() const;
    // Whether the next press starts a move (or a size) that the window menu asked for.
    bool isMoveArmed() const { return armed_ == Armed::Move; }
    bool isResizeArmed() const { return armed_ == Armed::Resize; }
    // How a window is moved or sized by the keyboard: the platform, which knows the window
    // system, sets it once; it answers false when it cannot.
    using KeyboardMoveResize = bool (*)(QWidget* window, bool size);
    static void setKeyboardMoveResize(KeyboardMoveResize start);
    // Whether the window system moves and sizes a window when the program asks during a press
    // (QWindow::startSystemMove): set once by the platform; unset, it is taken to.
    using MoveResizeOffered = bool (*)(QWidget* window);
    static void setMoveResizeOffered(MoveResizeOffered offered);

protected:
    void setTheme(const SkinThemePtr& theme) { theme_ = theme; }
    // The original flags say which buttons and menu items the window offers.
    Qt::WindowFlags originalFlags() const { return originalFlags_; }
    // gives up a move or size the window menu asked for
    void disarm() { arm(Armed::None); }
    // Takes a press or a key of the window while a move or size is armed; true when it is
    // taken. A controller that filters events of its own asks this first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Armed { None, Move, Resize };
    void arm(Armed armed);
    bool armedEvent(QEvent* event);

    QWidget* window_;
    SkinThemePtr theme_;
    Qt::WindowFlags originalFlags_;
    Armed armed_ = Armed::None;
    QPointer<QWindow> armedWindow_;
};
