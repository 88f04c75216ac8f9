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

void ApplicationState::pushModalLoop(ModalLoop* loop, QWidget* window)
{
    modals_.push_back({loop, window});
}

void ApplicationState::popModalLoop(ModalLoop* loop)
{
    modals_.erase(std::remove_if(modals_.begin(), modals_.end(), [loop](const OpenModal& m) { return m.loop == loop; }),
                  modals_.end());
}

} // namespace platform
