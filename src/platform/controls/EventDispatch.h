#pragma once

#include <functional>

namespace platform {

// Runs an event handler; an exception it raises goes to the application's default error
// handling (the error box), or, before there is an application object, straight to the box.
void dispatch(const std::function<void()>& handler);

} // namespace platform
