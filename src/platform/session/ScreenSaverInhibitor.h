#pragma once

#include <QObject>

namespace platform {

// Holds the screen saver and display power saving off while a video plays where the viewer
// sees it. Two ways, as desktops differ: the X server's own screen saver is suspended (it also
// blanks and powers down the display where no desktop service runs; the suspension ends with
// the program's connection, so a crash cannot leave it on), and a desktop screen-saver service
// on the session bus (org.freedesktop.ScreenSaver) is asked to inhibit, where one listens.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setInhibited(bool inhibited);
    bool inhibited() const { return inhibited_; }

private:
    void setX11Suspended(bool suspended);
    void inhibitOnBus();
    void releaseOnBus();

    bool inhibited_ = false;
    bool x11Suspended_ = false;
    // the service's cookie for our inhibition; 0 while none is held
    uint busCookie_ = 0;
    bool busCallPending_ = false;
};

} // namespace platform
