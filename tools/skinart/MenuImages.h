#pragma once

#include <QImage>
#include <QVector>

// The six 16 x 16 images of the tray menu, in image-list order: blank, check mark, house,
// help button, exit button, hide bar.
class MenuImages {
public:
    static QVector<QImage> render();
};
