#include "BrowserVisit.h"

#include "WebBrowser.h"

#include <QApplication>
#include <QBoxLayout>
#include <QWidget>

namespace platform {

namespace {

// A focused widget that is hidden hands the focus on "by Tab", and a page that gets the focus
// that way is given a Tab key press: the view moves without the focus, and gets it plainly.
void releaseFocus(QWidget* view)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == view || view->isAncestorOf(focused)))
        focused->clearFocus();
}

// On the home side while the view is away.
class HomeWatch : public QObject {
public:
    HomeWatch(QWidget* home, WebBrowser* browser) : QObject(home), home_(home), browser_(browser) {}
    ~HomeWatch() override
    {
        if (browser_ && browser_->widget()->parentWidget() != home_)
            delete browser_;
    }
    HomeWatch(const HomeWatch&) = delete;
    HomeWatch& operator=(const HomeWatch&) = delete;

private:
    QWidget* home_;
    QPointer<WebBrowser> browser_;
};

} // namespace

BrowserVisit::~BrowserVisit()
{
    delete homeWatch_;
}

bool BrowserVisit::away() const
{
    return browser_ && window_ && browser_->widget()->parentWidget() == window_;
}

void BrowserVisit::go(QWidget* window, QBoxLayout* layout)
{
    if (!browser_ || away())
        return;
    window_ = window;
    layout_ = layout;
    QWidget* view = browser_->widget();
    home_ = view->parentWidget();
    homeGeometry_ = view->geometry();
    if (home_)
        homeWatch_ = new HomeWatch(home_, browser_);
    releaseFocus(view);
    browser_->moveTo(window, window->rect());
    layout->addWidget(view);
    view->setFocus(Qt::OtherFocusReason);
}

void BrowserVisit::comeHome()
{
    if (!away())
        return;
    QWidget* view = browser_->widget();
    releaseFocus(view);
    if (layout_)
        layout_->removeWidget(view);
    if (!home_)
        return;
    browser_->moveTo(home_, homeGeometry_);
    delete homeWatch_;
    view->setFocus(Qt::OtherFocusReason);
}

} // namespace platform
