// Showing a window, as the tray icon's left click does: shown, active and never left minimised;
// one hidden and shown again has the focus widget it had.
#include "AppTestMain.h"
#include "Form.h"
#include "Window.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

class tst_showwindow : public QObject {
    Q_OBJECT
private slots:
    void restoresAMinimisedWindow_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        const int none = Qt::WindowNoState, min = Qt::WindowMinimized, max = Qt::WindowMaximized;
        QTest::newRow("shown") << true << none << none;
        QTest::newRow("hidden") << false << none << none;
        QTest::newRow("minimised") << true << min << none;
        QTest::newRow("minimised from maximised") << true << (min | max) << max;
        QTest::newRow("maximised") << true << max << max;
        QTest::newRow("hidden while minimised") << false << min << none;
    }
    void restoresAMinimisedWindow()
    {
        QFETCH(bool, visible);
        QFETCH(int, before);
        QFETCH(int, after);
        platform::Form window;
        window.setWindowState(Qt::WindowStates(before));
        if (visible)
            window.show();
        platform::showWindow(&window);
        QVERIFY(window.isVisible());
        QCOMPARE(int(window.windowState()), after);
        QTRY_VERIFY(window.isActiveWindow());
    }

    // Hidden, a window Qt still takes for the active one has its focus moved on as by Tab (a
    // late focus-in from the window manager): shown again, the focus is where it was.
    void keepsItsFocusHiddenAndShown_data()
    {
        QTest::addColumn<bool>("byProgram");
        QTest::newRow("hidden (to the tray)") << false;
        QTest::newRow("withdrawn (a modal window out of sight)") << true;
    }
    void keepsItsFocusHiddenAndShown()
    {
        QFETCH(bool, byProgram);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* field = new QLineEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
        layout->addWidget(field);
        layout->addWidget(ok);
        platform::showWindow(&dialog);
        field->setFocus();
        QCOMPARE(dialog.focusWidget(), field);

        if (byProgram)
            platform::withdrawWindow(&dialog);
        else
            platform::hideWindow(&dialog);
        QVERIFY(!dialog.isVisible());
        ok->setFocus(); // where Qt moves it
        QCOMPARE(dialog.focusWidget(), ok);
        platform::showWindow(&dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), field);
    }
};

MAIDUO_APP_TEST_MAIN(tst_showwindow)
#include "tst_showwindow.moc"
