// The embedded browser: navigate (here, in the desktop's browser, failures), its profile on
// disk, the retry of failed loads, the playback reports, print and download names.
#include "AppTestMain.h"
#include "BrowserKeys.h"
#include "BrowserPage.h"
#include "BrowserProfile.h"
#include "DesktopLinks.h"
#include "DownloadSaver.h"
#include "Error.h"
#include "FullScreenWindow.h"
#include "LoadRetry.h"
#include "PictureInPictureWindow.h"
#include "PlaybackWatch.h"
#include "ScriptReports.h"
#include "RendererRecovery.h"
#include "UrlRecorder.h"
#include "WebBrowser.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

using Info = QWebEngineLoadingInfo;

class tst_browser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // the profile's folders go under ~/.qttest, not the user's own
        QStandardPaths::setTestModeEnabled(true);
    }

    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        recorder_.opened.clear();
    }

    void oneArgumentLoadsHere()
    {
        platform::WebBrowser browser(nullptr);
        browser.navigate(QStringLiteral("http://www.maiduo.example/tv"));
        QCOMPARE(browser.page()->requestedUrl(), QUrl(QStringLiteral("http://www.maiduo.example/tv")));
    }

    void flags_data()
    {
        QTest::addColumn<QVariant>("flags");
        QTest::addColumn<bool>("external");
        QTest::newRow("every flag (-1)") << QVariant(qint32(-1)) << true;
        QTest::newRow("new window only") << QVariant(1) << true;
        QTest::newRow("other flags") << QVariant(2) << false;
        QTest::newRow("none") << QVariant(0) << false;
        QTest::newRow("omitted") << QVariant() << false;
    }
    void flags()
    {
        QFETCH(QVariant, flags);
        QFETCH(bool, external);
        UrlRecorder& recorder = recorder_;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
        platform::WebBrowser browser(nullptr);
        browser.navigate(QStringLiteral("http://www.maiduo.example/tv"));
        const QUrl link(QStringLiteral("http://tv.maiduo.example/help"));
        browser.navigate(link.toString(), flags, QVariant(qint32(-1)));
        if (external) {
            QCOMPARE(recorder.opened, QList<QUrl>{link});
            QCOMPARE(browser.page()->requestedUrl(), QUrl(QStringLiteral("http://www.maiduo.example/tv")));
        } else {
            QVERIFY(recorder.opened.isEmpty());
            QCOMPARE(browser.page()->requestedUrl(), link);
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariant>("flags");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an address, here")
            << "http://exa mple/" << QVariant() << "The address \"http://exa mple/\" is not valid";
        QTest::newRow("relative, here") << "tv" << QVariant() << "The address \"tv\" is not valid";
        QTest::newRow("not an address, new window")
            << "http://exa mple/" << QVariant(-1) << "The address \"http://exa mple/\" is not valid";
        // offscreen there is no desktop browser to hand the address to
        QTest::newRow("desktop cannot open it")
            << "http://bbs.maiduo.example" << QVariant(-1)
            << "Cannot open \"http://bbs.maiduo.example\" in the desktop's web browser";
    }
    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QVariant, flags);
        QFETCH(QString, message);
        platform::WebBrowser browser(nullptr);
        try {
            if (flags.isValid())
                browser.navigate(url, flags, flags);
            else
                browser.navigate(url);
            QFAIL("no error raised");
        } catch (const platform::Error& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void fullScreenIsSupported()
    {
        platform::WebBrowser browser(nullptr);
        QVERIFY(browser.settings()->testAttribute(QWebEngineSettings::FullScreenSupportEnabled));
        QVERIFY(!browser.settings()->testAttribute(QWebEngineSettings::PlaybackRequiresUserGesture));
    }

    // The engine's view, asked about its page (its address, title, history, zoom, a load, what
    // a screen reader reads) before it has one, makes a page of Qt's default profile. Nothing
    // done to the browser or its widget before its page is made makes one; the one page it
    // then makes is of the program's profile.
    void noPageOfTheDefaultProfile()
    {
        QWidget window;
        window.resize(320, 240);
        platform::WebBrowser browser(&window);
        QWidget* view = browser.widget();
        auto pages = [view] { return view->findChildren<QWebEnginePage*>(); };
        browser.navigate(QStringLiteral("http://www.maiduo.example/tv"));
        browser.navigate(QStringLiteral("http://tv.maiduo.example/help"), QVariant(0), QVariant());
        browser.mediaCommand(platform::MediaCommand::Pause);
        browser.setObjectName(QStringLiteral("WebBrowser1"));
        view->setGeometry(1, 1, 318, 238);
        // as a screen reader walks the window
        QStringList names;
        for (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view); node;
             node = node->childCount() > 0 ? node->child(0) : nullptr)
            names.append(node->text(QAccessible::Name));
        QVERIFY(!names.isEmpty());
        QVERIFY(pages().isEmpty());

        // The place painted, the page is made, and is the one the browser hands out.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(view->isVisible());
        const QList<QWebEnginePage*> made = pages();
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.front(), browser.page());
        QVERIFY(qobject_cast<platform::BrowserProfile*>(made.front()->profile()));
        QCOMPARE(made.front()->requestedUrl(), QUrl(QStringLiteral("http://tv.maiduo.example/help")));
        QCOMPARE(view->objectName(), QStringLiteral("WebBrowser1"));
        // Out of sight before the page goes: the page's going would move the focus on inside
        // the engine's items, whose types the undefined-behaviour sanitizer cannot check.
        window.hide();
    }

    // Browser and view go together, whichever goes first (the view goes with its window).
    void browserAndViewGoTogether()
    {
        auto window = std::make_unique<QWidget>();
        QPointer<platform::WebBrowser> browser(new platform::WebBrowser(window.get()));
        QPointer<QWidget> view(browser->widget());
        QVERIFY(browser->page());
        window.reset();
        QVERIFY(!browser);
        QVERIFY(!view);

        QWidget home;
        browser = new platform::WebBrowser(&home);
        view = browser->widget();
        QVERIFY(browser->page());
        delete browser;
        QVERIFY(!view);
        QVERIFY(home.findChildren<QWidget*>().isEmpty());
    }

    // The windows the view visits ask for the page back when closed or minimised, whoever
    // asks; closed, they stay until the browser brings the view home.
    void visitWindowsAskToLeave_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("minimise");
        QTest::newRow("full screen, closed") << false << false;
        QTest::newRow("full screen, minimised") << false << true;
        QTest::newRow("picture in picture, closed") << true << false;
        QTest::newRow("picture in picture, minimised") << true << true;
    }
    void visitWindowsAskToLeave()
    {
        QFETCH(bool, picture);
        QFETCH(bool, minimise);
        QWidget window;
        window.resize(320, 240);
        platform::WebBrowser browser(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::unique_ptr<platform::VisitWindow> visit;
        if (picture)
            visit = std::make_unique<platform::PictureInPictureWindow>(&browser, QSize(640, 360));
        else
            visit = std::make_unique<platform::FullScreenWindow>(&browser);
        QTRY_VERIFY(visit->holdsBrowser());
        QSignalSpy asked(visit.get(), &platform::VisitWindow::leaveAsked);
        if (minimise) {
            visit->showMinimized();
        } else {
            QVERIFY(!visit->close());
            QVERIFY(visit->isVisible());
        }
        QCOMPARE(asked.count(), 1);
        visit->bringHome();
        QCOMPARE(browser.widget()->parentWidget(), &window);
    }

    // What the portal stores is kept on disk, in the user's data and cache folders, by one
    // profile that every browser of the program shares and that goes with the last of them.
    void profileOnDisk()
    {
        auto* first = new platform::WebBrowser(nullptr);
        QWebEngineProfile* profile = first->page()->profile();
        QVERIFY(!profile->isOffTheRecord());
        QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
        QCOMPARE(profile->httpCacheType(), QWebEngineProfile::DiskHttpCache);
        // Named after the program id, not the application name, which is the title desktops
        // show: giving the program its title must not move the viewer's stored data.
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("麦朵网络电视"));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QCOMPARE(profile->persistentStoragePath(), data + QStringLiteral("/maiduo-tv-test/browser"));
        QCOMPARE(profile->cachePath(), cache + QStringLiteral("/maiduo-tv-test/browser"));
        QVERIFY(!data.isEmpty() && !cache.isEmpty() && data != cache);

        platform::WebBrowser second(nullptr);
        QCOMPARE(second.page()->profile(), profile);
        QPointer<QWebEngineProfile> watched(profile);
        delete first;
        QVERIFY(watched); // the second still uses it
    }

    // A folder that cannot be made or written is named, so the profile stays in memory.
    void unwritableFolders()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fine = dir.filePath(QStringLiteral("data/browser"));
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString underFile = dir.filePath(QStringLiteral("file/browser"));
        // read-only to root as well
        const QString readOnly = QStringLiteral("/proc/self/maiduo-browser");

        using platform::BrowserProfile;
        QCOMPARE(BrowserProfile::unwritableFolder({fine, dir.filePath(QStringLiteral("cache"))}), QString());
        QVERIFY(QFileInfo(fine).isDir()); // made on the way
        QVERIFY(QDir(fine).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(BrowserProfile::unwritableFolder({underFile, fine}), underFile);
        QCOMPARE(BrowserProfile::unwritableFolder({fine, readOnly}), readOnly);
        QVERIFY(BrowserProfile::notKeptMessage(underFile).contains(underFile));
    }

    void zoomSteps_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("next");
        QTest::newRow("in from 100 %") << 1.0 << 1 << 1.1;
        QTest::newRow("out from 100 %") << 1.0 << -1 << 0.9;
        QTest::newRow("in between levels") << 1.17 << 1 << 1.25;
        QTest::newRow("out between levels") << 1.17 << -1 << 1.1;
        QTest::newRow("a third, as stored") << 0.33333 << 1 << 0.5;
        QTest::newRow("at the top") << 5.0 << 1 << 5.0;
        QTest::newRow("at the bottom") << 0.25 << -1 << 0.25;
    }
    void zoomSteps()
    {
        QFETCH(double, factor);
        QFETCH(int, direction);
        QFETCH(double, next);
        QCOMPARE(platform::BrowserKeys::zoomStep(factor, direction), next);
    }

    void crashWaits_data()
    {
        QTest::addColumn<int>("crash");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("first: at once") << 1 << 0;
        QTest::newRow("second within the calm time") << 2 << 1000;
        QTest::newRow("third") << 3 << 2000;
        QTest::newRow("fourth: the crash page") << 4 << -1;
        QTest::newRow("later ones too") << 50 << -1;
        QTest::newRow("nonsense") << 0 << 0;
    }
    void crashWaits()
    {
        QFETCH(int, crash);
        QFETCH(int, delayMs);
        QCOMPARE(platform::RendererRecovery::reloadDelayMs(crash), delayMs);
    }

    // The address on the crash page is text, whatever the page's address held.
    void crashPageEscapes()
    {
        const QUrl url(QStringLiteral("http://tv.example/a?q=\"><script>alert(1)</script>&b=1"));
        const QString html = platform::RendererRecovery::crashPageHtml(url, QWebEnginePage::CrashedTerminationStatus);
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(html.contains(QStringLiteral("重新加载")));
    }

    void leavingSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mayLeave");
        QTest::addColumn<bool>("shownByEngine");
        QTest::newRow("web") << "http://www.example.com/" << true << true;
        QTest::newRow("secure web") << "https://www.example.com/x" << true << true;
        QTest::newRow("mail") << "mailto:tv@example.com" << true << false;
        QTest::newRow("file share") << "smb://host/share" << false << false;
        QTest::newRow("ssh files") << "sftp://host/x" << false << false;
        QTest::newRow("game store") << "steam://run/1" << false << false;
        QTest::newRow("phone") << "tel:+861234" << false << false;
        QTest::newRow("custom") << "x-maiduo-launch:whatever" << false << false;
        QTest::newRow("blank") << "about:blank" << false << true;
        QTest::newRow("data") << "data:text/html,hi" << false << true;
        QTest::newRow("the program's resources") << "qrc:/skins/x.png" << false << false;
    }
    void leavingSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, mayLeave);
        QFETCH(bool, shownByEngine);
        QCOMPARE(platform::DesktopLinks::mayLeave(QUrl(url)), mayLeave);
        QCOMPARE(platform::BrowserPage::shownByEngine(QUrl(url)), shownByEngine);
    }

    // Who a page's dialog says asks: the page itself, or a frame of another origin inside it,
    // by the host as the network knows it, so look-alike letters show as what they are.
    void askerLines_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("line");
        QTest::newRow("the page itself") << "http://tv.example"
                                         << "http://tv.example/tv?c=1"
                                         << "tv.example 显示：";
        QTest::newRow("an embedded frame") << "http://ads.example"
                                           << "http://tv.example/tv"
                                           << "此页面中嵌入的网页 ads.example 显示：";
        QTest::newRow("same host, other scheme") << "https://tv.example"
                                                 << "http://tv.example/tv"
                                                 << "此页面中嵌入的网页 tv.example 显示：";
        QTest::newRow("another port") << "http://tv.example:8080"
                                      << "http://tv.example/tv"
                                      << "此页面中嵌入的网页 tv.example:8080 显示：";
        QTest::newRow("the scheme's own port") << "https://tv.example:443"
                                               << "https://tv.example/"
                                               << "tv.example 显示：";
        QTest::newRow("look-alike letters") << "http://xn--80ak6aa92e.com"
                                            << "http://tv.example/"
                                            << "此页面中嵌入的网页 xn--80ak6aa92e.com 显示：";
        QTest::newRow("unicode host written out") << QString::fromUtf8("http://\u0430pple.com") << "http://tv.example/"
                                                  << "此页面中嵌入的网页 xn--pple-43d.com 显示：";
        QTest::newRow("no host (data:)") << ""
                                         << "http://tv.example/"
                                         << "此页面中的网页显示：";
    }
    void askerLines()
    {
        QFETCH(QString, origin);
        QFETCH(QString, page);
        QFETCH(QString, line);
        QCOMPARE(platform::BrowserPage::askerLine(QUrl(origin), QUrl(page)), line);
    }

    // What a page controls, on its way to the desktop or the log: nothing hidden, reordered or
    // spread over lines, and not without end.
    void pageText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "麦朵综合 直播"
                               << "麦朵综合 直播"
                               << "麦朵综合 直播";
        QTest::newRow("lines") << "a\nmaiduo.skin: x is damaged\r\tb"
                               << "a maiduo.skin: x is damaged b"
                               << "a\\nmaiduo.skin: x is damaged\\r\\tb";
        QTest::newRow("terminal escape") << "\x1b[31mred"
                                         << "[31mred"
                                         << "\\u{001b}[31mred";
        QTest::newRow("right-to-left override") << QString::fromUtf8("report\u202etxt.exe") << "report txt.exe"
                                                << "report\\u{202e}txt.exe";
        QTest::newRow("isolates and zero width") << QString::fromUtf8("a\u2066b\u200bc") << "a b c"
                                                 << "a\\u{2066}b\\u{200b}c";
    }
    void pageText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        QCOMPARE(platform::ScriptReports::cleanText(text, 300), shown);
        QCOMPARE(platform::ScriptReports::escapedLine(text, 300), logged);
    }

    void pageTextIsCapped()
    {
        const QString longTitle(100000, QLatin1Char('x'));
        const QString shown = platform::ScriptReports::cleanText(longTitle, 300);
        QCOMPARE(shown.size(), 300);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // never half a character: the cut falls before a pair, not inside it
        const QString pairs = QString(299, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F4FA\U0001F4FA");
        const QString cut = platform::ScriptReports::cleanText(pairs, 300);
        QVERIFY(!cut.at(cut.size() - 2).isHighSurrogate());
    }

    // The reports of the program's scripts carry this run's secret: a line a page writes with
    // the marker's known start is the page's own.
    void reportsNeedTheSecret()
    {
        const QString m = platform::PlaybackWatch::marker();
        QVERIFY(m.startsWith(QStringLiteral("\x01maiduo-playback-")));
        QVERIFY(m.size() > 30);
        QWebEnginePage page;
        platform::PlaybackWatch watch(&page);
        QVERIFY(!watch.report(QStringLiteral("\x01maiduo-playback top 1")));
        QVERIFY(!watch.report(QStringLiteral("\x01maiduo-playback-guess top 1")));
        QVERIFY(!watch.playing());
        QVERIFY(watch.report(m + QStringLiteral(" top 1")));
        QVERIFY(watch.playing());
    }

    void retryWaits_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("first") << 1 << 1000;
        QTest::newRow("second") << 2 << 2000;
        QTest::newRow("third") << 3 << 4000;
        QTest::newRow("fifth") << 5 << 16000;
        QTest::newRow("sixth: at the cap") << 6 << 30000;
        QTest::newRow("tenth") << 10 << 30000;
        QTest::newRow("after days of outage") << 100000 << 30000;
        QTest::newRow("nonsense") << 0 << 1000;
    }
    void retryWaits()
    {
        QFETCH(int, attempt);
        QFETCH(int, delayMs);
        QCOMPARE(platform::LoadRetry::delayMs(attempt), delayMs);
    }

    void retryWhat_data()
    {
        QTest::addColumn<Info::LoadStatus>("status");
        QTest::addColumn<Info::ErrorDomain>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("retried");
        QTest::newRow("loaded") << Info::LoadSucceededStatus << Info::NoErrorDomain << 0 << false;
        QTest::newRow("stopped") << Info::LoadStoppedStatus << Info::NoErrorDomain << 0 << false;
        QTest::newRow("connection refused") << Info::LoadFailedStatus << Info::ConnectionErrorDomain << -102 << true;
        QTest::newRow("empty response") << Info::LoadFailedStatus << Info::ConnectionErrorDomain << -324 << true;
        QTest::newRow("proxy down") << Info::LoadFailedStatus << Info::InternalErrorDomain << -130 << true;
        QTest::newRow("name not resolved") << Info::LoadFailedStatus << Info::DnsErrorDomain << -105 << true;
        QTest::newRow("replaced by another load") << Info::LoadFailedStatus << Info::InternalErrorDomain << -3 << false;
        QTest::newRow("bad gateway") << Info::LoadFailedStatus << Info::HttpStatusCodeDomain << 502 << true;
        QTest::newRow("unavailable") << Info::LoadFailedStatus << Info::HttpStatusCodeDomain << 503 << true;
        QTest::newRow("not found") << Info::LoadFailedStatus << Info::HttpStatusCodeDomain << 404 << false;
        QTest::newRow("forbidden") << Info::LoadFailedStatus << Info::HttpStatusCodeDomain << 403 << false;
        QTest::newRow("certificate") << Info::LoadFailedStatus << Info::CertificateErrorDomain << -202 << false;
    }
    void retryWhat()
    {
        QFETCH(Info::LoadStatus, status);
        QFETCH(Info::ErrorDomain, domain);
        QFETCH(int, code);
        QFETCH(bool, retried);
        QCOMPARE(platform::LoadRetry::worthRetrying(status, domain, code), retried);
    }

    // Each frame's reports count on their own: a video playing in one frame keeps the page
    // playing while another frame's stops; the page's own console messages are not reports.
    void playbackReports()
    {
        QWebEnginePage page;
        platform::PlaybackWatch watch(&page);
        QList<bool> changes;
        connect(&watch, &platform::PlaybackWatch::playingChanged, this, [&](bool playing) { changes.append(playing); });
        const QString m = platform::PlaybackWatch::marker();

        QVERIFY(!watch.report(QStringLiteral("the page's own message")));
        QVERIFY(!watch.report(QStringLiteral("maiduo-playback top 1"))); // no marker: the page's
        QVERIFY(watch.report(m + QStringLiteral(" top 1")));
        QVERIFY(watch.report(m + QStringLiteral(" frame 1")));
        QVERIFY(watch.report(m + QStringLiteral(" top 1"))); // said again while playing
        QVERIFY(watch.report(m + QStringLiteral(" top 0")));
        QVERIFY(watch.playing());
        QVERIFY(watch.report(m + QStringLiteral(" frame 0")));
        QVERIFY(!watch.playing());
        QVERIFY(watch.report(m + QStringLiteral(" garbled")));
        QVERIFY(watch.report(m + QStringLiteral(" stranger 0"))); // never said it played
        QCOMPARE(changes, (QList<bool>{true, false}));

        // a new document in the page ends whatever was said before
        QVERIFY(watch.report(m + QStringLiteral(" top 1")));
        emit page.loadStarted();
        QVERIFY(!watch.playing());
        QCOMPARE(changes, (QList<bool>{true, false, true, false}));
    }

    void pdfNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::newRow("title") << QStringLiteral("麦朵网络电视 直播") << QStringList()
                               << QStringLiteral("麦朵网络电视 直播.pdf");
        QTest::newRow("taken") << QStringLiteral("节目") << QStringList{QStringLiteral("节目.pdf")}
                               << QStringLiteral("节目 (1).pdf");
        QTest::newRow("taken twice") << QStringLiteral("节目")
                                     << QStringList{QStringLiteral("节目.pdf"), QStringLiteral("节目 (1).pdf")}
                                     << QStringLiteral("节目 (2).pdf");
        QTest::newRow("no title") << QString() << QStringList() << QStringLiteral("page.pdf");
        QTest::newRow("a path in the title")
            << QStringLiteral("../../etc/x") << QStringList() << QStringLiteral("page.._.._etc_x.pdf");
        QTest::newRow("spaces and lines") << QStringLiteral("  a \n b ") << QStringList() << QStringLiteral("a b.pdf");
    }
    void pdfNames()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QTemporaryDir dir;
        for (const QString& file : existing) {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(platform::BrowserPage::pdfPath(dir.path(), title), dir.filePath(name));
    }

    void downloadMessages()
    {
        QCOMPARE(platform::DownloadSaver::message(QStringLiteral("/home/a/下载/guide.txt"), true),
                 QStringLiteral("已下载到 /home/a/下载/guide.txt"));
        QCOMPARE(platform::DownloadSaver::message(QStringLiteral("/home/a/下载/guide.txt"), false),
                 QStringLiteral("下载失败：/home/a/下载/guide.txt"));
        QCOMPARE(platform::DownloadSaver::folder(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    }

private:
    UrlRecorder recorder_;
};

MAIDUO_APP_TEST_MAIN(tst_browser)
#include "tst_browser.moc"
