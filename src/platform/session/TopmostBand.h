#pragma once

#include <QObject>

class QWidget;

namespace platform {

// A window's place in the topmost band ("always on top"), changed in place: the window neither
// moves, resizes nor gets activated, and Qt's own window flags stay untouched. On X11 this is the
// window manager's _NET_WM_STATE_ABOVE, asked for after every map, because the manager forgets it
// when the window is withdrawn (hidden), as EWMH has it, and Qt would re-create a window whose
// on-top flag changed (QWidget::setWindowFlags, in every Qt 6). Elsewhere it is Qt's stays-on-top
// flag. Owned by the window.
class TopmostBand : public QObject {
    Q_OBJECT
public:
    // Whether the window system can keep a window in the band at all: on X11 only with a window
    // manager that supports it, on Wayland never.
    static bool isAvailable();

    // The window's band, made on first use.
    static TopmostBand* of(QWidget* window);
    static TopmostBand* find(const QWidget* window);

    bool requested() const { return requested_; }
    void setRequested(bool on);
    // While held (a modal window is open) the window stays out of the band.
    void setHeld(bool held);
    // Whether the window is in the band now, or will be once it shows.
    bool inBand() const { return requested_ && !held_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TopmostBand(QWidget* window);
    void apply();
    QWidget* window_;
    bool requested_ = false;
    bool held_ = false;
};

} // namespace platform
