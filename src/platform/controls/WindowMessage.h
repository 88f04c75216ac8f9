#pragma once

#include <QEvent>

#include <cstdint>

namespace platform {

// Message numbers the program's windows understand. The mouse codes are what a tray icon
// reports in a notification's second parameter.
constexpr unsigned WM_USER = 0x400;
constexpr unsigned WM_LBUTTONDOWN = 0x201;
constexpr unsigned WM_LBUTTONUP = 0x202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x203;
constexpr unsigned WM_RBUTTONDOWN = 0x204;
constexpr unsigned WM_RBUTTONUP = 0x205;
constexpr unsigned WM_MBUTTONUP = 0x208;

// A window message: a number, two parameters and a result, delivered to a form through
// Qt's event queue and handed to the handler the form registered for that number.
class WindowMessage : public QEvent {
public:
    WindowMessage(unsigned msg, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(eventType()), Msg(msg), WParam(wParam), LParam(lParam)
    {
    }

    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    unsigned Msg;
    std::intptr_t WParam;
    std::intptr_t LParam;
    std::intptr_t Result = 0;
};

} // namespace platform
