#pragma once

#include "WindowMessage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// What happens after a form's close handler ran.
enum CloseAction { caNone, caHide, caMinimize };

// Where a form goes when it is first shown.
enum class FormPosition { Designed, DesktopCenter };

// A top-level window built by its class from a form description. Its components live in a
// client-area widget that always fills contentsRect(): a skin that draws the frame itself sets
// the form's contents margins to the frame widths and the client area follows.
class Form : public QWidget {
    Q_OBJECT
public:
    // The owner destroys the form with itself; without one the creator owns it.
    explicit Form(Form* owner = nullptr);
    ~Form() override;

    QWidget* clientArea() const { return clientArea_; }
    // The form whose window this one belongs to (a dialog's), nullptr for a main window.
    Form* owner() const { return owner_; }
    // Whether the form is shown by showModal() now.
    bool inModalLoop() const { return modal_; }
    // Resizes the window so that its client area has this size.
    void setClientSize(int width, int height);
    // A dialog's border: the window keeps the size its client size gives it; neither the user
    // nor the window manager resizes or maximises it.
    void setFixedBorder(bool fixed);
    void setPosition(FormPosition position) { position_ = position; }

    // Events: create runs once after the form was built, close whenever it is asked to close.
    std::function<void(QObject* Sender)> OnCreate;
    std::function<void(QObject* Sender, CloseAction& Action)> OnClose;
    // Runs the create handler under the application's error handling.
    void doCreate();

    // Shows the form modally and returns its modal result (mrCancel when it was closed).
    int showModal();
    int modalResult() const { return modalResult_; }
    // A non-zero result ends the modal loop of a modal form.
    void setModalResult(int result);

    // Window messages: the handler for a message number, and the default handling it may pass
    // a message on to first.
    using MessageHandler = std::function<void(WindowMessage& message)>;
    void setMessageHandler(unsigned msg, MessageHandler handler);
    void defaultHandler(WindowMessage& message);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<Form> owner_;
    QWidget* clientArea_;
    FormPosition position_ = FormPosition::Designed;
    bool positioned_ = false;
    bool fixedBorder_ = false;
    bool modal_ = false;
    int modalResult_ = 0;
    std::map<unsigned, MessageHandler> messageHandlers_;
    std::vector<std::unique_ptr<Form>> owned_;
};

} // namespace platform
