#include "TImage.h"

#include <QEvent>
#include <QPainter>

namespace platform {

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    if (parent)
        parent->installEventFilter(this);
}

void TImage::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TImage::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void TImage::setAlign(Align align)
{
    m_align = align;
    followParent();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_picture);
    } else {
        painter.drawImage(0, 0, m_picture);
    }
}

bool TImage::eventFilter(QObject* watched, QEvent* event)
{
    // The parent's contents margins change when a frame is drawn inside the window.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ContentsRectChange))
        followParent();
    return QWidget::eventFilter(watched, event);
}

void TImage::followParent()
{
    if (m_align != Align::Left || !parentWidget())
        return;
    const QRect client = parentWidget()->contentsRect();
    setGeometry(client.left(), client.top(), width(), client.height());
}

} // namespace platform
