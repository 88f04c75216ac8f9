#include "DesktopLinks.h"

#include "Error.h"
#include "PlatformLog.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool DesktopLinks::mayLeave(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

bool DesktopLinks::checkLeaving(const QUrl& url)
{
    if (mayLeave(url))
        return true;
    // As in a browser without a handler for it: nothing happens for the viewer.
    qCWarning(lcBrowser) << "refused to hand" << url.scheme() << "address to the desktop:" << url.toString();
    return false;
}

void DesktopLinks::open(const QUrl& url)
{
    if (!QDesktopServices::openUrl(url))
        throw Error(QStringLiteral("Cannot open \"%1\" in the desktop's web browser").arg(url.toString()));
}

} // namespace platform
