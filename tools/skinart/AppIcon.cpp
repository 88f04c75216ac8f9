#include "AppIcon.h"

#include <QImageReader>

QImage AppIcon::render(const QString& svgPath, int size)
{
    QImageReader reader(svgPath, "svg");
    reader.setScaledSize(QSize(size, size));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}
