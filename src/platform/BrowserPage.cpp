#include "BrowserPage.h"

#include "ExternalLinkPage.h"

#include <QAction>
#include <QWebEngineProfile>

namespace platform {

BrowserPage::BrowserPage(QObject* parent) : QWebEnginePage(parent)
{
    // Its source would open in a new window, which here means the desktop's browser.
    action(QWebEnginePage::ViewSource)->setVisible(false);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    return new ExternalLinkPage(profile(), this);
}

} // namespace platform
