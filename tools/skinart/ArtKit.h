#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QVector>

class QPainter;

// Drawing helpers shared by the skins.
namespace art {

enum class Glyph { Close, Maximize, Restore, Minimize };

// A rectangle with one radius for the top corners and another for the bottom ones.
QPainterPath roundedPath(const QRectF& r, qreal topRadius, qreal bottomRadius);
// The symbol of a caption button, centred in box, stroked with the given width.
void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color, qreal width);
QLinearGradient vertical(qreal y0, qreal y1, const QColor& top, const QColor& bottom);
QImage transparentImage(const QSize& size);

// Turns an antialiased drawing on transparent ground into an opaque bitmap whose outside is the
// colour key: a pixel at least half covered keeps its colour, any other becomes the key. The
// outline stays hard, so no blend of the key colour shows at the window's edge.
QImage cutToKey(const QImage& drawing, QRgb key);
// For images laid over a known ground (caption buttons over the title bar, push buttons over the
// window colour): partly covered pixels are blended with that ground, empty ones become the key.
QImage flattenOver(const QImage& drawing, const QImage& ground, QRgb key);
QImage flattenOver(const QImage& drawing, const QColor& ground, QRgb key);
// Images of equal size side by side.
QImage strip(const QVector<QImage>& states);
// Writes a 24-bit uncompressed BMP.
bool saveBmp(const QImage& image, const QString& path);

} // namespace art
