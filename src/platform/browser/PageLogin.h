#pragma once

class QWebEnginePage;

namespace platform {

// A server's (or the proxy's) question for a user name and password, asked of the viewer in
// the program's own login dialog naming the host and the realm; 取消 gives the page its 401.
class PageLogin {
public:
    static void attach(QWebEnginePage* page);
};

} // namespace platform
