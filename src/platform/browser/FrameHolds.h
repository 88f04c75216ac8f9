#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QWebEnginePage;

namespace platform {

// Which frames of a page hold something (a playing video, a screen wake lock), as a script of
// the program's in each frame reports it: "<marker> <frame id> 1" when the frame starts to
// hold, "… 0" when it lets go. A new document in the main frame, or a renderer that died, ends
// every hold so far.
class FrameHolds : public QObject {
    Q_OBJECT
public:
    // marker: the reports' own (ScriptReports::marker).
    FrameHolds(QWebEnginePage* page, QString marker);

    bool any() const { return !frames_.isEmpty(); }

    // Takes a console message of the page; true when it was one of the script's reports, which
    // are not the page's own messages. A frame that says it holds is believed only if mayHold.
    bool report(const QString& message, bool mayHold = true);
    // Every frame lets go.
    void clear();

signals:
    void anyChanged(bool any);

private:
    QString marker_;
    QSet<QString> frames_;
};

} // namespace platform
