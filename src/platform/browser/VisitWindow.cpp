#include "VisitWindow.h"

#include "SkinProperties.h"
#include "WebBrowser.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace platform {

VisitWindow::VisitWindow(WebBrowser* browser, const QString& title, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), visit_(browser), layout_(new QVBoxLayout(this))
{
    QWidget* home = browser->widget()->window();
    setWindowTitle(title.arg(home->windowTitle()));
    SkinProperties::setDisabled(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    layout_->setContentsMargins(0, 0, 0, 0);
    winId();
    if (QWindow* homeWindow = home->windowHandle())
        windowHandle()->setScreen(homeWindow->screen());
}

void VisitWindow::takeBrowser()
{
    visit_.go(this, layout_);
}

void VisitWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager: the browser takes the page back and deletes this window.
    event->ignore();
    emit leaveAsked();
}

void VisitWindow::changeEvent(QEvent* event)
{
    // Minimised (a taskbar, a key of the window manager).
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        emit leaveAsked();
    QWidget::changeEvent(event);
}

} // namespace platform
