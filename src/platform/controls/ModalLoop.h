#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

// The property of a modal window that hides and comes back with the main window.
inline constexpr const char* kFollowsMainWindow = "followsMainWindow";

// Modal results.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Shows a window modally: the program's windows that are visible and enabled when it opens are
// disabled until it closes (a window shown meanwhile stays usable), an on-top window leaves
// the topmost band meanwhile so it never covers the modal one, and a nested event loop runs
// until the window is hidden or destroyed, or the application terminates. Nested modal windows
// work. The window is not Qt-modal, so the tray icon and its menu stay live. A window with the
// property kFollowsMainWindow (a page's question), opened over the shown main window, hides
// and comes back with it (hidden to the tray and shown again), rather than stay alone on the
// desktop, answering for a page the viewer cannot see; the program's own messages stay up.
// Minimising the innermost modal window (its caption button, its window menu, a key of the
// window manager) minimises the program's windows with it, and restoring any of them brings
// every open modal window back on top: a modal window has no taskbar entry, so alone it could
// only come back through windows that take no input. Out of sight and back, the window keeps
// its focus widget (see withdrawWindow), so a key answers it as it would have before.
class ModalLoop : public QObject {
    Q_OBJECT
public:
    explicit ModalLoop(QWidget* window);
    ~ModalLoop() override;

    // Shows the window and returns the result passed to end(): mrCancel when the window was
    // closed, mrNone when it was hidden by other means.
    int exec();
    void end(int result);
    QWidget* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void minimiseProgram();
    void restoreProgram();
    // Takes the window out of sight while the loop goes on, and back.
    void stepAside();
    void stepBack();

    QPointer<QWidget> window_;
    QEventLoop loop_;
    int result_ = mrNone;
    bool running_ = false;
    std::vector<QPointer<QWidget>> disabled_;
    QPointer<QWidget> owner_; // the main window, which this window follows out of sight and back
    bool withOwner_ = false;  // hidden because the owner was
    bool aside_ = false;      // hidden while the program is minimised
    // The windows minimised with this one (the main window too, even when it was hidden):
    // the first of them to come back brings the modal windows back.
    std::vector<QPointer<QWidget>> minimisedWith_;
};

} // namespace platform
