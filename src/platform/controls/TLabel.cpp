#include "TLabel.h"

#include <QEvent>

namespace platform {

TLabel::TLabel(QWidget* parent, int left, int top) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAutoFillBackground(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    move(left, top);
}

void TLabel::setCaption(const QString& text)
{
    setText(text);
    adjustSize();
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustSize();
}

} // namespace platform
