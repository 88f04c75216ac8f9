// The embedded browser's navigate: loading here, opening in the desktop's browser, failures.
#include "AppTestMain.h"
#include "Error.h"
#include "WebBrowser.h"

#include <QDesktopServices>
#include <QWebEnginePage>
#include <QWebEngineSettings>

class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

class tst_browser : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("not an address, here") << "http://exa mple/" << QVariant() << "The address \"http://exa mple/\" is not valid";
        QTest::newRow("relative, here") << "tv" << QVariant() << "The address \"tv\" is not valid";
        QTest::newRow("not an address, new window") << "http://exa mple/" << QVariant(-1) << "The address \"http://exa mple/\" is not valid";
        // offscreen there is no desktop browser to hand the address to
        QTest::newRow("desktop cannot open it") << "http://bbs.maiduo.example" << QVariant(-1)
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

private:
    UrlRecorder recorder_;
};

MAIDUO_APP_TEST_MAIN(tst_browser)
#include "tst_browser.moc"
