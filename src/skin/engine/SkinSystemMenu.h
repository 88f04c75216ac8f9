#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>

class SkinnedWindow;

// The system menu of a skinned window: restore, move, size, minimise, maximise and close,
// each enabled as the window's state and buttons allow, each doing the window's ordinary
// command. The skin's menu style draws it.
class SkinSystemMenu : public QMenu {
    Q_OBJECT
public:
    SkinSystemMenu(SkinnedWindow* owner, QWidget* window);

    // The menu was opened by a click on the title icon: a second click there within the
    // double-click time closes the window, as a double click on the icon does.
    void setOpenedFromIcon(const QRect& globalIconRect);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<SkinnedWindow> owner_;
    QRect iconRect_;
    QElapsedTimer opened_;
};
