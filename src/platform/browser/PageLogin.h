#pragma once

#include <QString>

class QAuthenticator;
class QUrl;

namespace platform {

class BrowserPage;

// A server's (or the proxy's) question for a user name and password, asked of the viewer in
// the program's own login dialog naming the host and the realm; 取消 gives the page its 401.
class PageLogin {
public:
    static void attach(BrowserPage* page);

    // What the dialog says: who asks (the host, or the proxy) and the realm, the server's own
    // words, quoted and cleaned. proxyHost empty: the server at url asks.
    struct Question {
        QString asker;
        QString text;
    };
    static Question question(const QUrl& url, const QString& realm, const QString& proxyHost = QString());

    // Asks and answers auth before returning: filled in on 登录, null (the request cancelled)
    // on 取消, and null at once while another login is up.
    static void ask(const Question& question, QAuthenticator* auth);
};

} // namespace platform
