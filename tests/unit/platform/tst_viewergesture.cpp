// The viewer's gestures as the window system delivers them to a browser view: a click or a key
// counts once; a held key, a modifier alone or input elsewhere does not; typing is a gesture,
// but not one that activates (what a download without a question needs).
#include "AppTestMain.h"
#include "ViewerGesture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEngineView>

using platform::ViewerGesture;

class tst_viewergesture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ViewerGesture::watch(); }
    void init()
    {
        // whatever an earlier case left is used up
        ViewerGesture::take();
    }

    void gestures_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("inView");
        QTest::addColumn<bool>("gesture");
        QTest::addColumn<bool>("activates");
        QTest::newRow("a click in the page") << "click" << true << true << true;
        QTest::newRow("Return in the page") << "Return" << true << true << true;
        QTest::newRow("Space in the page") << "Space" << true << true << true;
        QTest::newRow("a letter typed") << "a" << true << true << false;
        QTest::newRow("a key held down") << "repeat" << true << false << false;
        QTest::newRow("Shift alone") << "Shift" << true << false << false;
        QTest::newRow("a click outside any page") << "click" << false << false << false;
        QTest::newRow("Return outside any page") << "Return" << false << false << false;
    }
    void gestures()
    {
        QFETCH(QString, input);
        QFETCH(bool, inView);
        QFETCH(bool, gesture);
        QFETCH(bool, activates);

        QWebEngineView view;   // never shown: no page is made
        QWidget inside(&view); // as the view's own child that draws the page
        QWidget outside;
        QWidget* target = inView ? &inside : &outside;
        auto send = [&] {
            if (input == QLatin1String("click")) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &press);
                return;
            }
            const int key = input == QLatin1String("Return")  ? Qt::Key_Return
                            : input == QLatin1String("Space") ? Qt::Key_Space
                            : input == QLatin1String("Shift") ? Qt::Key_Shift
                                                              : Qt::Key_A;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), input == QLatin1String("repeat"));
            QCoreApplication::sendEvent(target, &press);
        };

        send();
        QCOMPARE(ViewerGesture::takeActivation(), activates);
        send();
        QCOMPARE(ViewerGesture::take(), gesture);
        QVERIFY(!ViewerGesture::take()); // once per gesture
    }
};

MAIDUO_APP_TEST_MAIN(tst_viewergesture)
#include "tst_viewergesture.moc"
