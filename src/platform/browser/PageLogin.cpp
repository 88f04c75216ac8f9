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

namespace platform {

namespace {

// A realm is the server's text: long enough for any real one, short enough that it cannot
// fill the dialog with instructions of its own.
constexpr int kMaxRealm = 200;

// One login at a time, across pages: a second dialog would be opened inside the first's loop.
bool asking = false;

// The engine reads a realm's bytes as Latin-1, and servers that write Chinese write it in UTF-8:
// a realm whose bytes are valid UTF-8 is read so (a Latin-1 one seldom is).
QString realmText(const QString& realm)
{
    const QByteArray bytes = realm.toLatin1();
    if (QString::fromLatin1(bytes) != realm)
        return realm;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return utf8.hasError() ? realm : decoded;
}

void answer(QWebEnginePage* page, const PageLogin::Question& question, QAuthenticator* auth)
{
    // The dialog would be hidden behind a full-screen page; JavaScript's dialogs do the same.
    page->triggerAction(QWebEnginePage::ExitFullScreen);
    PageLogin::ask(question, auth);
}

} // namespace

void PageLogin::attach(QWebEnginePage* page)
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
