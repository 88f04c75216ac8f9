#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <vector>

namespace platform {

// A list of images of one size, drawn by index (menu items show theirs at the left).
class ImageList : public QObject {
    Q_OBJECT
public:
    ImageList(QObject* owner, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Adds an image (scaled to the list's size when it differs) and returns its index.
    int add(const QPixmap& image);
    int count() const { return static_cast<int>(images_.size()); }
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }
    QPixmap image(int index) const;
    // The image as an icon; an empty icon for an index outside the list.
    QIcon icon(int index) const;

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_;
};

} // namespace platform
