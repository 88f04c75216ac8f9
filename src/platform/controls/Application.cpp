#include "Application.h"

#include "EngineFlags.h"
#include "Error.h"
#include "ErrorBox.h"
#include "EventDispatch.h"
#include "FormAccessible.h"
#include "ModalLoop.h"
#include "ScaleFollowing.h"
#include "SkinnedWindow.h"
#include "TerminationSignals.h"
#include "X11Desktop.h"

#include <QTimer>
#include <QWindow>

namespace platform {

namespace {

// Sets the window system Qt is to use where the program has a preference; whether that (or
// the user's choice) is X11.
bool chooseWindowSystem()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty())
        return chosen.startsWith("xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // In a Wayland session that also offers an X server, run as an X11 program unless the user
    // chose a platform: a Wayland client can neither stay on top nor place its windows, and
    // XWayland gives both on every compositor that has it.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

// Whether the window system moves and sizes a window when the program asks during a press:
// every Wayland compositor (xdg-shell's move and resize), an X11 window manager that offers
// _NET_WM_MOVERESIZE.
bool windowSystemMovesWindows(QWidget*)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    return x11::wmSupports("_NET_WM_MOVERESIZE");
}

} // namespace

bool Application::initialize(const QString& programId)
{
    const bool onX11 = chooseWindowSystem();
    // Qt WebEngine shares OpenGL contexts with the widgets; this must precede QApplication.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The window class on X11 until setTitle() names the program for the desktop.
    QCoreApplication::setApplicationName(programId);
    QGuiApplication::setDesktopFileName(programId);
    // A TV page keeps playing and fetching while its window is hidden in the tray.
    EngineFlags::program().add("--disable-renderer-backgrounding");
    EngineFlags::program().add("--disable-background-timer-throttling");
    return onX11;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The main window hides on close; only terminate ends the program.
    setQuitOnLastWindowClosed(false);
    // The skinned window menu's move and size, by the keyboard as the window manager's own, or
    // by the window system's drag where it has no keyboard way.
    SkinnedWindow::setKeyboardMoveResize(&x11::startKeyboardMoveResize);
    SkinnedWindow::setMoveResizeOffered(&windowSystemMovesWindows);
    // Windows follow a change of the desktop's scale.
    new ScaleFollowing(this);
    // A screen reader tells the main window from a dialog, and reads the dialog's text.
    FormAccessible::install();
    signals_ = new TerminationSignals(this);
    connect(signals_, &TerminationSignals::received, this, &Application::terminate);
}

Application::~Application()
{
    // Forms (and the browser pages in them) go while the application object still exists.
    forms_.clear();
}

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::setIcon(const QIcon& icon)
{
    icon_ = icon;
    setWindowIcon(icon);
}

void Application::setTitle(const QString& title)
{
    title_ = title;
    if (title.isEmpty() || applicationName() == title)
        return;
    // Qt (6.4 and 6.8) names the tray item (its title and id) after the application name, read
    // whenever a desktop asks. The X window class is also taken from it, once, as the first native
    // window is made: make one now, while the name is still the program id. The folders are named
    // after desktopFileName(), which keeps the id.
    if (platformName() == QLatin1String("xcb")) {
        QWindow classProbe;
        classProbe.create();
    }
    setApplicationName(title);
}

int Application::run()
{
    if (mainForm_ && !terminated_)
        mainForm_->show();
    exec();
    forms_.clear();
    mainForm_ = nullptr;
    return 0;
}

void Application::terminate()
{
    terminated_ = true;
    // Queued, so it takes effect after the messages already queued, like a posted quit.
    QTimer::singleShot(0, this, [this] {
        const std::vector<OpenModal>& modals = openModals();
        for (auto it = modals.rbegin(); it != modals.rend(); ++it)
            it->loop->end(mrCancel);
        // exit(), not quit(): quit() would first ask every window to close.
        QCoreApplication::exit(0);
    });
}

void Application::dispatch(const std::function<void()>& handler)
{
    platform::dispatch(handler);
}

void Application::showException(const std::exception& error)
{
    ErrorBox::show(title_, QString::fromUtf8(error.what()));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Handlers run under dispatch(); this only keeps a stray exception from crossing the event
    // loop. The box is shown later, not in the middle of whatever event raised it.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        QTimer::singleShot(0, this, [message] { dispatch([&] { throw Error(message); }); });
        return false;
    }
}

bool Application::event(QEvent* event)
{
    // The session is ending (or someone asked the application to quit): end the loop without
    // asking the windows to close, as closing the main window only hides it.
    if (event->type() == QEvent::Quit) {
        event->accept();
        terminate();
        return true;
    }
    return QApplication::event(event);
}

} // namespace platform
