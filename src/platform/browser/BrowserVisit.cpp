#include "BrowserVisit.h"

#include "WebBrowser.h"

#include <QApplication>
#include <QBoxLayout>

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
        if (browser_ && browser_->parentWidget() != home_)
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
    return browser_ && window_ && browser_->parentWidget() == window_;
}

void BrowserVisit::go(QWidget* window, QBoxLayout* layout)
{
    if (!browser_ || away())
        return;
    window_ = window;
    layout_ = layout;
    home_ = browser_->parentWidget();
    homeGeometry_ = browser_->geometry();
    if (home_)
        homeWatch_ = new HomeWatch(home_, browser_);
    releaseFocus(browser_);
    browser_->moveTo(window, window->rect());
    layout->addWidget(browser_);
    browser_->setFocus(Qt::OtherFocusReason);
}

void BrowserVisit::comeHome()
{
    if (!away())
        return;
    releaseFocus(browser_);
    if (layout_)
        layout_->removeWidget(browser_);
    if (!home_)
        return;
    browser_->moveTo(home_, homeGeometry_);
    delete homeWatch_;
    browser_->setFocus(Qt::OtherFocusReason);
}

} // namespace platform
