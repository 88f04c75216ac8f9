#pragma once

#include "NotifyIconData.h"

namespace platform {

enum NotifyIconMessage : unsigned { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };

// Adds, changes or deletes the tray icon (hWnd, uID). Once added, the icon's mouse events
// arrive at hWnd as uCallbackMessage with the icon id in the first parameter and the mouse
// event (WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_MBUTTONUP) in the second.
// Returns false for a record without a window, of another form, or an icon that is not there.
bool notifyIcon(NotifyIconMessage message, const NotifyIconData& data);

} // namespace platform
