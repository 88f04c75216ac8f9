#pragma once

#include "VisitWindow.h"

#include <QSize>

class QAbstractButton;

namespace platform {

class WebBrowser;

// The small window a page's video plays in, picture in picture: above other windows, moved
// and resized as the window manager lets the viewer, the browser itself in it (BrowserVisit)
// with the page showing the video alone (PagePictureInPicture). Closing it, minimising it or
// its button 返回页面 asks for the picture back (leaveAsked, see VisitWindow).
class PictureInPictureWindow : public VisitWindow {
    Q_OBJECT
public:
    // Sized for a video of that size (16:9 when not known), at the screen's bottom right.
    PictureInPictureWindow(WebBrowser* browser, QSize video);
    ~PictureInPictureWindow() override;

    // The window's size for a video of that size on a screen of that size: a quarter of its
    // width within bounds, the video's shape.
    static QSize sizeFor(QSize video, QSize screen);

signals:
    void resized(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAbstractButton* back_;
};

} // namespace platform
