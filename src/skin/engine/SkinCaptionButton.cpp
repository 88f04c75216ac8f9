#include "SkinCaptionButton.h"

#include <QEvent>
#include <QPainter>

namespace {
// What a screen reader says of the button: the command it gives, as the window menu words it.
QString commandName(SkinTheme::CaptionButtonKind kind)
{
    using Kind = SkinTheme::CaptionButtonKind;
    switch (kind) {
    case Kind::Close:
        return QStringLiteral("关闭");
    case Kind::Maximize:
        return QStringLiteral("最大化");
    case Kind::Restore:
        return QStringLiteral("还原");
    case Kind::Minimize:
        return QStringLiteral("最小化");
    }
    return {};
}
} // namespace

SkinCaptionButton::SkinCaptionButton(SkinTheme::CaptionButtonKind kind, QWidget* parent)
    : QAbstractButton(parent), kind_(kind)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(commandName(kind));
}

void SkinCaptionButton::setLook(SkinTheme::CaptionButtonKind kind, const SkinTheme::CaptionButton& look)
{
    kind_ = kind;
    look_ = look;
    if (accessibleName() != commandName(kind))
        setAccessibleName(commandName(kind));
    resize(look_.pictureSize());
    update();
}

SkinTheme::ButtonState SkinCaptionButton::state() const
{
    if (isDown())
        return SkinTheme::Pressed;
    if (underMouse() && isEnabled())
        return SkinTheme::Hover;
    return SkinTheme::Normal;
}

QSize SkinCaptionButton::sizeHint() const
{
    return look_.pictureSize();
}

void SkinCaptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, look_.states[static_cast<std::size_t>(state())]);
}

bool SkinCaptionButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}
