#pragma once

#include <QImage>
#include <QString>

// Renders the program's icon from its SVG picture at a square size.
class AppIcon {
public:
    // A null image when the SVG cannot be read (the SVG image plugin is missing).
    static QImage render(const QString& svgPath, int size);
};
