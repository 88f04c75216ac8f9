#pragma once

#include "BrowserVisit.h"

#include <QSize>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace platform {

class WebBrowser;

// The small window a page's video plays in, picture in picture: above other windows, moved
// and resized as the window manager lets the viewer, the browser itself in it (BrowserVisit)
// with the page showing the video alone (PagePictureInPicture). Closing it, minimising it or
// its button 返回页面 asks for the picture back (closed); its owner then brings the browser home
// and deletes it. Not a form: a skin leaves it alone.
class PictureInPictureWindow : public QWidget {
    Q_OBJECT
public:
    // Sized for a video of that size (16:9 when not known), at the screen's bottom right.
    PictureInPictureWindow(WebBrowser* browser, QSize video);
    ~PictureInPictureWindow() override;

    bool holdsBrowser() const { return visit_.away(); }
    void bringHome();

    // The window's size for a video of that size on a screen of that size: a quarter of its
    // width within bounds, the video's shape.
    static QSize sizeFor(QSize video, QSize screen);

signals:
    void closed();
    void resized(QSize size);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BrowserVisit visit_;
    QVBoxLayout* layout_;
    QAbstractButton* back_;
};

} // namespace platform
