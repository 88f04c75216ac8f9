#include "ModalLoop.h"

#include "Application.h"
#include "Window.h"

#include <QEvent>

namespace platform {

ModalLoop::ModalLoop(QWidget* window) : window_(window) {}

ModalLoop::~ModalLoop()
{
    if (Application* app = Application::instance())
        app->popModalLoop(this);
}

int ModalLoop::exec()
{
    Application* app = Application::instance();
    if (!window_ || (app && app->terminated()))
        return mrCancel;

    if (app) {
        for (QWidget* w : app->programWindows()) {
            if (w != window_ && w->isVisible() && w->isEnabled()) {
                w->setEnabled(false);
                disabled_.emplace_back(w);
            }
        }
        app->addProgramWindow(window_);
        app->pushModalLoop(this);
        // Before the modal window shows, so that it stacks above a window leaving the band.
        refreshTopmostBands();
    }

    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] { end(result_ ? result_ : mrCancel); });
    result_ = mrNone;
    running_ = true;
    showWindow(window_);
    if (running_)
        loop_.exec();
    running_ = false;

    if (window_) {
        window_->removeEventFilter(this);
        if (window_->isVisible())
            window_->hide();
    }
    if (app) {
        app->popModalLoop(this);
        app->removeProgramWindow(window_);
        for (const auto& w : disabled_)
            if (w)
                w->setEnabled(true);
        refreshTopmostBands();
    }
    disabled_.clear();
    return result_;
}

void ModalLoop::end(int result)
{
    if (!running_)
        return;
    result_ = result;
    running_ = false;
    loop_.exit(0);
}

bool ModalLoop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Close)
            result_ = mrCancel;
        else if (event->type() == QEvent::Hide && !window_->isVisible())
            end(result_);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
