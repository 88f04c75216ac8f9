#include "MenuImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int kSize = 16;

QImage blankImage()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void begin(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

QImage checkMark()
{
    QImage image = blankImage();
    QPainter p(&image);
    begin(p);
    QPainterPath path;
    path.moveTo(3.0, 8.5);
    path.lineTo(6.5, 12.0);
    path.lineTo(13.0, 4.0);
    p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    return image;
}

QImage house()
{
    QImage image = blankImage();
    QPainter p(&image);
    begin(p);
    const QColor dark(0xB4, 0x4F, 0x00);
    // walls, then the door cut into them, then the roof over the top
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xA5, 0x2E));
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    p.setBrush(dark);
    p.drawRect(QRectF(7, 10, 2.5, 4.5));
    p.setPen(QPen(dark, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    QPainterPath roof;
    roof.moveTo(0.8, 8.6);
    roof.lineTo(8.0, 1.6);
    roof.lineTo(15.2, 8.6);
    roof.lineTo(13.4, 8.6);
    roof.lineTo(8.0, 3.6);
    roof.lineTo(2.6, 8.6);
    roof.closeSubpath();
    p.setPen(QPen(dark, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xF0, 0x6A, 0x00));
    p.drawPath(roof);
    return image;
}

// A glossy round button in the given colours, its symbol drawn by the caller in white.
void roundButton(QPainter& p, const QColor& light, const QColor& base, const QColor& rim)
{
    QRadialGradient g(QPointF(6.5, 5.0), 9.5);
    g.setColorAt(0.0, light);
    g.setColorAt(1.0, base);
    p.setPen(QPen(rim, 1.0));
    p.setBrush(g);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
}

QImage helpButton()
{
    QImage image = blankImage();
    QPainter p(&image);
    begin(p);
    roundButton(p, QColor(0x7F, 0xC0, 0xFF), QColor(0x14, 0x64, 0xD2), QColor(0x0B, 0x3F, 0x8F));
    // the question mark as strokes, so it stays crisp at this size whatever fonts exist
    QPainterPath hook;
    hook.moveTo(5.6, 6.0);
    hook.cubicTo(5.6, 3.4, 10.6, 3.4, 10.6, 6.0);
    hook.cubicTo(10.6, 7.8, 8.0, 7.8, 8.0, 9.8);
    p.setPen(QPen(Qt::white, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8.0, 12.3), 1.15, 1.15);
    return image;
}

QImage exitButton()
{
    QImage image = blankImage();
    QPainter p(&image);
    begin(p);
    roundButton(p, QColor(0xFF, 0x8A, 0x80), QColor(0xD3, 0x1F, 0x1F), QColor(0x8E, 0x0E, 0x0E));
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
    p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
    return image;
}

QImage hideBar()
{
    QImage image = blankImage();
    QPainter p(&image);
    p.fillRect(QRect(4, 10, 8, 2), Qt::black);
    return image;
}

} // namespace

QVector<QImage> MenuImages::render()
{
    return {blankImage(), checkMark(), house(), helpButton(), exitButton(), hideBar()};
}
