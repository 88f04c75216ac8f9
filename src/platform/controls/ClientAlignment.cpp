#include "ClientAlignment.h"

#include <QEvent>
#include <QWidget>

namespace platform {

ClientAlignment::ClientAlignment(QWidget* aligned) : QObject(aligned), aligned_(aligned)
{
    if (QWidget* parent = aligned_->parentWidget()) {
        parent->installEventFilter(this);
        apply();
    }
}

bool ClientAlignment::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == aligned_->parentWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::ContentsRectChange))
        apply();
    return QObject::eventFilter(watched, event);
}

void ClientAlignment::apply()
{
    aligned_->setGeometry(aligned_->parentWidget()->contentsRect());
}

} // namespace platform
