// A build without xcb's library: the program runs, with nothing asked of X11 directly.
#include "X11Desktop.h"

namespace platform::x11 {

bool available()
{
    return false;
}

std::optional<QList<QByteArray>> serverExtensions(const QByteArray&)
{
    return std::nullopt;
}

void flush() {}

bool wmRunning()
{
    return false;
}

bool wmSupports(const char*)
{
    return false;
}

bool requestState(QWidget*, const char*, bool)
{
    return false;
}

bool addStateBeforeMap(QWidget*, const char*)
{
    return false;
}

bool clearIconicBeforeMap(QWidget*)
{
    return false;
}

bool startKeyboardMoveResize(QWidget*, bool)
{
    return false;
}

bool refreshUserTime()
{
    return false;
}

QByteArray nextStartupId()
{
    return {};
}

void setNextStartupId(const QByteArray&) {}

bool setStartupId(QWidget*, const QByteArray&)
{
    return false;
}

bool endStartup(const QByteArray&)
{
    return false;
}

bool fitToScale(QWidget*)
{
    return false;
}

bool systemTrayPresent()
{
    return false;
}

QList<QWidget*> dockedTrayIconWidgets()
{
    return {};
}

bool focusIsElsewhere()
{
    return false;
}

void onSystemTrayAnnounced(QObject*, std::function<void()>) {}

bool onSystemTrayWindowChanged(QObject*, std::function<void()>)
{
    return false;
}

} // namespace platform::x11
