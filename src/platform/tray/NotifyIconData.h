#pragma once

#include <QIcon>
#include <QString>

#include <cstdint>

class QWidget;

namespace platform {

// The record that describes a tray (notification-area) icon to notifyIcon().
struct NotifyIconData {
    // The record's form, which cbSize must carry.
    static constexpr std::uint32_t kSize = 88;

    std::uint32_t cbSize = 0;
    QWidget* hWnd = nullptr;            // the window that owns the icon and gets its messages
    std::uint32_t uID = 0;              // the icon's id among that window's icons
    std::uint32_t uFlags = 0;           // which of the fields below are valid (NIF_*)
    std::uint32_t uCallbackMessage = 0; // the message that carries the icon's mouse events
    QIcon hIcon;
    QString szTip; // the tooltip; empty shows none
};

constexpr std::uint32_t NIF_MESSAGE = 1;
constexpr std::uint32_t NIF_ICON = 2;
constexpr std::uint32_t NIF_TIP = 4;

} // namespace platform
