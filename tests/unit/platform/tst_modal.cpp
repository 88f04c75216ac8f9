// Modal windows: which windows are disabled, nesting, results, the topmost band, terminate.
#include "AppTestMain.h"
#include "Form.h"
#include "ModalLoop.h"
#include "Window.h"

#include <QTimer>

#include <functional>

namespace {
// Runs the step as soon as the modal loop that is about to start is running.
void whileModal(std::function<void()> step)
{
    QTimer::singleShot(0, qApp, std::move(step));
}
} // namespace

class tst_modal : public QObject {
    Q_OBJECT
private slots:
    void disablesTheWindowsVisibleAndEnabledWhenItOpens()
    {
        platform::Form visible;
        visible.show();
        platform::Form disabled;
        disabled.show();
        disabled.setEnabled(false);
        platform::Form hidden;
        platform::Form shownMeanwhile;
        platform::Form modal;

        struct Seen {
            bool visible, disabled, hidden, shownMeanwhile, modal;
        } seen{};
        whileModal([&] {
            shownMeanwhile.show(); // as the tray's left click shows the main window
            seen = {visible.isEnabled(), disabled.isEnabled(), hidden.isEnabled(), shownMeanwhile.isEnabled(),
                    modal.isEnabled()};
            modal.close();
        });
        const int result = modal.showModal();

        QCOMPARE(result, int(platform::mrCancel));
        QVERIFY(!seen.visible);
        QVERIFY(!seen.disabled);
        QVERIFY(seen.hidden);
        QVERIFY(seen.shownMeanwhile);
        QVERIFY(seen.modal);
        QVERIFY(visible.isEnabled());
        QVERIFY(!disabled.isEnabled()); // it was disabled before; it stays so
        QVERIFY(!modal.isVisible());
    }

    void modalResultEndsTheLoop_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(platform::mrOk);
        QTest::newRow("cancel") << int(platform::mrCancel);
    }
    void modalResultEndsTheLoop()
    {
        QFETCH(int, result);
        platform::Form modal;
        whileModal([&] { modal.setModalResult(result); });
        QCOMPARE(modal.showModal(), result);
        QVERIFY(!modal.isVisible());
    }

    void closeHandlerThatRefusesKeepsTheLoopRunning()
    {
        platform::Form modal;
        int closes = 0;
        modal.OnClose = [&](QObject*, platform::CloseAction& action) {
            if (++closes == 1)
                action = platform::caNone;
        };
        bool stillUp = false;
        whileModal([&] {
            modal.close();
            stillUp = modal.isVisible();
            modal.close();
        });
        QCOMPARE(modal.showModal(), int(platform::mrCancel));
        QVERIFY(stillUp);
        QCOMPARE(closes, 2);
    }

    void nestedModalWindows()
    {
        platform::Form main;
        main.show();
        platform::Form outer;
        platform::Form inner;
        bool mainEnabledInside = true, outerEnabledInside = true, outerEnabledAfterInner = false;
        int innerResult = -1;
        whileModal([&] {
            whileModal([&] {
                mainEnabledInside = main.isEnabled();
                outerEnabledInside = outer.isEnabled();
                inner.close();
            });
            innerResult = inner.showModal();
            outerEnabledAfterInner = outer.isEnabled();
            outer.close();
        });
        QCOMPARE(outer.showModal(), int(platform::mrCancel));
        QCOMPARE(innerResult, int(platform::mrCancel));
        QVERIFY(!mainEnabledInside);
        QVERIFY(!outerEnabledInside);
        QVERIFY(outerEnabledAfterInner);
        QVERIFY(main.isEnabled());
    }

    void minimisingTheInnermostTakesTheProgramAlongAndBack()
    {
        platform::Form main;
        main.show();
        platform::Form outer;
        platform::Form inner;
        struct Seen {
            bool mainMinimised, outerShown, innerShown;
        } away{}, back{};
        const auto seen = [&] { return Seen{main.isMinimized(), outer.isVisible(), inner.isVisible()}; };
        whileModal([&] {
            whileModal([&] {
                inner.showMinimized(); // its caption button
                // Each step after the program's own answer to the one before, which is queued.
                QTimer::singleShot(0, qApp, [&] {
                    away = seen();
                    main.showNormal(); // a taskbar click on the main window's entry
                    QTimer::singleShot(0, qApp, [&] {
                        back = seen();
                        inner.close();
                    });
                });
            });
            inner.showModal();
            outer.close();
        });
        QCOMPARE(outer.showModal(), int(platform::mrCancel));
        // Both modal windows stepped aside without ending their loops.
        QVERIFY(away.mainMinimised);
        QVERIFY(!away.outerShown);
        QVERIFY(!away.innerShown);
        QVERIFY(!back.mainMinimised);
        QVERIFY(back.outerShown);
        QVERIFY(back.innerShown);
        QVERIFY(main.isEnabled());
    }

    void aRestoreRightAfterMinimisingStays()
    {
        // A window manager minimised the main window with the modal one, and the viewer
        // restored it from the taskbar before the program's next turn.
        platform::Form main;
        main.show();
        platform::Form about;
        bool mainMinimisedAtOnce = false, mainMinimisedAfter = true, aboutShownAfter = false;
        whileModal([&] {
            about.showMinimized();
            mainMinimisedAtOnce = main.isMinimized();
            main.showNormal();
            QTimer::singleShot(0, qApp, [&] {
                mainMinimisedAfter = main.isMinimized();
                aboutShownAfter = about.isVisible();
                about.close();
            });
        });
        QCOMPARE(about.showModal(), int(platform::mrCancel));
        QVERIFY(mainMinimisedAtOnce);
        QVERIFY(!mainMinimisedAfter);
        QVERIFY(aboutShownAfter);
    }

    void onTopWindowLeavesTheBandWhileAModalWindowIsUp()
    {
        platform::Form main;
        main.show();
        const QRect geometry = main.geometry();
        platform::setTopmost(&main, true);
        QVERIFY(platform::isInTopmostBand(&main));

        platform::Form modal;
        bool inBandWhileModal = true, inBandAfterToggle = true;
        whileModal([&] {
            inBandWhileModal = platform::isInTopmostBand(&main);
            // switched off and on again from the tray while the modal window is up
            platform::setTopmost(&main, false);
            platform::setTopmost(&main, true);
            inBandAfterToggle = platform::isInTopmostBand(&main);
            modal.close();
        });
        modal.showModal();
        QVERIFY(!inBandWhileModal);
        QVERIFY(!inBandAfterToggle);
        QVERIFY(platform::isTopmost(&main));
        QVERIFY(platform::isInTopmostBand(&main));
        QCOMPARE(main.geometry(), geometry);
        QVERIFY(!main.windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // Qt's flags untouched
    }

    // Last: the application stays terminated afterwards.
    void terminateEndsEveryModalLoopWithCancel()
    {
        platform::Form outer;
        platform::Form inner;
        int innerResult = -1;
        bool outerVisibleWhenInnerEnded = false;
        whileModal([&] {
            whileModal([&] { platform::Application::instance()->terminate(); });
            innerResult = inner.showModal();
            outerVisibleWhenInnerEnded = outer.isVisible();
        });
        QCOMPARE(outer.showModal(), int(platform::mrCancel));
        QCOMPARE(innerResult, int(platform::mrCancel));
        QVERIFY(outerVisibleWhenInnerEnded);
        QVERIFY(!inner.isVisible());
        QVERIFY(!outer.isVisible());
        // once terminated, a new modal window ends at once
        platform::Form late;
        QCOMPARE(late.showModal(), int(platform::mrCancel));
    }
};

MAIDUO_APP_TEST_MAIN(tst_modal)
#include "tst_modal.moc"
