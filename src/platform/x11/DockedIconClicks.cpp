#include "X11Desktop.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace platform::x11 {

namespace {

class DockedIconFilter : public QObject {
public:
    DockedIconFilter(QWidget* docked, QObject* context, std::function<void(DockedIconClick)> report)
        : QObject(context), docked_(docked), report_(std::move(report))
    {
        docked->installEventFilter(this);
    }

    ~DockedIconFilter() override
    {
        if (docked_)
            docked_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != docked_)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return true;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                report_(DockedIconClick::LeftDouble);
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (docked_->rect().contains(mouse->position().toPoint())) {
                if (mouse->button() == Qt::LeftButton)
                    report_(DockedIconClick::Left);
                else if (mouse->button() == Qt::RightButton)
                    report_(DockedIconClick::Right);
                else if (mouse->button() == Qt::MiddleButton)
                    report_(DockedIconClick::Middle);
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QPointer<QWidget> docked_;
    std::function<void(DockedIconClick)> report_;
};

} // namespace

void watchDockedIconClicks(QWidget* docked, QObject* context, std::function<void(DockedIconClick)> report)
{
    new DockedIconFilter(docked, context, std::move(report));
}

} // namespace platform::x11
