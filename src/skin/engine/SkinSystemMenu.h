#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>

class SkinFrameHost;

// The system menu of a skinned window, worded in Chinese: restore (还原), move (移动), size
// (大小), minimise (最小化), maximise (最大化) and close (关闭, Alt+F4), each enabled as the
// window's state and buttons allow, each doing the window's ordinary command. The skin's menu
// style draws it.
class SkinSystemMenu : public QMenu {
    Q_OBJECT
public:
    SkinSystemMenu(SkinFrameHost* owner, QWidget* window);

    // Opens the system menu of a skinned window at a point of the screen; it deletes itself
    // when it closes.
    static void openAt(SkinFrameHost* owner, const QPoint& globalPos);
    // The same under the title icon, or at the title bar's corner when there is none: as
    // Alt+Space and a screen reader's press on the icon open it. Nothing while unskinned.
    static void openAtIcon(SkinFrameHost* owner);

    // The menu was opened by a click on the title icon: a second click there within the
    // double-click time closes the window, as a double click on the icon does.
    void setOpenedFromIcon(const QRect& globalIconRect);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<SkinFrameHost> owner_;
    QRect iconRect_;
    QElapsedTimer opened_;
};
