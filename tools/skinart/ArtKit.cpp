#include "ArtKit.h"

#include <QPainter>
#include <QPen>

#include <cstdio>

namespace art {

QPainterPath roundedPath(const QRectF& r, qreal top, qreal bottom)
{
    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    if (top > 0)
        path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    if (bottom > 0)
        path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    if (bottom > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + top);
    if (top > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color, qreal width)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    const qreal h = width / 2;
    switch (glyph) {
    case Glyph::Close:
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    case Glyph::Maximize:
        p.setPen(pen);
        p.drawRect(box.adjusted(h, h, -h, -h));
        // a heavier top edge, as on a window's own title bar
        p.fillRect(QRectF(box.left(), box.top(), box.width(), qMax<qreal>(width, box.height() / 5)), color);
        break;
    case Glyph::Restore: {
        const qreal d = qRound(box.width() * 0.3);
        const QRectF back(box.left() + d, box.top(), box.width() - d, box.height() - d);
        const QRectF front(box.left(), box.top() + d, box.width() - d, box.height() - d);
        p.setPen(pen);
        QPainterPath backPath;
        backPath.moveTo(back.left() + h, front.top());
        backPath.lineTo(back.left() + h, back.top() + h);
        backPath.lineTo(back.right() - h, back.top() + h);
        backPath.lineTo(back.right() - h, front.bottom() - d);
        backPath.lineTo(front.right(), front.bottom() - d);
        p.drawPath(backPath);
        p.drawRect(front.adjusted(h, h, -h, -h));
        p.fillRect(QRectF(front.left(), front.top(), front.width(), qMax<qreal>(width, front.height() / 5)), color);
        break;
    }
    case Glyph::Minimize:
        p.fillRect(QRectF(box.left(), box.bottom() - qMax<qreal>(width, 2), box.width(), qMax<qreal>(width, 2)), color);
        break;
    }
    p.restore();
}

QLinearGradient vertical(qreal y0, qreal y1, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QImage transparentImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage cutToKey(const QImage& drawing, QRgb key)
{
    const QImage src = drawing.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            to[x] = qAlpha(in[x]) >= 128 ? (in[x] | 0xFF000000u) : key;
    }
    return out;
}

QImage flattenOver(const QImage& drawing, const QImage& ground, QRgb key)
{
    const QImage src = drawing.convertToFormat(QImage::Format_ARGB32);
    const QImage under = ground.convertToFormat(QImage::Format_RGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = src.pixel(x, y);
            const int a = qAlpha(c);
            if (a < 24) {
                out.setPixel(x, y, key);
                continue;
            }
            const QRgb g = under.pixel(qMin(x, under.width() - 1), qMin(y, under.height() - 1));
            auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
            QRgb v = qRgb(mix(qRed(c), qRed(g)), mix(qGreen(c), qGreen(g)), mix(qBlue(c), qBlue(g)));
            if ((v & 0xFFFFFFu) == (key & 0xFFFFFFu))
                v ^= 1; // never the key by accident
            out.setPixel(x, y, v);
        }
    }
    return out;
}

QImage flattenOver(const QImage& drawing, const QColor& ground, QRgb key)
{
    QImage plain(1, 1, QImage::Format_RGB32);
    plain.fill(ground);
    return flattenOver(drawing, plain, key);
}

QImage strip(const QVector<QImage>& states)
{
    const QSize one = states.first().size();
    QImage out(one.width() * states.size(), one.height(), QImage::Format_RGB32);
    QPainter p(&out);
    for (int i = 0; i < states.size(); ++i)
        p.drawImage(i * one.width(), 0, states[i]);
    return out;
}

bool saveBmp(const QImage& image, const QString& path)
{
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "maiduo-skinart: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace art
