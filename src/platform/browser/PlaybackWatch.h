#pragma once

#include "FrameHolds.h"

#include <QObject>
#include <QString>

class QWebEnginePage;

namespace platform {

// Knows whether a page plays a video, in any of its frames. The engine tells a program only
// when a page is audible; a script of the program's own, in a world of its own (the page's
// scripts neither see nor disturb it), reports each frame's <video> elements starting and
// stopping as a console message, which the page hands to report().
class PlaybackWatch : public QObject {
    Q_OBJECT
public:
    explicit PlaybackWatch(QWebEnginePage* page);

    bool playing() const { return frames_.any(); }

    // Takes a console message of the page; true when it was one of the script's reports,
    // which are not the page's own messages.
    bool report(const QString& message) { return frames_.report(message); }

    // The prefix of the reports, for tests.
    static QString marker();

signals:
    void playingChanged(bool playing);

private:
    FrameHolds frames_; // the frames that play a video
};

} // namespace platform
