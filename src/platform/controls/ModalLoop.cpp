#include "ModalLoop.h"

#include "ApplicationState.h"
#include "Window.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace platform {

ModalLoop::ModalLoop(QWidget* window) : window_(window) {}

ModalLoop::~ModalLoop()
{
    if (ApplicationState* app = ApplicationState::current())
        app->popModalLoop(this);
}

int ModalLoop::exec()
{
    ApplicationState* app = ApplicationState::current();
    if (!window_ || (app && app->terminated()))
        return mrCancel;

    if (app) {
        for (QWidget* w : app->programWindows()) {
            if (w != window_ && w->isVisible() && w->isEnabled()) {
                w->setEnabled(false);
                w->installEventFilter(this);
                disabled_.emplace_back(w);
            }
        }
        app->addProgramWindow(window_);
        app->pushModalLoop(this, window_);
        // Before the modal window shows, so that it stacks above a window leaving the band.
        refreshTopmostBands();
    }

    // Every modal window of the program (message boxes too) is owned by the main window at the
    // window-system level: no taskbar entry of its own, floated by tiling window managers.
    if (app && app->mainWindow() != window_) {
        setOwnedModal(window_, app->mainWindow());
        // Only a main window in sight follows: one hidden before stays a window of its own,
        // usable over this one once shown.
        if (app->mainWindow() && app->mainWindow()->isVisible() && window_->property(kFollowsMainWindow).toBool()) {
            owner_ = app->mainWindow();
            owner_->installEventFilter(this);
        }
    }
    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] { end(result_ ? result_ : mrCancel); });
    result_ = mrNone;
    running_ = true;
    showWindow(window_);
    if (running_)
        loop_.exec();
    running_ = false;

    if (owner_)
        owner_->removeEventFilter(this);
    for (const auto& w : minimisedWith_)
        if (w)
            w->removeEventFilter(this);
    minimisedWith_.clear();
    if (window_) {
        window_->removeEventFilter(this);
        if (window_->isVisible())
            window_->hide();
    }
    if (app) {
        app->popModalLoop(this);
        app->removeProgramWindow(window_);
        for (const auto& w : disabled_)
            if (w) {
                w->removeEventFilter(this);
                w->setEnabled(true);
            }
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
    // A click on a disabled window makes the window manager (openbox 3.6) activate and raise it
    // over the modal one, which would vanish behind a window that takes no input: bring the modal
    // window of the innermost loop back to the front instead.
    if (event->type() == QEvent::WindowActivate && watched != window_ && running_) {
        ApplicationState* app = ApplicationState::current();
        if (!app || !app->modalOpen() || app->innermostModalLoop() == this)
            QTimer::singleShot(0, this, [this] {
                if (running_ && window_)
                    setForegroundWindow(window_);
            });
        return QObject::eventFilter(watched, event);
    }
    if (watched == owner_ && running_ && window_) {
        if (event->type() == QEvent::Hide && !owner_->isVisible() && window_->isVisible()) {
            withOwner_ = true;
            withdrawWindow(window_);
        } else if (event->type() == QEvent::Show && withOwner_) {
            withOwner_ = false;
            // After the owner is mapped, so that it stacks above it; the innermost of nested
            // modal windows ends on top.
            QTimer::singleShot(0, this, [this] {
                if (!running_ || !window_)
                    return;
                showWindow(window_);
                ApplicationState* app = ApplicationState::current();
                if (app && app->modalOpen() && app->innermostModalLoop() != this)
                    if (QWidget* innermost = app->innermostModalWindow())
                        setForegroundWindow(innermost);
            });
        }
    }
    if (running_ && !minimisedWith_.empty()
        && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show)) {
        const auto minimised = std::find_if(minimisedWith_.begin(), minimisedWith_.end(),
                                            [watched](const QPointer<QWidget>& w) { return w.data() == watched; });
        if (minimised != minimisedWith_.end() && (*minimised)->isVisible() && !(*minimised)->isMinimized())
            QTimer::singleShot(0, this, &ModalLoop::restoreProgram);
    }
    if (watched == window_) {
        if (event->type() == QEvent::Close)
            result_ = mrCancel;
        else if (event->type() == QEvent::Hide && !window_->isVisible() && !withOwner_ && !aside_)
            end(result_);
        else if (event->type() == QEvent::WindowStateChange && window_->isVisible() && window_->isMinimized())
            minimiseProgram();
    }
    return QObject::eventFilter(watched, event);
}

// Called as the modal window's state changes, not a turn later: the window manager then has every
// request before it acts on the first (openbox 3.6 minimises owned windows with their owner), and a
// restore that follows, a taskbar click, comes after them all. A turn later, a busy program
// minimised again a window the viewer had just restored. The modal windows step aside a turn
// later: showMinimized() shows its window once the state has changed.
void ModalLoop::minimiseProgram()
{
    ApplicationState* app = ApplicationState::current();
    if (!running_ || !window_ || !window_->isVisible() || !window_->isMinimized() || !minimisedWith_.empty() || !app
        || app->innermostModalLoop() != this)
        return;
    const std::vector<ApplicationState::OpenModal> modals = app->openModals();
    const auto isModal = [&modals](const QWidget* w) {
        return std::any_of(modals.begin(), modals.end(), [w](const auto& open) { return open.window == w; });
    };
    for (QWidget* w : app->programWindows()) {
        // The main window is watched even when hidden: shown from the tray, it brings them back.
        if (isModal(w) || !(w->isVisible() || w == app->mainWindow()))
            continue;
        if (w->isVisible() && !w->isMinimized())
            w->showMinimized();
        w->installEventFilter(this);
        minimisedWith_.emplace_back(w);
    }
    // Withdrawn rather than left minimised: nothing of the desktop could bring one back, and a
    // window manager that restores owned windows with their owner (openbox 3.6) would race the
    // program's own restoring below. Not when the program was restored meanwhile.
    QTimer::singleShot(0, this, [this] {
        ApplicationState* app = ApplicationState::current();
        if (!running_ || minimisedWith_.empty() || !app)
            return;
        for (const auto& open : app->openModals())
            open.loop->stepAside();
    });
}

void ModalLoop::restoreProgram()
{
    ApplicationState* app = ApplicationState::current();
    if (!running_ || minimisedWith_.empty() || !app)
        return;
    const std::vector<QPointer<QWidget>> windows = std::move(minimisedWith_);
    minimisedWith_.clear();
    for (const auto& w : windows) {
        if (!w)
            continue;
        const bool watchedAnyway = w.data() == owner_.data()
                                   || std::any_of(disabled_.begin(), disabled_.end(),
                                                  [&w](const QPointer<QWidget>& d) { return d.data() == w.data(); });
        if (!watchedAnyway)
            w->removeEventFilter(this);
        if (w->isVisible() && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
    // Outermost first, so that the innermost ends on top and active.
    const std::vector<ApplicationState::OpenModal> modals = app->openModals();
    for (const auto& open : modals)
        open.loop->stepBack();
}

void ModalLoop::stepAside()
{
    if (!running_ || !window_ || !window_->isVisible())
        return;
    aside_ = true;
    withdrawWindow(window_);
}

void ModalLoop::stepBack()
{
    if (!aside_)
        return;
    aside_ = false;
    if (running_ && window_)
        showWindow(window_);
}

} // namespace platform
