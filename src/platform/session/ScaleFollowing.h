#pragma once

#include <QObject>

namespace platform {

// Every window of the program follows a change of its screen's scale while it runs (the
// desktop's scale set anew: the X server's XSETTINGS Xft/DPI, which the toolkit turns into a new
// device pixel ratio): its native size is made to match its size at the new scale, so that what
// the toolkit draws at the new scale fills it. Installed once on the application object. With a
// toolkit that keeps the scale it started with (before Qt 6.6) there is nothing to follow.
class ScaleFollowing : public QObject {
    Q_OBJECT
public:
    explicit ScaleFollowing(QObject* application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
