#include "ImageList.h"

namespace platform {

ImageList::ImageList(QObject* owner, int width, int height) : QObject(owner), width_(width), height_(height) {}

int ImageList::add(const QPixmap& image)
{
    QPixmap fitted = image;
    if (!fitted.isNull() && fitted.size() != QSize(width_, height_))
        fitted = fitted.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    images_.push_back(fitted);
    return count() - 1;
}

QPixmap ImageList::image(int index) const
{
    return isValidIndex(index) ? images_[static_cast<std::size_t>(index)] : QPixmap();
}

QIcon ImageList::icon(int index) const
{
    return isValidIndex(index) ? QIcon(images_[static_cast<std::size_t>(index)]) : QIcon();
}

} // namespace platform
