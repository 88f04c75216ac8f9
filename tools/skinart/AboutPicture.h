#pragma once

#include <QImage>

// The about window's picture: a television under broadcast waves, its screen showing a wheat
// field at sunset, and the program's name. 166 x 312 pixels, opaque.
class AboutPicture {
public:
    static QImage render();
};
