#include "Panel.h"

#include "SkinProperties.h"

#include <QPainter>

namespace platform {

Panel::Panel(QWidget* parent) : QWidget(parent)
{
    SkinProperties::setPanel(this);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setContentsMargins(bevelWidth(), bevelWidth(), bevelWidth(), bevelWidth());
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    if (r.width() < 2 || r.height() < 2)
        return;
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

} // namespace platform
