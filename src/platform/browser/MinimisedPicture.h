#pragma once

#include <QObject>

class QWidget;

namespace platform {

// Keeps a browser view's picture while its window is minimised. Qt (6.4 and 6.8) tells every widget
// of a window being minimised that it is hidden; told so, the browser engine drops the page's
// picture and the view is drawn empty. A desktop that shows minimised windows as they last looked
// (GNOME 43 and 48's overview, a taskbar's previews) then showed an empty page. The engine is not
// told: for the viewer, a minimised page is one window away, as a covered one is, and the page goes
// on as it does when covered (the TV plays on in both). A view hidden for good (the window hidden
// to the tray) is told as ever.
class MinimisedPicture : public QObject {
    Q_OBJECT
public:
    // Watches the view and every widget put into it (the engine's own).
    explicit MinimisedPicture(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);

    QWidget* view_;
};

} // namespace platform
