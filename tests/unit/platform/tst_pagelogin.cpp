// A server's login question: what the dialog says of the host and the realm (the server's own
// text, which must not pass for the program's), and what the engine is answered.
#include "AppTestMain.h"
#include "PageDialog.h"
#include "PageLogin.h"

#include <QAuthenticator>
#include <QUrl>

using platform::PageDialog;
using platform::PageLogin;

// Covers the wording made by PageLogin::question and the result of PageLogin::ask separately. The
// table test and the length test call question() alone and compare plain strings. The other tests
// install a PageDialog hook that plays the user: it runs inside ask(), fills in and closes the
// dialog, and the test then inspects the QAuthenticator it passed. The hook is static state shared
// by the whole process, so it is reset after every test.
class tst_pagelogin : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and data row, failed ones included. The hooks
    // capture locals of their test by reference, so one left installed would refer to variables
    // that are gone.
    void cleanup() { PageDialog::setHook({}); }

    void question_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("realm");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("asker");
        QTest::addColumn<QString>("text");
        // Expected only where a page's own host asks over http: the https rows lack this line, and
        // so does the proxy row although its URL is http.
        const QString plain = QStringLiteral("\n此连接未加密，用户名和密码会以明文发送。");
        QTest::newRow("host and realm") << QUrl("http://tv.example/x") << "Members" << QString()
                                        << "tv.example 要求登录"
                                        << "服务器提示：“Members”" + plain;
        QTest::newRow("port that is not the usual")
            << QUrl("https://tv.example:8443/") << "Members" << QString() << "tv.example:8443 要求登录"
            << "服务器提示：“Members”";
        // 443 is the default for https, so it is dropped from the asker, while 8443 above stays. A
        // null realm gives the general prompt instead of an empty pair of quotes.
        QTest::newRow("usual port left out")
            << QUrl("https://tv.example:443/") << QString() << QString() << "tv.example 要求登录"
            << "请输入用户名和密码。";
        QTest::newRow("idn host as ace") << QUrl("https://麦朵.example/") << "Members" << QString()
                                         << "xn--iqv074j.example 要求登录"
                                         << "服务器提示：“Members”";
        // A realm's UTF-8 bytes come as Latin-1 (Qt 6.8: Windows-1252) from the engine.
        QTest::newRow("utf-8 realm") << QUrl("https://tv.example/")
                                     << QString::fromLatin1(QStringLiteral("麦朵会员").toUtf8()) << QString()
                                     << "tv.example 要求登录"
                                     << "服务器提示：“麦朵会员”";
        // 麦朵 is E9 BA A6 E6 9C B5 in UTF-8. Windows-1252 reads 9C as U+0153, which Latin-1 cannot
        // hold, so turning the realm back into bytes as Latin-1 alone would lose that character.
        QTest::newRow("utf-8 realm read as windows-1252")
            << QUrl("https://tv.example/") << QString::fromUtf8("\u00e9\u00ba\u00a6\u00e6\u0153\u00b5") << QString()
            << "tv.example 要求登录"
            << "服务器提示：“麦朵”";
        // As a single byte é is E9, which is not valid UTF-8 on its own, so the realm has to stay
        // as it came.
        QTest::newRow("latin-1 realm") << QUrl("https://tv.example/") << QString::fromUtf8("Caf\xc3\xa9") << QString()
                                       << "tv.example 要求登录" << QString::fromUtf8("服务器提示：“Caf\xc3\xa9”");
        // Lines, bidirectional overrides and controls of the server cannot lay out the dialog or
        // turn the quotes around.
        QTest::newRow("realm cleaned") << QUrl("https://tv.example/")
                                       << QString::fromUtf8("a\nb\xe2\x80\xae\x01"
                                                            "c\xe2\x81\xa6 d")
                                       << QString() << "tv.example 要求登录"
                                       << "服务器提示：“a b c d”";
        // With a proxy given, the asker is the proxy and the URL's host is not named.
        QTest::newRow("proxy") << QUrl("http://tv.example/") << "Squid"
                               << "proxy.lan"
                               << "代理服务器 proxy.lan 要求登录"
                               << "服务器提示：“Squid”";
    }
    void question()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, realm);
        QFETCH(QString, proxy);
        QFETCH(QString, asker);
        QFETCH(QString, text);
        const PageLogin::Question q = PageLogin::question(url, realm, proxy);
        QCOMPARE(q.asker, asker);
        QCOMPARE(q.text, text);
    }

    void longRealmIsCapped()
    {
        // The limit of 220 covers the whole text, fixed words included. The ending shows that the
        // realm is cut inside its quotes, so the closing quote survives.
        const QString text = PageLogin::question(QUrl("https://tv.example/"), QString(5000, QLatin1Char('x'))).text;
        QVERIFY(text.size() < 220);
        QVERIFY(text.endsWith(QStringLiteral("…”")));
    }

    void answers_data()
    {
        QTest::addColumn<bool>("login");
        QTest::newRow("登录") << true;
        QTest::newRow("取消") << false;
    }
    void answers()
    {
        QFETCH(bool, login);
        QString asker;
        // Both rows type a name and a password, so the cancelled row also proves that typed values
        // are dropped on reject.
        PageDialog::setHook([&](PageDialog& d) {
            asker = d.asker();
            d.setValue(QStringLiteral("观众甲"));
            d.setPassword(QStringLiteral("口令"));
            login ? d.accept() : d.reject();
        });
        QAuthenticator auth;
        // Setting a realm already makes the authenticator non-null, so the cancelled row passes
        // only if ask() clears it.
        auth.setRealm(QStringLiteral("Members"));
        PageLogin::ask(PageLogin::question(QUrl("https://tv.example/"), auth.realm()), &auth);
        QCOMPARE(asker, QStringLiteral("tv.example 要求登录"));
        // Null is what makes the engine cancel: the page then shows the server's 401.
        QCOMPARE(auth.isNull(), !login);
        QCOMPARE(auth.user(), login ? QStringLiteral("观众甲") : QString());
        QCOMPARE(auth.password(), login ? QStringLiteral("口令") : QString());
    }

    void oneLoginAtATime()
    {
        // A second question while the first dialog is up is cancelled without a dialog.
        int dialogs = 0;
        bool secondNull = false;
        PageDialog::setHook([&](PageDialog& d) {
            // Counted before the nested ask(): if that one did open a dialog, the hook would run
            // again with 2, skip this branch and end, and the count checked below would be wrong.
            if (++dialogs == 1) {
                QAuthenticator second;
                second.setRealm(QStringLiteral("Other"));
                PageLogin::ask(PageLogin::question(QUrl("https://ads.example/"), second.realm()), &second);
                secondNull = second.isNull();
            }
            d.accept();
        });
        QAuthenticator first;
        first.setRealm(QStringLiteral("Members"));
        PageLogin::ask(PageLogin::question(QUrl("https://tv.example/"), first.realm()), &first);
        QCOMPARE(dialogs, 1);
        QVERIFY(secondNull);
        QVERIFY(!first.isNull());
        // and once it is answered, the next one is asked again
        PageLogin::ask(PageLogin::question(QUrl("https://tv.example/"), QString()), &first);
        QCOMPARE(dialogs, 2);
    }
};

MAIDUO_APP_TEST_MAIN(tst_pagelogin)
#include "tst_pagelogin.moc"
