// The page's media as the desktop's media controls see it: the script's reports read into a
// state (artwork only from the web), and the player's metadata and status made from it.
#include "AppTestMain.h"
#include "MediaPlayerService.h"
#include "PageMedia.h"

#include <QDBusObjectPath>

using platform::MediaPlayerService;
using platform::MediaState;
using platform::PageMedia;

Q_DECLARE_METATYPE(platform::MediaState::Status)

class tst_mediaplayer : public QObject {
    Q_OBJECT
private slots:
    void reports_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isReport");
        QTest::addColumn<MediaState::Status>("status");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("art");
        const QString m = PageMedia::marker();
        QTest::newRow("playing, live, web artwork")
            << m + R"({"media":true,"status":"playing","live":true,"title":" 麦朵综合  直播 ","art":"https://a.example/p.png","key":"http://tv/tv"})"
            << true << MediaState::Playing << true << "麦朵综合 直播"
            << "https://a.example/p.png";
        QTest::newRow("paused") << m + R"({"media":true,"status":"paused","title":"t"})" << true << MediaState::Paused
                                << false << "t"
                                << "";
        QTest::newRow("artwork from a file is not passed on")
            << m + R"({"media":true,"status":"paused","art":"file:///etc/passwd"})" << true << MediaState::Paused
            << false << ""
            << "";
        QTest::newRow("artwork of another scheme is not passed on")
            << m + R"({"media":true,"status":"playing","art":"smb://host/x.png"})" << true << MediaState::Playing
            << false << ""
            << "";
        QTest::newRow("a title that would hide or reorder what the desktop shows")
            << m + "{\"media\":true,\"status\":\"paused\",\"title\":\"\\u202e\\u5e7f\\u544a\\n\\u001b[31m!\"}" << true
            << MediaState::Paused << false << QString::fromUtf8("\u5e7f\u544a [31m!") << "";
        QTest::newRow("an unknown status is stopped")
            << m + R"({"media":true,"status":"dancing"})" << true << MediaState::Stopped << false << ""
            << "";
        QTest::newRow("broken text is a report of nothing")
            << m + "{not json" << true << MediaState::Stopped << false << ""
            << "";
        QTest::newRow("the page's own message")
            << R"({"media":true,"status":"playing"})" << false << MediaState::Stopped << false << ""
            << "";
    }
    void reports()
    {
        QFETCH(QString, message);
        QFETCH(bool, isReport);
        QFETCH(MediaState::Status, status);
        QFETCH(bool, live);
        QFETCH(QString, title);
        QFETCH(QString, art);
        MediaState state;
        QCOMPARE(PageMedia::parse(message, &state), isReport);
        QCOMPARE(state.status, status);
        QCOMPARE(state.live, live);
        QCOMPARE(state.title, title);
        QCOMPARE(state.artUrl, art);
    }

    void metadataFollowsTheChannel()
    {
        MediaPlayerService player(QStringLiteral("maiduo_tv_test"), QStringLiteral("麦朵网络电视"),
                                  QStringLiteral("maiduo-tv"), {});
        QVERIFY(player.metadata().isEmpty()); // nothing to describe without media
        QCOMPARE(player.playbackStatus(), QStringLiteral("Stopped"));

        MediaState one;
        one.hasMedia = true;
        one.status = MediaState::Playing;
        one.title = QStringLiteral("麦朵综合");
        one.trackKey = QStringLiteral("http://tv.example/tv?channel=1");
        player.setState(one);
        QCOMPARE(player.playbackStatus(), QStringLiteral("Playing"));
        const QVariantMap first = player.metadata();
        QCOMPARE(first.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("麦朵综合"));
        QVERIFY(!first.contains(QStringLiteral("mpris:artUrl")));
        const QString id = first.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
        QVERIFY2(id.startsWith(QLatin1String("/org/mpris/MediaPlayer2/")), qPrintable(id));

        MediaState paused = one; // the same channel, paused, renamed by the page
        paused.status = MediaState::Paused;
        paused.title = QStringLiteral("麦朵综合 · 新闻");
        player.setState(paused);
        QCOMPARE(player.playbackStatus(), QStringLiteral("Paused"));
        QCOMPARE(player.metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(), id);

        MediaState two = one;
        two.trackKey = QStringLiteral("http://tv.example/tv?channel=2");
        player.setState(two);
        QVERIFY(player.metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path() != id);
    }

    void commandsReachTheHandlers()
    {
        QList<int> seen;
        MediaPlayerService::Handlers handlers;
        handlers.raise = [&] { seen << -1; };
        handlers.quit = [&] { seen << -2; };
        handlers.command = [&](platform::MediaCommand which) { seen << int(which); };
        MediaPlayerService player(QStringLiteral("maiduo_tv_test"), QString(), QString(), handlers);
        player.raise();
        player.command(platform::MediaCommand::PlayPause);
        player.command(platform::MediaCommand::Stop);
        player.quit();
        QCOMPARE(seen, (QList<int>{-1, int(platform::MediaCommand::PlayPause), int(platform::MediaCommand::Stop), -2}));
        // A method without its handler is answered and does nothing: an empty handler called
        // would throw out of the bus's call.
        MediaPlayerService bare(QStringLiteral("maiduo_tv_test2"), QString(), QString(), {});
        QVERIFY_THROWS_NO_EXCEPTION(bare.raise());
        QVERIFY_THROWS_NO_EXCEPTION(bare.quit());
        QVERIFY_THROWS_NO_EXCEPTION(bare.command(platform::MediaCommand::Play));
        QCOMPARE(bare.playbackStatus(), QStringLiteral("Stopped"));
        QVERIFY(bare.metadata().isEmpty());
    }
};

MAIDUO_APP_TEST_MAIN(tst_mediaplayer)
#include "tst_mediaplayer.moc"
