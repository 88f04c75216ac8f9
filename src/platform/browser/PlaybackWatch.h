#pragma once

#include <QObject>
#include <QSet>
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

    bool playing() const { return !playingFrames_.isEmpty(); }

    // Takes a console message of the page; true when it was one of the script's reports,
    // which are not the page's own messages.
    bool report(const QString& message);

    // The prefix of the reports, for tests.
    static QString marker();

signals:
    void playingChanged(bool playing);

private:
    void clear();

    QSet<QString> playingFrames_;
};

} // namespace platform
