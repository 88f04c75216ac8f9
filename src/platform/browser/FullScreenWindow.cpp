#include "FullScreenWindow.h"

#include "BrowserKeys.h"
#include "SkinProperties.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWindow>

namespace platform {

namespace {

void releaseFocus(QWidget* view)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == view || view->isAncestorOf(focused)))
        focused->clearFocus();
}

} // namespace

FullScreenWindow::FullScreenWindow(QWebEngineView* browser)
    : QWidget(nullptr), browser_(browser), view_(new QWebEngineView(this))
{
    setObjectName(QStringLiteral("fullScreen"));
    setWindowTitle(browser->window()->windowTitle() + QStringLiteral(" - 全屏"));
    SkinProperties::setDisabled(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    auto* leaveKey = new QAction(this);
    leaveKey->setShortcut(Qt::Key_Escape);
    connect(leaveKey, &QAction::triggered, this, &FullScreenWindow::leave);
    addAction(leaveKey);
    new BrowserKeys(view_);

    // The page leaves the main window's view without its focus, and comes here with focus
    // given plainly: a focused widget that is hidden hands the focus on "by Tab", and a
    // page that gets the focus that way is given a Tab key press.
    releaseFocus(browser_);
    view_->setPage(browser_->page());
    view_->setFocus(Qt::OtherFocusReason);
    // On the screen the page was watched on.
    winId();
    if (QWindow* home = browser->window()->windowHandle())
        windowHandle()->setScreen(home->screen());
    showFullScreen();
    activateWindow();
}

FullScreenWindow::~FullScreenWindow()
{
    // Home again, without a Tab for the page either way (see above).
    releaseFocus(view_);
    browser_->setPage(view_->page());
    browser_->setFocus(Qt::OtherFocusReason);
}

void FullScreenWindow::leave()
{
    view_->triggerPageAction(QWebEnginePage::ExitFullScreen);
}

void FullScreenWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager: the page leaves fullscreen, and its browser then deletes
    // this window.
    event->ignore();
    leave();
}

void FullScreenWindow::changeEvent(QEvent* event)
{
    // Minimised (a taskbar, a key of the window manager): a page left full screen in an
    // iconified window would play on where nobody can reach it.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        leave();
    QWidget::changeEvent(event);
}

} // namespace platform
