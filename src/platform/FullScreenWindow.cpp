#include "FullScreenWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace platform {

FullScreenWindow::FullScreenWindow(QWebEngineView* browser)
    : QWidget(nullptr), browser_(browser), view_(new QWebEngineView(this))
{
    setObjectName(QStringLiteral("fullScreen"));
    setProperty("skinExempt", true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    auto* leave = new QAction(this);
    leave->setShortcut(Qt::Key_Escape);
    connect(leave, &QAction::triggered, this,
            [this] { view_->triggerPageAction(QWebEnginePage::ExitFullScreen); });
    addAction(leave);

    view_->setPage(browser_->page());
    showFullScreen();
    activateWindow();
}

FullScreenWindow::~FullScreenWindow()
{
    browser_->setPage(view_->page());
}

} // namespace platform

namespace platform {

void FullScreenWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager: the page leaves fullscreen, and its browser then deletes
    // this window.
    event->ignore();
    view_->triggerPageAction(QWebEnginePage::ExitFullScreen);
}

} // namespace platform
