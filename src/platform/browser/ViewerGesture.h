#pragma once

#include <QObject>

namespace platform {

// The viewer's own clicks and keys in the program's browser views, as the window system
// delivers them: what a page cannot make up. What a page does on its own (a download, an
// address handed to the desktop) is let through only on one of them, recent and not yet used.
class ViewerGesture : public QObject {
    Q_OBJECT
public:
    // How long a gesture counts, as the engine's own transient activation.
    static constexpr int kLifetimeMs = 5000;

    // Starts watching the application's input (once; later calls do nothing).
    static void watch();
    // A gesture of the viewer's now (the filter calls it; tests may too). A click, or Return,
    // Enter or Space, activates what it is on; other keys are typing.
    static void note(bool activates = true);
    // Whether a recent gesture is there, and uses it up: true at most once per gesture.
    static bool take();
    // The same for a gesture that activates: a page's frame can time its requests to the keys
    // the viewer types into another, one request a key.
    static bool takeActivation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace platform
