#pragma once

#include <QPixmap>
#include <QString>

namespace platform {

// A PNG image the program carries (its icon, the menu images), read by Qt's own PNG reader.
// Left to guess the format, Qt (6.4) would first load every image format plugin on the system (ten
// libraries on Debian, some 20 ms at start-up and their memory for the program's lifetime) to
// ask each one whether it reads PNG. A null pixmap when the file cannot be read as PNG.
QPixmap readPng(const QString& path);

} // namespace platform
