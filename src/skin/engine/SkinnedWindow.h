#pragma once

#include "SkinColours.h"
#include "SkinTheme.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <array>

class QShortcut;
class SkinCaptionButton;
class SkinFramePart;

// What makes a top-level window skinned: its frame strips, caption buttons and system menu,
// its outline, colours and contents margins. Lives as a child of the window; unskin() gives
// the window back its own frame and deletes this.
// The frame strips (SkinFramePart) and the system menu (SkinSystemMenu) are this controller's
// own parts that call back into it for the window's state and commands, so the three are one
// unit in three files: their sources include one another's headers, while no header includes
// another.
class SkinnedWindow : public QObject {
    Q_OBJECT
public:
    explicit SkinnedWindow(QWidget* window);
    ~SkinnedWindow() override;

    // the controller of a skinned window, nullptr when it is not skinned
    static SkinnedWindow* of(const QWidget* window);

    // Skins the window, or re-skins it with another skin. Its client area keeps its size and
    // the window's top-left corner stays where it is.
    void applyTheme(const SkinThemePtr& theme);
    void unskin();

    QWidget* window() const { return window_; }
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
    void showSystemMenu(const QPoint& globalPos);
    // The system menu under the title icon (or at the title bar's corner without one), as
    // Alt+Space and a screen reader's press on the icon open it.
    void showSystemMenuAtIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutFrame();
    void updateMask();
    void updateCaptionButtons();
    void setFrameless(bool frameless);
    void setClientMargins(const QMargins& margins);
    enum class Armed { None, Move, Resize };
    void arm(Armed armed);
    // A press or a key of the window while a move or size is armed; true when it is taken.
    bool armedEvent(QEvent* event);

    QWidget* window_;
    SkinThemePtr theme_;
    Qt::WindowFlags originalFlags_;
    QMargins originalMargins_;
    SkinColours colours_;
    std::array<SkinFramePart*, 4> parts_{};
    SkinCaptionButton* closeButton_ = nullptr;
    SkinCaptionButton* maximizeButton_ = nullptr; // shows the restore picture when maximised
    bool offersMaximize_ = false;                 // what the caption buttons were made for: sizes fixed later change it
    SkinCaptionButton* minimizeButton_ = nullptr;
    QShortcut* systemMenuKey_ = nullptr;
    bool raisePending_ = false;
    bool holdGeometryEvents_ = false;
    Armed armed_ = Armed::None;
    QPointer<QWindow> armedWindow_;
};
