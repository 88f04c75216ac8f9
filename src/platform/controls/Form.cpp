#include "Form.h"

#include "ApplicationState.h"
#include "ClientAlignment.h"
#include "EventDispatch.h"
#include "ModalLoop.h"
#include "ScreenPlacement.h"
#include "Window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace platform {

Form::Form(Form* owner) : QWidget(nullptr), owner_(owner), clientArea_(new QWidget(this))
{
    // Parentless on the Qt side even when owned: disabling the owner while a modal window is
    // up must not disable the windows it owns.
    if (owner)
        owner->owned_.emplace_back(this);
    clientArea_->setObjectName(QStringLiteral("clientArea"));
    new ClientAlignment(clientArea_);
    if (ApplicationState* app = ApplicationState::current())
        app->addProgramWindow(this);
}

Form::~Form()
{
    if (ApplicationState* app = ApplicationState::current())
        app->removeProgramWindow(this);
    // Owned forms go first; each one finds this list already empty when it unlists itself.
    auto owned = std::move(owned_);
    owned_.clear();
    owned.clear();
    if (owner_) {
        auto& list = owner_->owned_;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == this) {
                // Being destroyed by someone else already: the list only lets go of it.
                [[maybe_unused]] Form* const self = it->release();
                list.erase(it);
                break;
            }
        }
    }
}

void Form::setClientSize(int width, int height)
{
    const QMargins m = contentsMargins();
    const QSize size(width + m.left() + m.right(), height + m.top() + m.bottom());
    if (fixedBorder_)
        setFixedSize(size);
    else
        resize(size);
}

void Form::setFixedBorder(bool fixed)
{
    fixedBorder_ = fixed;
    if (fixed) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Form::doCreate()
{
    if (OnCreate)
        dispatch([this] { OnCreate(this); });
}

int Form::showModal()
{
    modalResult_ = mrNone;
    modal_ = true;
    setOwnedModal(this, owner_);
    ModalLoop loop(this);
    loop.exec();
    modal_ = false;
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void Form::setModalResult(int result)
{
    modalResult_ = result;
    if (modal_ && result != mrNone)
        hide();
}

void Form::setMessageHandler(unsigned msg, MessageHandler handler)
{
    messageHandlers_[msg] = std::move(handler);
}

void Form::defaultHandler(WindowMessage& message)
{
    message.Result = 0;
}

bool Form::event(QEvent* event)
{
    if (event->type() == WindowMessage::eventType()) {
        auto& message = static_cast<WindowMessage&>(*event);
        auto it = messageHandlers_.find(message.Msg);
        if (it != messageHandlers_.end()) {
            MessageHandler handler = it->second;
            dispatch([&] { handler(message); });
        } else {
            defaultHandler(message);
        }
        return true;
    }
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    // Every close path (caption button, Alt+F4, the taskbar's close, a skin's close button)
    // arrives here. The window itself never closes the Qt way: the action decides.
    event->ignore();
    CloseAction action = caHide;
    if (modal_)
        modalResult_ = mrCancel;
    if (OnClose)
        dispatch([&] { OnClose(this, action); });
    switch (action) {
    case caNone:
        if (modal_)
            modalResult_ = mrNone;
        break;
    case caHide:
        hide();
        break;
    case caMinimize:
        showMinimized();
        break;
    }
    ApplicationState* app = ApplicationState::current();
    if (action != caNone && app && app->mainWindow() == this)
        app->terminate();
}

void Form::showEvent(QShowEvent* event)
{
    // Before the window is mapped, and after anything that resized it for the first show
    // (a skin's frame): centre it by its outer size.
    if (!event->spontaneous() && !positioned_) {
        positioned_ = true;
        if (position_ == FormPosition::DesktopCenter) {
            QScreen* screen = QGuiApplication::primaryScreen();
            if (screen)
                moveAtFirstShow(this, desktopCentre(screen->virtualGeometry(), frameGeometry().size()));
        }
    }
    if (windowRole().isEmpty() && !objectName().isEmpty())
        setWindowRole(objectName());
    QWidget::showEvent(event);
}

} // namespace platform
