#pragma once

#include <QWebEnginePage>

namespace platform {

// The embedded browser's page: a page that asks for a new window (target=_blank, window.open)
// gets one that hands its address to the desktop's browser instead of showing it.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit BrowserPage(QObject* parent);

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
};

} // namespace platform
