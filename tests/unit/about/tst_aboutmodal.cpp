#include "Application.h"
#include "EngineStart.h"
#include "ModalLoop.h"
#include "TButton.h"
#include "TImage.h"
#include "Window.h"
#include "lumoabout.h"

#include <QPointer>
#include <QtTest>

#include <functional>

using namespace platform;

namespace {

// Runs an action once the modal loop that is about to start is running.
void whileOpen(std::function<void()> action)
{
    QTimer::singleShot(0, std::move(action));
}

enum class CloseWith { Button, Caption };

void closeAbout(Tfrm_about* about, CloseWith how)
{
    if (how == CloseWith::Button)
        QTest::mouseClick(about->btn_enter, Qt::LeftButton);
    else
        about->close(); // what the caption's close button does
}

} // namespace

// The about window shown modally the way the tray menu's about command shows it, with a plain
// form standing in for the main window that owns it.
class TestAboutModal : public QObject {
    Q_OBJECT

private slots:
    void closingEndsTheLoop_data();
    void closingEndsTheLoop();
    void hiddenOwnerStaysHiddenAndShownOneIsUsable();
    void nestedWindows();
    void ownerDestroysItsAboutWindows();
    void closedWindowsShareThePictureAndHoldNoWindow();
    // Last: the application stays terminated afterwards.
    void exitEndsOpenWindows();
};

void TestAboutModal::closingEndsTheLoop_data()
{
    QTest::addColumn<CloseWith>("how");
    QTest::newRow("确认") << CloseWith::Button;
    QTest::newRow("caption's close") << CloseWith::Caption;
}

void TestAboutModal::closingEndsTheLoop()
{
    QFETCH(CloseWith, how);
    Form owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    auto* about = new Tfrm_about(&owner);
    bool ownerEnabledWhileOpen = true;
    bool focusedWhileOpen = false;
    whileOpen([&] {
        QVERIFY(QTest::qWaitForWindowActive(about));
        ownerEnabledWhileOpen = owner.isEnabled();
        focusedWhileOpen = QApplication::focusWidget() == about->btn_enter;
        closeAbout(about, how);
    });
    QCOMPARE(about->showModal(), int(mrCancel));
    QVERIFY(!ownerEnabledWhileOpen);
    QVERIFY(focusedWhileOpen);
    QVERIFY(!about->isVisible()); // hidden, not destroyed
    QVERIFY(owner.isEnabled());
}

void TestAboutModal::hiddenOwnerStaysHiddenAndShownOneIsUsable()
{
    Form owner;
    auto* about = new Tfrm_about(&owner);
    bool ownerShownByOpening = true;
    bool ownerEnabledOnceShown = false;
    whileOpen([&] {
        QVERIFY(QTest::qWaitForWindowExposed(about));
        ownerShownByOpening = owner.isVisible();
        // As a left click on the tray icon shows the main window.
        showWindow(&owner);
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        ownerEnabledOnceShown = owner.isEnabled();
        about->close();
    });
    about->showModal();
    QVERIFY(!ownerShownByOpening);
    QVERIFY(ownerEnabledOnceShown);
    QVERIFY(owner.isEnabled());
}

void TestAboutModal::nestedWindows()
{
    Form owner;
    owner.show();
    auto* outer = new Tfrm_about(&owner);
    Tfrm_about* inner = nullptr;
    bool outerEnabledUnderInner = true;
    bool outerOpenAfterInner = false;
    int innerResult = mrNone;
    whileOpen([&] {
        QVERIFY(QTest::qWaitForWindowExposed(outer));
        inner = new Tfrm_about(&owner);
        whileOpen([&] {
            QVERIFY(QTest::qWaitForWindowExposed(inner));
            outerEnabledUnderInner = outer->isEnabled();
            QTest::mouseClick(inner->btn_enter, Qt::LeftButton);
        });
        innerResult = inner->showModal();
        outerOpenAfterInner = outer->isVisible() && outer->isEnabled() && !owner.isEnabled();
        QTest::mouseClick(outer->btn_enter, Qt::LeftButton);
    });
    QCOMPARE(outer->showModal(), int(mrCancel));
    QCOMPARE(innerResult, int(mrCancel));
    QVERIFY(!outerEnabledUnderInner);
    QVERIFY(outerOpenAfterInner);
    QVERIFY(owner.isEnabled());
}

void TestAboutModal::ownerDestroysItsAboutWindows()
{
    auto owner = std::make_unique<Form>();
    QList<QPointer<Tfrm_about>> opened;
    for (int i = 0; i < 2; ++i) {
        auto* about = new Tfrm_about(owner.get());
        opened << about;
        whileOpen([about] { about->close(); });
        about->showModal();
    }
    QVERIFY(opened[0] != opened[1]);
    QVERIFY(opened[0] && opened[1]); // closed ones live on, hidden
    owner.reset();
    QVERIFY(!opened[0] && !opened[1]);
}

// A closed about window lives on until exit, so what every one shows alike is held once (one
// decoded picture for all), and a closed one gives back its native window and the backing
// store it was drawn into.
void TestAboutModal::closedWindowsShareThePictureAndHoldNoWindow()
{
    Form owner;
    owner.show();
    QList<Tfrm_about*> opened;
    for (int i = 0; i < 2; ++i) {
        auto* about = new Tfrm_about(&owner);
        opened << about;
        bool drawn = false;
        whileOpen([&drawn, about] {
            drawn = QTest::qWaitForWindowExposed(about) && about->windowHandle() && about->backingStore();
            about->close();
        });
        about->showModal();
        QVERIFY(drawn);
    }
    const QImage& first = opened[0]->Image1->picture();
    const QImage& second = opened[1]->Image1->picture();
    QVERIFY(!first.isNull());
    QCOMPARE(first.cacheKey(), second.cacheKey());
    QCOMPARE(first.constBits(), second.constBits());
    for (const Tfrm_about* about : opened) {
        QVERIFY(about->isHidden());
        QVERIFY(!about->windowHandle());
        QVERIFY(!about->backingStore());
    }
}

void TestAboutModal::exitEndsOpenWindows()
{
    Form owner;
    owner.show();
    auto* outer = new Tfrm_about(&owner);
    int innerResult = mrNone;
    whileOpen([&] {
        auto* inner = new Tfrm_about(&owner);
        whileOpen([] { Application::instance()->terminate(); });
        innerResult = inner->showModal();
    });
    QCOMPARE(outer->showModal(), int(mrCancel));
    QCOMPARE(innerResult, int(mrCancel));
    QVERIFY(owner.isEnabled());
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    platform::startEngine(app);
    TestAboutModal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aboutmodal.moc"
