// Forms: the client area that follows the contents rectangle, close actions, the first-show
// position, window messages, what a screen reader makes of them.
#include "AppTestMain.h"
#include "Error.h"
#include "ErrorBoxCatcher.h"
#include "Form.h"
#include "ModalLoop.h"
#include "TLabel.h"
#include "Window.h"

#include <QAccessible>
#include <QScreen>

class tst_form : public QObject {
    Q_OBJECT
private slots:
    void clientAreaFollowsTheContentsRectangle()
    {
        platform::Form form;
        form.setClientSize(760, 543);
        form.show(); // a hidden widget's resize is only delivered when it shows
        QCOMPARE(form.clientArea()->geometry(), QRect(0, 0, 760, 543));
        // a skin draws its own frame: margins as the frame widths, the client size kept
        form.setContentsMargins(4, 24, 5, 6);
        form.setClientSize(760, 543);
        QCOMPARE(form.size(), QSize(769, 573));
        QCOMPARE(form.clientArea()->geometry(), QRect(4, 24, 760, 543));
        form.resize(900, 700);
        QCOMPARE(form.clientArea()->geometry(), form.contentsRect());
        // the frame goes again
        form.setContentsMargins(0, 0, 0, 0);
        QCOMPARE(form.clientArea()->geometry(), QRect(0, 0, 900, 700));
    }

    void closeActions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("visibleAfter");
        QTest::newRow("none") << int(platform::caNone) << true;
        QTest::newRow("hide") << int(platform::caHide) << false;
    }
    void closeActions()
    {
        QFETCH(int, action);
        QFETCH(bool, visibleAfter);
        platform::Form form;
        int calls = 0;
        form.OnClose = [&](QObject* sender, platform::CloseAction& a) {
            QCOMPARE(sender, &form);
            QCOMPARE(a, platform::caHide);
            a = platform::CloseAction(action);
            ++calls;
        };
        form.show();
        form.close();
        QCOMPARE(calls, 1);
        QCOMPARE(form.isVisible(), visibleAfter);
        QVERIFY(!platform::Application::instance()->terminated());
    }

    void errorInCloseHandlerIsShownAndTheWindowStays()
    {
        ErrorBoxCatcher catcher;
        platform::Form form;
        form.OnClose = [](QObject*, platform::CloseAction& a) {
            a = platform::caNone;
            throw platform::Error(QStringLiteral("no"));
        };
        form.show();
        form.close();
        QCOMPARE(catcher.boxes.size(), size_t(1));
        QVERIFY(form.isVisible());
    }

    void desktopCentre_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("main window") << QRect(0, 0, 1280, 800) << QSize(768, 578) << QPoint(256, 111);
        QTest::newRow("odd room rounds down") << QRect(0, 0, 1025, 769) << QSize(768, 578) << QPoint(128, 95);
        QTest::newRow("two screens side by side") << QRect(0, 0, 2560, 1024) << QSize(505, 291) << QPoint(1027, 366);
        QTest::newRow("wider than the screen") << QRect(0, 0, 640, 480) << QSize(768, 578) << QPoint(0, 0);
        QTest::newRow("taller only") << QRect(0, 0, 1280, 480) << QSize(768, 578) << QPoint(256, 0);
    }
    void desktopCentre()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, position);
        QCOMPARE(platform::desktopCentre(screen, window), position);
    }

    void centredAtFirstShowOnlyAndNeverMovedAgain()
    {
        platform::Form form;
        form.setPosition(platform::FormPosition::DesktopCenter);
        form.setClientSize(300, 200);
        form.move(7, 9);
        form.show();
        const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
        QCOMPARE(form.pos(), platform::desktopCentre(screen, form.frameGeometry().size()));
        form.hide();
        form.move(20, 30);
        form.show();
        QCOMPARE(form.pos(), QPoint(20, 30));
    }

    void designedPositionStays()
    {
        platform::Form form;
        form.move(7, 9);
        form.show();
        QCOMPARE(form.pos(), QPoint(7, 9));
    }

    void messagesReachTheirHandler()
    {
        platform::Form form;
        std::vector<std::intptr_t> seen;
        form.setMessageHandler(platform::WM_USER + 1, [&](platform::WindowMessage& m) {
            form.defaultHandler(m);
            seen.push_back(m.LParam);
            QCOMPARE(m.WParam, std::intptr_t(100));
            m.Result = 0;
        });
        QCoreApplication::postEvent(&form,
                                    new platform::WindowMessage(platform::WM_USER + 1, 100, platform::WM_RBUTTONUP));
        QCoreApplication::postEvent(&form, new platform::WindowMessage(platform::WM_USER + 2, 100, 1)); // no handler
        QCoreApplication::postEvent(&form,
                                    new platform::WindowMessage(platform::WM_USER + 1, 100, platform::WM_LBUTTONUP));
        QVERIFY(seen.empty()); // posted, not sent
        QCoreApplication::processEvents();
        QCOMPARE(seen, (std::vector<std::intptr_t>{platform::WM_RBUTTONUP, platform::WM_LBUTTONUP}));
    }

    void errorInMessageHandlerIsShownAndLaterMessagesStillArrive()
    {
        ErrorBoxCatcher catcher;
        platform::Form form;
        int calls = 0;
        form.setMessageHandler(platform::WM_USER + 1, [&](platform::WindowMessage&) {
            if (++calls == 1)
                throw platform::Error(QStringLiteral("first"));
        });
        QCoreApplication::postEvent(&form, new platform::WindowMessage(platform::WM_USER + 1, 0, 0));
        QCoreApplication::postEvent(&form, new platform::WindowMessage(platform::WM_USER + 1, 0, 0));
        QCoreApplication::processEvents();
        QCOMPARE(calls, 2);
        QCOMPARE(catcher.boxes.size(), size_t(1));
    }

    void ownedFormsGoWithTheirOwner()
    {
        QPointer<platform::Form> owned;
        QPointer<platform::Form> releasedEarly;
        {
            platform::Form owner;
            owned = new platform::Form(&owner);
            releasedEarly = new platform::Form(&owner);
            delete releasedEarly.data(); // destroyed by someone else first: no double release
            QVERIFY(owned);
        }
        QVERIFY(!owned);
        QVERIFY(!releasedEarly);
    }

    void topmostInPlaceWhetherShownOrHidden()
    {
        platform::Form form;
        form.show();
        const QRect geometry = form.geometry();
        platform::setTopmost(&form, true);
        QVERIFY(platform::isInTopmostBand(&form));
        QCOMPARE(form.geometry(), geometry);
        QVERIFY(form.isVisible());
        form.hide();
        platform::setTopmost(&form, false);
        QVERIFY(!platform::isTopmost(&form));
        platform::setTopmost(&form, true);
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(platform::isInTopmostBand(&form));
        QCOMPARE(form.geometry(), geometry);
    }

    // A screen reader tells the main window from a dialog; a dialog is read with its text.
    void windowOrDialog()
    {
        platform::Form main;
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&main);
        QCOMPARE(window->role(), QAccessible::Window);
        QVERIFY(window->text(QAccessible::Description).isEmpty());
        platform::Form owned(&main);
        QCOMPARE(QAccessible::queryAccessibleInterface(&owned)->role(), QAccessible::Dialog);
        // a form shown modally without an owner is one too, and modal while it is up
        platform::Form alone;
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&alone);
        QVERIFY(!dialog->state().modal);
        bool modalWhileUp = false;
        QAccessible::Role roleWhileUp = QAccessible::NoRole;
        QTimer::singleShot(0, &alone, [&] {
            modalWhileUp = dialog->state().modal;
            roleWhileUp = dialog->role();
            alone.close();
        });
        alone.showModal();
        QVERIFY(modalWhileUp);
        QCOMPARE(roleWhileUp, QAccessible::Dialog);
        QVERIFY(!dialog->state().modal);
    }

    void dialogReadsItsLabelsTopToBottom()
    {
        platform::Form main;
        platform::Form owned(&main);
        owned.setClientSize(300, 200);
        auto label = [&owned](int left, int top, const QString& text) {
            auto* l = new platform::TLabel(owned.clientArea(), left, top);
            l->setCaption(text);
            return l;
        };
        // made out of their order on screen
        label(10, 60, QStringLiteral("界面设计：周小雨"));
        label(10, 10, QStringLiteral("RUDAVA网络电视(RUDAVA 2007) Build 2.12\n"));
        label(10, 35, QString(39, QLatin1Char('-'))); // a line drawn with dashes
        label(150, 60, QStringLiteral("软件推广"));   // beside the one on its left
        label(10, 85, QStringLiteral("隐藏"))->hide();
        label(10, 110, QStringLiteral("."));
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&owned);
        QCOMPARE(dialog->text(QAccessible::Description),
                 QStringLiteral("RUDAVA网络电视(RUDAVA 2007) Build 2.12\n界面设计：周小雨\n软件推广"));
        // a description of its own wins
        owned.setAccessibleDescription(QStringLiteral("关于"));
        QCOMPARE(dialog->text(QAccessible::Description), QStringLiteral("关于"));
    }
};

MAIDUO_APP_TEST_MAIN(tst_form)
#include "tst_form.moc"
