#include "TopmostBand.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef MAIDUO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace platform {

namespace {

#ifdef MAIDUO_HAVE_XCB
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    free(reply);
    return atom;
}

// Asks the window manager to add or remove _NET_WM_STATE_ABOVE on a mapped window.
bool requestAbove(QWidget* window, bool on)
{
    // Only the xcb platform talks to the window manager; others may offer an X11 interface too.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree)
        return true;
    const xcb_window_t root = tree->root;
    free(tree);

    static const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    static const xcb_atom_t above = internAtom(connection, "_NET_WM_STATE_ABOVE");
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
    message.data.data32[1] = above;
    message.data.data32[3] = 1; // from an ordinary application
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}
#else
bool requestAbove(QWidget*, bool)
{
    return false;
}
#endif

} // namespace

TopmostBand::TopmostBand(QWidget* window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("topmostBand"));
    window_->installEventFilter(this);
}

TopmostBand* TopmostBand::of(QWidget* window)
{
    if (TopmostBand* band = find(window))
        return band;
    return new TopmostBand(window);
}

TopmostBand* TopmostBand::find(const QWidget* window)
{
    return window->findChild<TopmostBand*>(QStringLiteral("topmostBand"), Qt::FindDirectChildrenOnly);
}

void TopmostBand::setRequested(bool on)
{
    const bool before = inBand();
    requested_ = on;
    if (inBand() != before)
        apply();
}

void TopmostBand::setHeld(bool held)
{
    const bool before = inBand();
    held_ = held;
    if (inBand() != before)
        apply();
}

void TopmostBand::apply()
{
    if (!window_->isVisible() || !window_->windowHandle())
        return; // asked for again when the window shows
    if (!requestAbove(window_, inBand()))
        window_->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, inBand());
}

bool TopmostBand::eventFilter(QObject* watched, QEvent* event)
{
    // After the map request has gone out: the manager sees the state change for a window it
    // manages.
    if (watched == window_ && event->type() == QEvent::Show && inBand())
        QTimer::singleShot(0, this, [this] {
            if (inBand())
                apply();
        });
    return QObject::eventFilter(watched, event);
}

} // namespace platform
