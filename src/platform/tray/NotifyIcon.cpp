#include "NotifyIcon.h"

#include "TrayIcon.h"

#include <QWidget>

namespace platform {

namespace {

TrayIcon* findIcon(const NotifyIconData& data)
{
    for (TrayIcon* icon : data.hWnd->findChildren<TrayIcon*>(QString(), Qt::FindDirectChildrenOnly))
        if (icon->id() == data.uID)
            return icon;
    return nullptr;
}

} // namespace

bool notifyIcon(NotifyIconMessage message, const NotifyIconData& data)
{
    if (!data.hWnd || data.cbSize != NotifyIconData::kSize)
        return false;
    TrayIcon* icon = findIcon(data);
    switch (message) {
    case NIM_ADD:
        if (icon)
            return false;
        icon = new TrayIcon(data.hWnd, data.uID);
        icon->update(data);
        icon->show();
        return true;
    case NIM_MODIFY:
        if (!icon)
            return false;
        icon->update(data);
        return true;
    case NIM_DELETE:
        if (!icon)
            return false;
        icon->remove();
        return true;
    }
    return false;
}

} // namespace platform
