#include "TButton.h"

#include "EventDispatch.h"

namespace platform {

TButton::TButton(QWidget* parent, const QRect& bounds, const QString& caption) : QPushButton(caption, parent)
{
    // Qt lets Enter click a focused button only when it is auto-default; outside a dialog that
    // never makes it the default of the window.
    setAutoDefault(true);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(bounds);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            dispatch([this] { OnClick(this); });
    });
}

} // namespace platform
