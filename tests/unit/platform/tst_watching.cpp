// What watching asks of the browser beyond the page: the picture-in-picture window's size,
// the answers kept for pages' notifications and how their text reaches the desktop, and the
// reports of the program's scripts for the wake lock and picture in picture, and where those
// scripts run.
#include "AppTestMain.h"
#include "DesktopNotifications.h"
#include "PageMedia.h"
#include "PageNotifications.h"
#include "PagePictureInPicture.h"
#include "PageWakeLock.h"
#include "PictureInPictureWindow.h"
#include "PlaybackWatch.h"
#include "ScriptReports.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

using platform::PageNotifications;

// Calls the platform classes directly and compares what they return, store or signal, with no
// browser view on screen. Sizes and notification texts come from plain functions fed by data
// tables, while remembered answers are written by one object and read back by another. Script
// reports are handed in as strings, a marker followed by words: the return value tells whether the
// report was recognised, and the signals or state tell whether anything came of it. Cases that
// need a profile or page build their own, declared ahead of the objects that use them so that they
// are destroyed last.
class tst_watching : public QObject {
    Q_OBJECT
private slots:
    // Test mode turns Qt's writable standard locations to test directories for the whole process,
    // so nothing stored through them lands among the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pictureInPictureSize_data()
    {
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected");
        // A quarter of 1280 is 320, and 320 * 320 / 528 = 193.9 is expected as 193: the fraction
        // is dropped, not rounded.
        QTest::newRow("channel, 1280 wide") << QSize(528, 320) << QSize(1280, 800) << QSize(320, 193);
        // An empty size has no ratio to work from, so the height is 320 * 9 / 16 = 180.
        QTest::newRow("not known yet: 16:9") << QSize(0, 0) << QSize(1280, 800) << QSize(320, 180);
        // A quarter of 800 would be 200; the width is held at 240 instead, and 240 * 9 / 16 = 135.
        QTest::newRow("small screen: the least width") << QSize(1920, 1080) << QSize(800, 600) << QSize(240, 135);
        // A quarter of 3840 would be 960; the width stops at 480, which gives a height of 270.
        QTest::newRow("large screen: the most width") << QSize(1920, 1080) << QSize(3840, 2160) << QSize(480, 270);
        // The ratio would ask for 320 * 32 / 9 = 1137, so the height is cut to half of 800. The
        // width stays 320, so here the window no longer has the video's shape.
        QTest::newRow("tall video: half the screen at most") << QSize(9, 32) << QSize(1280, 800) << QSize(320, 400);
        // The ratio would give a height of 32; it is raised to 135, the 16:9 height of the least
        // width, 240.
        QTest::newRow("wide video: no thinner than 16:9 of the least")
            << QSize(100, 10) << QSize(1280, 800) << QSize(320, 135);
    }

    void pictureInPictureSize()
    {
        QFETCH(QSize, video);
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        QCOMPARE(platform::PictureInPictureWindow::sizeFor(video, screen), expected);
    }

    // Origins differ by scheme and port; the answers outlast the object, and the store's keys
    // survive slashes and colons.
    void notificationAnswersAreKeptPerOrigin()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("permissions.ini"));
        {
            // The block destroys the first object and its profile before the second one is made,
            // so the answers below can only have come from the file.
            QWebEngineProfile profile;
            PageNotifications notifications(&profile, file);
            QCOMPARE(notifications.remembered(QUrl("https://tv.example")), PageNotifications::Answer::None);
            // Stored from an address with a path and a query, and looked up below with another
            // path: neither is part of the key.
            notifications.remember(QUrl("https://tv.example/live?x=1"), true);
            notifications.remember(QUrl("https://tv.example:8443"), false);
        }
        QWebEngineProfile profile;
        PageNotifications again(&profile, file);
        QCOMPARE(again.remembered(QUrl("https://tv.example/other")), PageNotifications::Answer::Allowed);
        QCOMPARE(again.remembered(QUrl("https://tv.example:8443/")), PageNotifications::Answer::Denied);
        QCOMPARE(again.remembered(QUrl("http://tv.example")), PageNotifications::Answer::None);
        QCOMPARE(again.remembered(QUrl("https://ads.example")), PageNotifications::Answer::None);
        // kept in memory only
        PageNotifications memory(&profile, QString());
        memory.remember(QUrl("https://tv.example"), true);
        QCOMPARE(memory.remembered(QUrl("https://tv.example")), PageNotifications::Answer::Allowed);
    }

    void notificationText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("body");
        // The second line is the host with its port; the path of the asking address, /x, is left
        // out.
        QTest::newRow("text, then who") << "晚间新闻开始了"
                                        << "晚间新闻开始了\ntv.example:8443";
        QTest::newRow("no text: who alone") << ""
                                            << "tv.example:8443";
        // U+202E, which reverses the direction of text, is dropped, and the two newlines and two
        // spaces after it become a single space.
        QTest::newRow("hidden characters and runs of space") << "a\u202e\n\n  b"
                                                             << "a b\ntv.example:8443";
    }

    void notificationText()
    {
        QFETCH(QString, message);
        QFETCH(QString, body);
        QCOMPARE(PageNotifications::bodyFor(message, QUrl("https://tv.example:8443/x")), body);
        QCOMPARE(PageNotifications::question(QUrl("https://tv.example")),
                 QStringLiteral("tv.example 想要向您显示通知。"));
        // a service that reads markup gets none of the page's
        QCOMPARE(platform::DesktopNotifications::bodyText("<b>x</b> & y", true), "&lt;b&gt;x&lt;/b&gt; &amp; y");
        // A service that doesn't read markup would show the escapes themselves, so its text goes
        // through unchanged.
        QCOMPARE(platform::DesktopNotifications::bodyText("<b>x</b>", false), "<b>x</b>");
    }

    // Only reports of this run's own scripts count; each frame holds its own lock.
    void wakeLockReports()
    {
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        // The spy is there before setHtml, which loads asynchronously, so the end of the load
        // can't be missed.
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.setHtml(QStringLiteral("<p>x</p>"));
        QVERIFY(loaded.wait());
        // A hidden page gets no lock, as the end of this case checks, so the page has to be
        // visible before the first report.
        page.setVisible(true);
        QVERIFY(page.isVisible());
        platform::PageWakeLock lock(&page);
        QSignalSpy changed(&lock, &platform::PageWakeLock::heldChanged);
        const QString m = platform::PageWakeLock::marker();
        QVERIFY(!lock.report(QStringLiteral("\x01maiduo-wake-lock-forged f1 1")));
        QVERIFY(lock.report(m + " f1 1"));
        QVERIFY(lock.report(m + " f2 1"));
        QVERIFY(lock.held());
        // f1 lets go while f2 still holds, so the lock stays; it ends only with the last frame's
        // release.
        QVERIFY(lock.report(m + " f1 0"));
        QVERIFY(lock.held());
        QVERIFY(lock.report(m + " f2 0"));
        QVERIFY(!lock.held());
        // The marker is right, so the report is taken as the program's own, but its words can't be
        // read and change nothing.
        QVERIFY(lock.report(m + " garbled"));
        // Five reports were accepted but only two changed the state: f1's first hold and f2's
        // release.
        QCOMPARE(changed.count(), 2);
        // hidden, the page holds none and gets none
        QVERIFY(lock.report(m + " f1 1"));
        page.setVisible(false);
        QVERIFY(!lock.held());
        QVERIFY(lock.report(m + " f1 1"));
        QVERIFY(!lock.held());
    }

    void pictureInPictureReports()
    {
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        platform::PagePictureInPicture pip(&page);
        QSignalSpy requested(&pip, &platform::PagePictureInPicture::requested);
        QSignalSpy exit(&pip, &platform::PagePictureInPicture::exitRequested);
        const QString m = platform::PagePictureInPicture::marker();
        QVERIFY(!pip.report(QStringLiteral("\x01maiduo-pip-forged request 1 1")));
        QVERIFY(pip.report(m + " request 528 320"));
        // One number is no size: the report is recognised but gives no signal, which is why a
        // single request is counted below.
        QVERIFY(pip.report(m + " request 1"));
        QVERIFY(pip.report(m + " exit"));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toSize(), QSize(528, 320));
        QCOMPARE(exit.count(), 1);
    }

    // Each script in the world and frames it is meant for, its placeholders all filled: the
    // run's secret only in the program's world (a page can wrap whatever runs in its own), and
    // what is meant for the main frame alone kept out of the frames inside it.
    void scriptsRunWhereMeant_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("world");
        QTest::addColumn<bool>("subFrames");
        QTest::addColumn<QString>("marker"); // empty: the page's world, no secret in it
        // QTest checks the type of each value against its column, so the enum values are first
        // turned into quint32.
        const quint32 page = QWebEngineScript::MainWorld;
        const quint32 program = QWebEngineScript::ApplicationWorld;
        QTest::newRow("playback") << "maiduo-playback" << program << true << platform::PlaybackWatch::marker();
        QTest::newRow("wake lock") << "maiduo-wake-lock" << page << true << QString();
        QTest::newRow("wake lock reports")
            << "maiduo-wake-lock-report" << program << true << platform::PageWakeLock::marker();
        QTest::newRow("picture in picture") << "maiduo-pip" << page << true << QString();
        QTest::newRow("picture in picture, the program's")
            << "maiduo-pip-program" << program << false << platform::PagePictureInPicture::marker();
        QTest::newRow("media") << "maiduo-media" << program << false << platform::PageMedia::marker();
        QTest::newRow("media session handlers") << "maiduo-media-session" << page << false << QString();
    }

    void scriptsRunWhereMeant()
    {
        QFETCH(QString, name);
        QFETCH(quint32, world);
        QFETCH(bool, subFrames);
        QFETCH(QString, marker);
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        // Constructing these puts their scripts into the page's collection, with no page loaded.
        // All four are made for every row, so a name used twice would show up in the count below.
        platform::PlaybackWatch playback(&page);
        platform::PageMedia media(&page);
        platform::PageWakeLock lock(&page);
        platform::PagePictureInPicture pip(&page);

        const QList<QWebEngineScript> found = page.scripts().find(name);
        QCOMPARE(found.size(), 1);
        const QWebEngineScript& script = found.first();
        QCOMPARE(script.worldId(), world);
        QCOMPARE(script.runsOnSubFrames(), subFrames);
        // At document creation the scripts run before any script of the page itself.
        QCOMPARE(script.injectionPoint(), QWebEngineScript::DocumentCreation);
        const QString source = script.sourceCode();
        QVERIFY2(!source.contains(QRegularExpression(QStringLiteral("%[A-Z]+%"))), "a placeholder left");
        // A marker made for the name "x" starts with ten known characters; what follows them is
        // the run's secret.
        const QString secret = platform::ScriptReports::marker("x").mid(QStringLiteral("\x01maiduo-x-").size());
        // Without enough characters left after the cut, searching a source for them would prove
        // nothing.
        QVERIFY(secret.size() > 20);
        // For the page's world the bare secret is searched for, not one marker, so it would be
        // found under any name; for the program's world the whole marker must be there.
        if (marker.isEmpty())
            QVERIFY(!source.contains(secret));
        else
            QVERIFY(source.contains(marker));
    }
};

MAIDUO_APP_TEST_MAIN(tst_watching)
#include "tst_watching.moc"
