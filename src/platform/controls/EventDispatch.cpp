#include "EventDispatch.h"

#include "ApplicationState.h"
#include "ErrorBox.h"

#include <QCoreApplication>

#include <exception>

namespace platform {

void dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        if (ApplicationState* app = ApplicationState::current())
            app->showException(error);
        else
            ErrorBox::show(QCoreApplication::applicationName(), QString::fromUtf8(error.what()));
    }
}

} // namespace platform
