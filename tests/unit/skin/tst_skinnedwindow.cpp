// Skinned windows as a person meets them: the frame drawn from the skin around a client area
// that keeps its size, caption buttons, dragging, double clicks, the system menu, the outline,
// panels and push buttons, re-skinning and unskinning a shown window.
#include "FixtureSkin.h"
#include "SkinCaptionButton.h"
#include "SkinFramePart.h"
#include "SkinnedWindow.h"
#include "SkinProperties.h"
#include "SkinSystemMenu.h"
#include "TSkinEngine.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QColor pixel(QWidget& window, int x, int y)
{
    return window.grab().toImage().pixelColor(x, y);
}

SkinCaptionButton* captionButton(QWidget& window, SkinTheme::CaptionButtonKind kind)
{
    for (auto* button : window.findChildren<SkinCaptionButton*>())
        if (button->kind() == kind)
            return button;
    return nullptr;
}

SkinFramePart* part(QWidget& window, SkinFramePart::Role role)
{
    for (auto* p : window.findChildren<SkinFramePart*>())
        if (p->role() == role)
            return p;
    return nullptr;
}

QIcon solidIcon(const QColor& color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A main window that hides instead of closing, as the program's does.
class HidingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->ignore();
        hide();
    }
};

// A child kept filling its window's contents rectangle by a filter on the window, as the
// program's client areas are; it records every size it is given.
class ClientFollower : public QWidget {
public:
    std::vector<QSize> sizes;

    explicit ClientFollower(QWidget* window) : QWidget(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ContentsRectChange)
            setGeometry(static_cast<QWidget*>(watched)->contentsRect());
        return false;
    }
    void resizeEvent(QResizeEvent* event) override { sizes.push_back(event->size()); }
};

SkinSystemMenu* openSystemMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<SkinSystemMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// Presses at a point of a widget and drags by delta in screen terms, as a hand does: the
// widget may move under the mouse while it drags.
void drag(QWidget* widget, QPoint press, QPoint delta)
{
    const QPoint start = widget->mapToGlobal(press);
    QTest::mousePress(widget, Qt::LeftButton, {}, press);
    for (const QPoint step : {delta / 2, delta}) {
        QTest::mouseMove(widget, widget->mapFromGlobal(start + step));
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(start + delta));
}

QAction* action(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text().startsWith(text))
            return a;
    return nullptr;
}

} // namespace

class TestSkinnedWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void skinnedOnFirstShowKeepingTheClientArea_data();
    void skinnedOnFirstShowKeepingTheClientArea();
    void grabShowsTheFrameTitleAndButtons();
    void inactiveWindowShowsTheInactiveFrame();
    void captionButtonsFollowTheWindowsButtons_data();
    void captionButtonsFollowTheWindowsButtons();
    void captionButtonPicturesFollowTheMouse();
    void closeButtonGoesThroughTheWindowsClosePath();
    void maximiseRestoreAndMinimiseButtons();
    void titleDragMovesTheWindow();
    void borderDragResizesTheWindow_data();
    void borderDragResizesTheWindow();
    void doubleClicks();
    void systemMenuOpensAndDoesTheCommands();
    void outlineFollowsTheSize();
    void reskinKeepsTheClientAreaAndTheCorner();
    void unskinGivesTheWindowItsFrameBack();
    void panelsAndPushButtonsTakeTheSkin();
    void disabledWindowsStayAsTheyAre();
    void noTimerRunsWhileIdle();

private:
    std::unique_ptr<TSkinEngine> engine_;
};

void TestSkinnedWindow::init()
{
    engine_ = std::make_unique<TSkinEngine>();
    engine_->setSkinStream(skinFile(lookA()));
    engine_->setActive(true);
    QVERIFY(engine_->skinning());
}

void TestSkinnedWindow::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!qobject_cast<QMenu*>(w))
            delete w;
    engine_.reset();
}

void TestSkinnedWindow::skinnedOnFirstShowKeepingTheClientArea_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("window") << "window";
    QTest::newRow("dialog") << "dialog";
    QTest::newRow("dialog with a layout") << "layout";
}

void TestSkinnedWindow::skinnedOnFirstShowKeepingTheClientArea()
{
    QFETCH(QString, kind);
    std::unique_ptr<QWidget> window(kind == "window" ? new QWidget : new QDialog);
    QWidget* child = nullptr;
    if (kind == "layout") {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        child = new QLabel(QStringLiteral("client"));
        layout->addWidget(child);
    }
    window->move(50, 60);
    window->resize(300, 200);
    QVERIFY(!SkinnedWindow::of(window.get()));
    window->show();
    QVERIFY(SkinnedWindow::of(window.get()));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window->contentsRect(), QRect(3, 20, 300, 200));
    QCOMPARE(window->size(), QSize(308, 224));
    QCOMPARE(window->pos(), QPoint(50, 60));
    QCOMPARE(window->palette().color(QPalette::Window), lookA().window);
    QCOMPARE(window->palette().color(QPalette::WindowText), lookA().windowText);
    if (child) {
        QTRY_COMPARE(child->geometry(), window->contentsRect());
    }
}

void TestSkinnedWindow::grabShowsTheFrameTitleAndButtons()
{
    const FixtureLook a = lookA();
    QWidget window;
    window.setWindowTitle(QStringLiteral("麦朵 Test"));
    window.setWindowIcon(solidIcon(QColor(255, 128, 0)));
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
    const QImage image = window.grab().toImage();
    if (qEnvironmentVariableIsSet("DUMP"))
        image.save("/tmp/engine_grab.png");
    QCOMPARE(image.size(), QSize(308, 224));
    QCOMPARE(image.pixelColor(5, 18), a.titleLeftColor);
    QCOMPARE(image.pixelColor(150, 18), a.titleMiddle);
    QCOMPARE(image.pixelColor(300, 18), a.titleRightColor);
    QCOMPARE(image.pixelColor(1, 100), a.leftBorder);
    QCOMPARE(image.pixelColor(305, 100), a.rightBorder);
    QCOMPARE(image.pixelColor(150, 221), a.bottomBorder);
    QCOMPARE(image.pixelColor(150, 100), a.window);
    // the icon, scaled to 16 x 16 at (4, 2)
    QCOMPARE(image.pixelColor(4, 2), QColor(255, 128, 0));
    QCOMPARE(image.pixelColor(19, 17), QColor(255, 128, 0));
    QCOMPARE(image.pixelColor(20, 10), a.titleMiddle);
    // caption buttons at their gaps from the right edge: close, maximise, minimise
    QCOMPARE(image.pixelColor(308 - 3 - 10 + 5, 5 + 4), a.close[0]);
    QCOMPARE(image.pixelColor(308 - 15 - 10 + 5, 5 + 4), a.maximize[0]);
    QCOMPARE(image.pixelColor(308 - 27 - 10 + 5, 5 + 4), a.minimize[0]);
    // a see-through pixel of a button shows the title bar
    QCOMPARE(image.pixelColor(308 - 3 - 10, 5), a.titleMiddle);
    // the caption, drawn in the active caption colour between the text's left edge and the
    // buttons (its edges are smoothed into the title bar's colour)
    int captionPixels = 0;
    bool exact = false;
    for (int x = 20; x < 308 - 12; ++x)
        for (int y = 0; y < 20; ++y)
            if (image.pixelColor(x, y).red() > 128 && image.pixelColor(x, y).blue() > 128) {
                QVERIFY2(x >= 28 && x < 308 - 27 - 10, qPrintable(QString::number(x)));
                ++captionPixels;
                exact = exact || image.pixelColor(x, y) == a.caption;
            }
    QVERIFY(captionPixels > 20);
    QVERIFY(exact);
}

void TestSkinnedWindow::inactiveWindowShowsTheInactiveFrame()
{
    QWidget first, second;
    first.resize(200, 100);
    second.resize(200, 100);
    first.show();
    second.show();
    second.activateWindow();
    QTRY_VERIFY(second.isActiveWindow());
    QCOMPARE(pixel(second, 100, 18), lookA().titleMiddle);
    QTRY_COMPARE(pixel(first, 100, 18), lookA().inactiveTitleMiddle);
}

void TestSkinnedWindow::captionButtonsFollowTheWindowsButtons_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("maximize");
    QTest::addColumn<bool>("minimize");
    QTest::newRow("window") << int(Qt::Window) << false << true << true << true;
    QTest::newRow("window of fixed size") << int(Qt::Window) << true << true << false << true;
    QTest::newRow("dialog") << int(Qt::Dialog) << false << true << false << false;
    QTest::newRow("close only") << int(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
                                << false << true << false << false;
    QTest::newRow("no buttons") << int(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) << false << false
                                << false << false;
}

void TestSkinnedWindow::captionButtonsFollowTheWindowsButtons()
{
    QFETCH(int, flags);
    QFETCH(bool, fixedSize);
    QFETCH(bool, close);
    QFETCH(bool, maximize);
    QFETCH(bool, minimize);
    QWidget window(nullptr, Qt::WindowFlags(flags));
    window.resize(200, 100);
    window.show();
    if (fixedSize) // as a form does it: after the skin came
        window.setFixedSize(window.size() + QSize(10, 10));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    using Kind = SkinTheme::CaptionButtonKind;
    QCOMPARE(captionButton(window, Kind::Close) != nullptr, close);
    QCOMPARE(captionButton(window, Kind::Maximize) != nullptr, maximize);
    QCOMPARE(captionButton(window, Kind::Minimize) != nullptr, minimize);
}

void TestSkinnedWindow::captionButtonPicturesFollowTheMouse()
{
    const FixtureLook a = lookA();
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SkinCaptionButton* close = captionButton(window, SkinTheme::CaptionButtonKind::Close);
    QVERIFY(close);
    const QPoint centre = close->rect().center();
    const QPoint at = close->geometry().center();
    QCOMPARE(pixel(window, at.x(), at.y()), a.close[0]);
    QTest::mouseMove(close, centre);
    QTRY_COMPARE(close->state(), SkinTheme::Hover);
    QCOMPARE(pixel(window, at.x(), at.y()), a.close[1]);
    QTest::mousePress(close, Qt::LeftButton, {}, centre);
    QCOMPARE(pixel(window, at.x(), at.y()), a.close[2]);
    // moving off while pressed shows the normal picture; releasing there does not click
    QSignalSpy clicked(close, &QAbstractButton::clicked);
    QTest::mouseMove(close, centre + QPoint(40, 40));
    QTRY_VERIFY(close->state() != SkinTheme::Pressed);
    QTest::mouseRelease(close, Qt::LeftButton, {}, centre + QPoint(40, 40));
    QCOMPARE(clicked.count(), 0);
    QVERIFY(window.isVisible());
}

void TestSkinnedWindow::closeButtonGoesThroughTheWindowsClosePath()
{
    HidingWindow window;
    window.resize(300, 200);
    window.show();
    SkinCaptionButton* close = captionButton(window, SkinTheme::CaptionButtonKind::Close);
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(window.closes, 1);
    QVERIFY(window.isHidden());
    QVERIFY(SkinnedWindow::of(&window)); // hidden, not destroyed, still skinned
}

void TestSkinnedWindow::maximiseRestoreAndMinimiseButtons()
{
    const FixtureLook a = lookA();
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    using Kind = SkinTheme::CaptionButtonKind;
    QTest::mouseClick(captionButton(window, Kind::Maximize), Qt::LeftButton);
    QTRY_VERIFY(window.isMaximized());
    SkinCaptionButton* restore = captionButton(window, Kind::Restore);
    QVERIFY(restore);
    QVERIFY(!captionButton(window, Kind::Maximize));
    const QPoint at = restore->geometry().center();
    QCOMPARE(restore->geometry().right(), window.width() - 15 - 1);
    QCOMPARE(pixel(window, at.x(), at.y()), a.restore[0]);
    QTest::mouseClick(restore, Qt::LeftButton);
    QTRY_VERIFY(!window.isMaximized());
    QTRY_COMPARE(window.size(), QSize(308, 224));
    QTest::mouseClick(captionButton(window, Kind::Minimize), Qt::LeftButton);
    QTRY_VERIFY(window.isMinimized());
}

void TestSkinnedWindow::titleDragMovesTheWindow()
{
    QWidget window;
    window.move(100, 100);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SkinFramePart* title = part(window, SkinFramePart::Role::Title);
    const QPoint start = window.pos();
    drag(title, QPoint(150, 10), QPoint(40, 30));
    // Offscreen there is no window system to take over, so the frame moves the window itself.
    QTRY_COMPARE(window.pos(), start + QPoint(40, 30));
    QCOMPARE(window.size(), QSize(308, 224));
}

void TestSkinnedWindow::borderDragResizesTheWindow_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("fixed");
    const QRect start(0, 0, 308, 224);
    QTest::newRow("right") << int(SkinFramePart::Role::Right) << QPoint(2, 100) << QPoint(30, 5)
                           << start.adjusted(0, 0, 30, 0) << false;
    QTest::newRow("left") << int(SkinFramePart::Role::Left) << QPoint(1, 100) << QPoint(-20, 5)
                          << start.adjusted(-20, 0, 0, 0) << false;
    QTest::newRow("bottom") << int(SkinFramePart::Role::Bottom) << QPoint(150, 2) << QPoint(5, 25)
                            << start.adjusted(0, 0, 0, 25) << false;
    QTest::newRow("bottom-right corner") << int(SkinFramePart::Role::Bottom) << QPoint(305, 2) << QPoint(12, 14)
                                         << start.adjusted(0, 0, 12, 14) << false;
    QTest::newRow("top edge of the title")
        << int(SkinFramePart::Role::Title) << QPoint(150, 1) << QPoint(0, -16) << start.adjusted(0, -16, 0, 0) << false;
    QTest::newRow("fixed size moves instead")
        << int(SkinFramePart::Role::Right) << QPoint(2, 100) << QPoint(30, 5) << start << true;
}

void TestSkinnedWindow::borderDragResizesTheWindow()
{
    QFETCH(int, role);
    QFETCH(QPoint, press);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    QFETCH(bool, fixed);
    QWidget window;
    window.move(100, 100);
    window.resize(300, 200);
    if (fixed)
        window.setFixedSize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(308, 224));
    expected.translate(window.geometry().topLeft());
    SkinFramePart* strip = part(window, SkinFramePart::Role(role));
    drag(strip, press, delta);
    if (fixed) {
        // a window that cannot be resized has no resizing borders: the drag moves it
        QTRY_COMPARE(window.geometry(), expected.translated(delta));
    } else {
        QTRY_COMPARE(window.geometry(), expected);
        QCOMPARE(window.contentsRect().size(), expected.size() - QSize(8, 24));
    }
}

void TestSkinnedWindow::doubleClicks()
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SkinFramePart* title = part(window, SkinFramePart::Role::Title);
    QTest::mouseDClick(title, Qt::LeftButton, {}, QPoint(150, 10));
    QTRY_VERIFY(window.isMaximized());
    QTest::mouseDClick(part(window, SkinFramePart::Role::Bottom), Qt::LeftButton, {}, QPoint(150, 2));
    QTRY_VERIFY(!window.isMaximized());

    // a dialog has no maximise button: a double click leaves it as it is
    QDialog dialog;
    dialog.resize(200, 100);
    dialog.show();
    QTest::mouseDClick(part(dialog, SkinFramePart::Role::Title), Qt::LeftButton, {}, QPoint(100, 10));
    QTest::qWait(50);
    QVERIFY(!dialog.isMaximized());

    // a double click on the title icon closes, through the window's own close path
    HidingWindow main;
    main.resize(300, 200);
    main.show();
    QTest::mouseDClick(part(main, SkinFramePart::Role::Title), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(main.closes, 1);
    QVERIFY(main.isHidden());
}

void TestSkinnedWindow::systemMenuOpensAndDoesTheCommands()
{
    QWidget window;
    window.move(100, 100);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    SkinFramePart* title = part(window, SkinFramePart::Role::Title);

    // right click on the title bar: the menu opens at the cursor
    QTest::mouseClick(title, Qt::RightButton, {}, QPoint(150, 10));
    SkinSystemMenu* menu = nullptr;
    QTRY_VERIFY(openSystemMenu());
    menu = openSystemMenu();
    QCOMPARE(menu->pos(), window.mapToGlobal(QPoint(150, 10)));
    QVERIFY(!action(menu, "还原(&R)")->isEnabled());
    QVERIFY(action(menu, "移动(&M)")->isEnabled());
    QVERIFY(action(menu, "大小(&S)")->isEnabled());
    QVERIFY(action(menu, "最小化(&N)")->isEnabled());
    QVERIFY(action(menu, "最大化(&X)")->isEnabled());
    QVERIFY(action(menu, "关闭(&C)")->isEnabled());
    action(menu, "最大化(&X)")->trigger();
    menu->close();
    QTRY_VERIFY(window.isMaximized());

    // a click on the icon opens it below the icon; Restore is on now, Maximise off
    QTRY_VERIFY(!openSystemMenu());
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(openSystemMenu());
    menu = openSystemMenu();
    QCOMPARE(menu->pos(), window.mapToGlobal(QPoint(4, 18)));
    QVERIFY(action(menu, "还原(&R)")->isEnabled());
    QVERIFY(!action(menu, "最大化(&X)")->isEnabled());
    QVERIFY(!action(menu, "移动(&M)")->isEnabled());
    action(menu, "还原(&R)")->trigger();
    menu->close();
    QTRY_VERIFY(!window.isMaximized());

    // Alt+Space
    QTRY_VERIFY(!openSystemMenu());
    QTest::keyClick(&window, Qt::Key_Space, Qt::AltModifier);
    QTRY_VERIFY(openSystemMenu());
    menu = openSystemMenu();
    action(menu, "关闭(&C)")->trigger();
    QTRY_VERIFY(!window.isVisible());

    // a dialog's menu has only what a dialog can do
    QDialog dialog;
    dialog.show();
    QTest::mouseClick(part(dialog, SkinFramePart::Role::Title), Qt::RightButton, {}, QPoint(40, 10));
    QTRY_VERIFY(openSystemMenu());
    menu = openSystemMenu();
    QVERIFY(!action(menu, "最小化(&N)")->isEnabled());
    QVERIFY(!action(menu, "最大化(&X)")->isEnabled());
    QVERIFY(action(menu, "关闭(&C)")->isEnabled());
    menu->close();

    // a window of fixed size offers no sizing and no maximising
    QTRY_VERIFY(!openSystemMenu());
    QWidget fixed;
    fixed.setFixedSize(240, 160);
    fixed.show();
    QTest::mouseClick(part(fixed, SkinFramePart::Role::Title), Qt::RightButton, {}, QPoint(60, 10));
    QTRY_VERIFY((menu = openSystemMenu()));
    QVERIFY(!action(menu, "大小(&S)"));
    QVERIFY(!action(menu, "最大化(&X)"));
    QVERIFY(action(menu, "移动(&M)")->isEnabled());
    QVERIFY(action(menu, "最小化(&N)")->isEnabled());
    menu->close();
}

void TestSkinnedWindow::outlineFollowsTheSize()
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    for (const QSize client : {QSize(300, 200), QSize(500, 100)}) {
        window.resize(client + QSize(8, 24));
        const QRegion mask = window.mask();
        const int r = window.width() - 1;
        QCOMPARE(mask.boundingRect(), window.rect());
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(r, 0)));
        QVERIFY(!mask.contains(QPoint(r, 1)));
        QVERIFY(mask.contains(QPoint(r - 1, 1)));
        QVERIFY(mask.contains(QPoint(r, window.height() - 1)));
    }
}

void TestSkinnedWindow::reskinKeepsTheClientAreaAndTheCorner()
{
    const FixtureLook b = lookB();
    QWidget window;
    auto* client = new ClientFollower(&window);
    window.move(40, 50);
    window.resize(300, 200);
    window.show();
    QCOMPARE(client->geometry(), window.contentsRect());
    client->sizes.clear();
    SkinnedWindow* skinned = SkinnedWindow::of(&window);
    skinned->applyTheme(themeOf(b));
    QCOMPARE(window.pos(), QPoint(40, 50));
    QCOMPARE(window.contentsRect(), QRect(6, 26, 300, 200));
    // what fills the client area kept its size all along, never given another in between
    QCOMPARE(client->geometry(), window.contentsRect());
    QCOMPARE(client->sizes, std::vector<QSize>());
    QCOMPARE(window.size(), QSize(312, 234));
    QVERIFY(window.mask().isEmpty()); // skin B has square corners
    const QImage image = window.grab().toImage();
    QCOMPARE(image.pixelColor(0, 0), b.titleLeftColor);
    QCOMPARE(image.pixelColor(3, 100), b.leftBorder);
    QCOMPARE(image.pixelColor(150, 230), b.bottomBorder);
    QCOMPARE(image.pixelColor(150, 100), b.window);
    QCOMPARE(image.pixelColor(312 - 3 - 5, 5 + 4), b.close[0]);
}

void TestSkinnedWindow::unskinGivesTheWindowItsFrameBack()
{
    QWidget window;
    window.move(40, 50);
    window.resize(300, 200);
    const Qt::WindowFlags flags = window.windowFlags();
    window.show();
    QVERIFY(!window.mask().isEmpty());
    engine_->setActive(false);
    QVERIFY(!SkinnedWindow::of(&window));
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowFlags(), flags);
    QCOMPARE(window.contentsMargins(), QMargins());
    QCOMPARE(window.size(), QSize(300, 200));
    QCOMPARE(window.pos(), QPoint(40, 50));
    QVERIFY(window.mask().isEmpty());
    QVERIFY(window.findChildren<SkinFramePart*>().isEmpty());
    QVERIFY(!window.testAttribute(Qt::WA_SetPalette));
    // and back again, while shown
    engine_->setActive(true);
    QVERIFY(SkinnedWindow::of(&window));
    QCOMPARE(window.size(), QSize(308, 224));
    QCOMPARE(pixel(window, 150, 100), lookA().window);
}

void TestSkinnedWindow::panelsAndPushButtonsTakeTheSkin()
{
    const FixtureLook a = lookA();
    QWidget window;
    window.resize(300, 200);
    // a form's client area, laid at the window's contents rectangle
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget;
    layout->addWidget(client);
    auto* panel = new QFrame(client);
    SkinProperties::setPanel(panel);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(10, 10, 100, 80);
    auto* button = new QPushButton(QStringLiteral("确认"), client);
    button->setGeometry(150, 100, 75, 25);
    auto* disabled = new QPushButton(QStringLiteral("x"), client);
    disabled->setGeometry(150, 140, 75, 25);
    disabled->setEnabled(false);
    window.show();
    QTRY_COMPARE(client->geometry(), window.contentsRect());
    const QImage image = window.grab().toImage();
    if (qEnvironmentVariableIsSet("DUMP"))
        image.save("/tmp/engine_panel.png");
    const QPoint o = window.contentsRect().topLeft();
    QCOMPARE(image.pixelColor(o + QPoint(60, 50)), a.panel);
    QCOMPARE(image.pixelColor(o + QPoint(10, 10)), a.panelLight);
    QCOMPARE(image.pixelColor(o + QPoint(109, 89)), a.panelShadow);
    QCOMPARE(image.pixelColor(o + QPoint(150, 100)), a.buttonEdge[0]);
    QCOMPARE(image.pixelColor(o + QPoint(224, 124)), a.buttonEdge[0]);
    QCOMPARE(image.pixelColor(o + QPoint(154, 104)), a.buttonFill[0]);
    QCOMPARE(image.pixelColor(o + QPoint(150, 140)), a.buttonEdge[3]);
    QCOMPARE(image.pixelColor(o + QPoint(154, 144)), a.buttonFill[3]);
    // the caption in the skin's dark text colour, smoothed into the fill
    int textPixels = 0;
    for (int x = 153; x < 222; ++x)
        for (int y = 103; y < 122; ++y)
            textPixels += image.pixelColor(o + QPoint(x, y)).red() < 160;
    QVERIFY(textPixels > 10);

    // pressed
    button->setDown(true);
    QCOMPARE(button->grab().toImage().pixelColor(0, 0), a.buttonEdge[2]);
    button->setDown(false);

    // the same widgets in a window that is not skinned keep the base style's look
    QWidget plain;
    SkinProperties::setDisabled(&plain);
    auto* plainButton = new QPushButton(QStringLiteral("确认"), &plain);
    plainButton->setGeometry(0, 0, 75, 25);
    plain.show();
    QVERIFY(!SkinnedWindow::of(&plain));
    QVERIFY(plainButton->grab().toImage().pixelColor(4, 4) != a.buttonFill[0]);
}

void TestSkinnedWindow::disabledWindowsStayAsTheyAre()
{
    QWidget window;
    SkinProperties::setDisabled(&window);
    window.resize(300, 200);
    window.show();
    QVERIFY(!SkinnedWindow::of(&window));
    QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
    QCOMPARE(window.size(), QSize(300, 200));

    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    frameless.show();
    QVERIFY(!SkinnedWindow::of(&frameless));

    // a message box is skinned like any dialog, its contents inside the frame
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("Some text."));
    box.show();
    QVERIFY(SkinnedWindow::of(&box));
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QTRY_VERIFY(box.contentsRect().contains(QRect(label->mapTo(&box, QPoint()), label->size())));
}

void TestSkinnedWindow::noTimerRunsWhileIdle()
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SkinCaptionButton* close = captionButton(window, SkinTheme::CaptionButtonKind::Close);
    QTest::mouseMove(close, close->rect().center());
    QTest::mouseMove(&window, QPoint(150, 100));
    QTest::qWait(50);
    QList<QObject*> mine{engine_.get(), SkinnedWindow::of(&window)};
    for (auto* p : window.findChildren<SkinFramePart*>())
        mine << p;
    for (auto* b : window.findChildren<SkinCaptionButton*>())
        mine << b;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    for (QObject* object : mine)
        QVERIFY2(dispatcher->registeredTimers(object).isEmpty(), object->metaObject()->className());
    QVERIFY(!engine_->applyPending());
}

QTEST_MAIN(TestSkinnedWindow)
#include "tst_skinnedwindow.moc"
