#include "AboutPicture.h"

#include "JpegDecoder.h"

#include <QCoreApplication>

namespace {

const char kHolderName[] = "AboutPicture";

QImage decode()
{
    return platform::JpegDecoder::decodeFile(QStringLiteral(":/about/about.jpg"));
}

} // namespace

AboutPicture::AboutPicture(QObject* application) : QObject(application), picture_(decode())
{
    setObjectName(QLatin1String(kHolderName));
}

QImage AboutPicture::get()
{
    // Windows need an application object; without one there is nothing to hold it for.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return decode();
    auto* held = application->findChild<AboutPicture*>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly);
    if (!held)
        held = new AboutPicture(application);
    return held->picture_;
}
