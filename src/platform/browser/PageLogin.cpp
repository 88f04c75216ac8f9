#include "PageLogin.h"

#include "BrowserPage.h"
#include "PageDialog.h"
#include "PlatformLog.h"
#include "ScriptReports.h"

#include <QAuthenticator>
#include <QScopedValueRollback>
#include <QStringDecoder>
#include <QUrl>
#include <QWebEnginePage>

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

// A realm is the server's text: long enough for any real one, short enough that it cannot
// fill the dialog with instructions of its own.
constexpr int kMaxRealm = 200;

// One login at a time, across pages: a second dialog would be opened inside the first's loop.
bool asking = false;

// The engine reads a realm's bytes as Latin-1 (Qt 6.4; 6.8 as Windows-1252), and servers that
// write Chinese write it in UTF-8: a realm whose bytes are valid UTF-8 is read so (a Latin-1
// one seldom is).
QString realmText(const QString& realm)
{
    // Windows-1252's letters in 0x80-0x9f, back to their bytes (Latin-1 has controls there).
    static const char16_t high[32] = {0x20ac, 0x81,   0x201a, 0x192,  0x201e, 0x2026, 0x2020, 0x2021,
                                      0x2c6,  0x2030, 0x160,  0x2039, 0x152,  0x8d,   0x17d,  0x8f,
                                      0x90,   0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                      0x2dc,  0x2122, 0x161,  0x203a, 0x153,  0x9d,   0x17e,  0x178};
    QByteArray bytes;
    bytes.reserve(realm.size());
    for (const QChar c : realm) {
        if (c.unicode() < 0x100) {
            bytes += char(c.unicode());
            continue;
        }
        const auto* found = std::find(std::begin(high), std::end(high), c.unicode());
        if (found == std::end(high))
            return realm; // text of its own, not bytes read wrongly
        bytes += char(0x80 + (found - std::begin(high)));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return utf8.hasError() ? realm : decoded;
}

void answer(BrowserPage* page, const PageLogin::Question& question, QAuthenticator* auth)
{
    // The dialog would be hidden behind a full-screen page; JavaScript's dialogs do the same.
    page->leaveFullScreen();
    PageLogin::ask(question, auth);
}

} // namespace

void PageLogin::attach(BrowserPage* page)
{
    // The engine reads the authenticator when the signal returns: the answer is given inside
    // the handler, so the connection must be direct.
    QObject::connect(
        page, &QWebEnginePage::authenticationRequired, page,
        [page](const QUrl& url, QAuthenticator* auth) { answer(page, question(url, auth->realm()), auth); },
        Qt::DirectConnection);
    QObject::connect(
        page, &QWebEnginePage::proxyAuthenticationRequired, page,
        [page](const QUrl& url, QAuthenticator* auth, const QString& proxyHost) {
            answer(page, question(url, auth->realm(), proxyHost), auth);
        },
        Qt::DirectConnection);
}

PageLogin::Question PageLogin::question(const QUrl& url, const QString& realm, const QString& proxyHost)
{
    Question q;
    if (!proxyHost.isEmpty()) {
        q.asker = QStringLiteral("代理服务器 %1 要求登录").arg(ScriptReports::cleanText(proxyHost, kMaxRealm));
    } else {
        const QString host = BrowserPage::shownOrigin(url);
        q.asker = host.isEmpty() ? QStringLiteral("此页面中的网站要求登录") : QStringLiteral("%1 要求登录").arg(host);
    }
    QStringList lines;
    const QString shownRealm = ScriptReports::cleanText(realmText(realm), kMaxRealm);
    if (!shownRealm.isEmpty())
        lines << QStringLiteral("服务器提示：“%1”").arg(shownRealm);
    if (proxyHost.isEmpty() && url.scheme() != QLatin1String("https"))
        lines << QStringLiteral("此连接未加密，用户名和密码会以明文发送。");
    if (lines.isEmpty())
        lines << QStringLiteral("请输入用户名和密码。");
    q.text = lines.join(QLatin1Char('\n'));
    return q;
}

void PageLogin::ask(const Question& question, QAuthenticator* auth)
{
    // Null: the engine cancels the request, and the page gets the server's 401.
    if (asking) {
        qCDebug(lcBrowser) << "login refused: another one is up";
        *auth = QAuthenticator();
        return;
    }
    const QString said = question.asker + QLatin1String(" | ") + question.text;
    qCDebug(lcBrowser).noquote() << "login asked:" << ScriptReports::escapedLine(said, 600);
    const QScopedValueRollback<bool> up(asking, true);
    QString user;
    QString password;
    if (!PageDialog::login(question.asker, question.text, &user, &password)) {
        *auth = QAuthenticator();
        return;
    }
    auth->setUser(user);
    auth->setPassword(password);
}

} // namespace platform
