#pragma once

#include "ApplicationState.h"
#include "Form.h"

#include <QApplication>
#include <QIcon>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TerminationSignals;

// The application object: title, icon, the forms it owns, the message loop, terminate, and the
// default error handling that every handler runs under. The program's windows and modal loops
// are kept in its ApplicationState part.
class Application : public QApplication, public ApplicationState {
    Q_OBJECT
public:
    // Everything that has to be settled before the application object exists; programId names
    // the program to the desktop (window class, desktop file) and its folders, and stays
    // readable as QGuiApplication::desktopFileName(). Returns whether Qt is to run on X11.
    static bool initialize(const QString& programId);

    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    QString title() const { return title_; }
    // The title is also the name desktops show for the program (the tray item's title), taken
    // by Qt from the application name; what the program id named before stays so.
    void setTitle(const QString& title);
    QIcon icon() const { return icon_; }
    void setIcon(const QIcon& icon);

    // Creates a form owned by the application; the first one becomes the main form. The
    // reference is set before the form's create handler runs, as handlers may use it.
    template <class T> void createForm(T*& reference)
    {
        auto form = std::make_unique<T>(nullptr);
        reference = form.get();
        Form* created = form.get();
        forms_.push_back(std::move(form));
        if (!mainForm_)
            mainForm_ = created;
        created->doCreate();
    }
    Form* mainForm() const { return mainForm_; }
    QWidget* mainWindow() const override { return mainForm_; }

    // Shows the main form and runs the message loop until terminate; destroys the forms.
    int run();
    // Ends the program: once the messages already queued are handled, every open modal loop
    // ends with the cancel result and then the message loop. No form's close handler runs.
    void terminate() override;
    bool terminated() const override { return terminated_; }

    // Runs a handler; an exception it raises goes to the default error handling (see
    // platform::dispatch).
    static void dispatch(const std::function<void()>& handler);
    // The default error handling: the error box with the exception's message.
    void showException(const std::exception& error) override;

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    QString title_;
    QIcon icon_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    TerminationSignals* signals_ = nullptr;
    // last member: the forms go before anything else the application holds
    std::vector<std::unique_ptr<Form>> forms_;
};

} // namespace platform
