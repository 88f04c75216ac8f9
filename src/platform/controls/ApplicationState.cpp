#include "ApplicationState.h"

#include <algorithm>

namespace platform {

namespace {
ApplicationState* currentState = nullptr;
} // namespace

ApplicationState::ApplicationState()
{
    currentState = this;
}

ApplicationState::~ApplicationState()
{
    if (currentState == this)
        currentState = nullptr;
}

ApplicationState* ApplicationState::current()
{
    return currentState;
}

std::vector<QWidget*> ApplicationState::programWindows() const
{
    std::vector<QWidget*> result;
    for (const auto& window : windows_)
        if (window)
            result.push_back(window);
    return result;
}

void ApplicationState::addProgramWindow(QWidget* window)
{
    windows_.emplace_back(window);
}

void ApplicationState::removeProgramWindow(QWidget* window)
{
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [window](const QPointer<QWidget>& w) { return !w || w == window; }),
                   windows_.end());
}

QWidget* ApplicationState::innermostModalWindow() const
{
    return modalWindows_.empty() ? nullptr : modalWindows_.back().data();
}

void ApplicationState::pushModalLoop(ModalLoop* loop, QWidget* window)
{
    modalLoops_.push_back(loop);
    modalWindows_.emplace_back(window);
}

void ApplicationState::popModalLoop(ModalLoop* loop)
{
    for (size_t i = modalLoops_.size(); i-- > 0;) {
        if (modalLoops_[i] == loop) {
            modalLoops_.erase(modalLoops_.begin() + static_cast<std::ptrdiff_t>(i));
            modalWindows_.erase(modalWindows_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace platform
