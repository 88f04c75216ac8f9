#include "WindowActivation.h"

#include "X11Desktop.h"

#include <QtGlobal>

namespace platform {

namespace {
constexpr qsizetype kLongestToken = 255;
const char kActivationToken[] = "XDG_ACTIVATION_TOKEN";
const char kStartupId[] = "DESKTOP_STARTUP_ID";
} // namespace

bool WindowActivation::isUsableToken(const QString& token)
{
    if (token.isEmpty() || token.size() > kLongestToken)
        return false;
    for (const QChar c : token)
        if (c.unicode() <= ' ' || c.unicode() > '~' || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return false;
    return true;
}

QString WindowActivation::launchToken()
{
    // Qt's xcb (6.4 and 6.8) takes DESKTOP_STARTUP_ID out of the environment as it connects; on
    // Wayland XDG_ACTIVATION_TOKEN stays there until a window is activated.
    QString token = qEnvironmentVariable(kActivationToken);
    if (token.isEmpty())
        token = QString::fromLatin1(x11::nextStartupId());
    if (token.isEmpty())
        token = qEnvironmentVariable(kStartupId);
    return isUsableToken(token) ? token : QString();
}

void WindowActivation::offer(const QString& token)
{
    if (!isUsableToken(token))
        return;
    if (x11::available())
        x11::setNextStartupId(token.toLatin1());
    else
        qputenv(kActivationToken, token.toLatin1());
}

WindowActivation::WindowActivation(QWidget* window)
{
    if (!x11::available())
        return;
    x11::refreshUserTime();
    startupId_ = x11::nextStartupId();
    if (!startupId_.isEmpty())
        x11::setStartupId(window, startupId_);
}

WindowActivation::~WindowActivation()
{
    // A window mapped just now had the toolkit end the launch after mapping it; a window that
    // was on screen already has it ended here.
    if (startupId_.isEmpty() || x11::nextStartupId() != startupId_)
        return;
    x11::setNextStartupId({});
    x11::endStartup(startupId_);
}

} // namespace platform
