#pragma once

#include "MediaPlayerService.h"

#include <QObject>
#include <QString>

class QWebEnginePage;

namespace platform {

// The page's media as a player: what plays (or played last), its title and artwork from the
// page's media session (else the page's title), and the commands play, pause and stop. The
// engine says none of this to a program. A script of the program's own, in a world of its own,
// follows the main frame's media elements (and those of its same-origin frames) and reports
// each change as a console message, which the page hands to report(); commands go to that
// script, which hands them to the page's own media session handlers where the page set one
// and acts on the element itself otherwise.
class PageMedia : public QObject {
    Q_OBJECT
public:
    explicit PageMedia(QWebEnginePage* page);

    const MediaState& state() const { return state_; }
    void command(MediaCommand which);

    // Takes a console message of the page; true when it was one of the script's reports.
    bool report(const QString& message);

    // The prefix of the reports, for tests.
    static QString marker();
    // The state a report describes; false when it is not one.
    static bool parse(const QString& report, MediaState* state);

signals:
    void changed(const platform::MediaState& state);

private:
    void set(const MediaState& state);

    QWebEnginePage* page_;
    MediaState state_;
};

} // namespace platform
