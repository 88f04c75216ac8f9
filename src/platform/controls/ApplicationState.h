#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>
#include <vector>

namespace platform {

class ModalLoop;

// What forms, windows and modal loops need of the application object: its main window, its
// ending, its error handling, and the registry of the program's windows and open modal loops.
// The application object is the one instance; the units it is built from reach it here, so
// that none of them depends on it.
class ApplicationState {
public:
    // The application object, or null while there is none.
    static ApplicationState* current();

    virtual QWidget* mainWindow() const = 0;
    // Ends the program (see Application::terminate).
    virtual void terminate() = 0;
    virtual bool terminated() const = 0;
    // The default error handling: the error box with the exception's message.
    virtual void showException(const std::exception& error) = 0;

    // The program's own top-level windows (forms and open modal windows), which a modal
    // window disables while it is up.
    std::vector<QWidget*> programWindows() const;
    void addProgramWindow(QWidget* window);
    void removeProgramWindow(QWidget* window);

    // Open modal loops, innermost last, each with the window it shows (null once that is gone).
    struct OpenModal {
        ModalLoop* loop;
        QPointer<QWidget> window;
    };
    const std::vector<OpenModal>& openModals() const { return modals_; }
    bool modalOpen() const { return !modals_.empty(); }
    ModalLoop* innermostModalLoop() const { return modals_.empty() ? nullptr : modals_.back().loop; }
    QWidget* innermostModalWindow() const { return modals_.empty() ? nullptr : modals_.back().window.data(); }
    void pushModalLoop(ModalLoop* loop, QWidget* window);
    void popModalLoop(ModalLoop* loop);

    ApplicationState(const ApplicationState&) = delete;
    ApplicationState& operator=(const ApplicationState&) = delete;

protected:
    ApplicationState();
    virtual ~ApplicationState();

private:
    std::vector<QPointer<QWidget>> windows_;
    std::vector<OpenModal> modals_;
};

} // namespace platform
