#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QWebEnginePage;

namespace platform {

// Picture in picture for the page's videos (video.requestPictureInPicture()), which the engine
// has switched off while still telling pages it is there (its players then offer a button that
// does nothing). A script of the program's own in the page's world stands in for the API in
// the main frame: the page's request reaches the program (requested), which, on the viewer's
// gesture, puts the page in a small window of its own with that video alone filling it, and
// says so here (entered): the page gets its PictureInPictureWindow with that size, the
// enterpictureinpicture event, resize events as the window changes (resized), and
// leavepictureinpicture when the program ends it (left); its exitPictureInPicture() asks the
// program to (exitRequested). Frames inside the page are told picture in picture is not
// there (the program can answer only the main frame), so they offer nothing that is dead.
//
// The page's world and the program's world talk by events of the document; the program's
// world reports to the program as console lines with the run's secret (ScriptReports). A page
// that makes those events up can only ask for picture in picture, which the viewer's gesture
// still has to grant.
class PagePictureInPicture : public QObject {
    Q_OBJECT
public:
    explicit PagePictureInPicture(QWebEnginePage* page);

    // Takes a console message of the page; true when it was one of the script's reports.
    bool report(const QString& message);

    void entered(QSize window);
    void resized(QSize window);
    void left();
    // The page's request refused, with the DOMException's name.
    void refuse(const QString& reason);

    static QString marker();

signals:
    // The page asks for one of its videos (of that size, empty when not known yet).
    void requested(QSize video);
    // The page asks to end it, or its video went.
    void exitRequested();

private:
    void call(const QString& what, QSize size = QSize());

    QWebEnginePage* page_;
};

} // namespace platform
