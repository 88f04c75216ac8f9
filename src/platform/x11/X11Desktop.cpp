#include "X11Desktop.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QWidget>

#include <QWindow>
#include <QtGui/private/qtx11extras_p.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform::x11 {

namespace {

// Passes on a signal that no public header declares (it is looked up by name): connected
// signal to signal by its meta-method, and from here to a function like any other signal.
class SignalRelay : public QObject {
    Q_OBJECT
public:
    explicit SignalRelay(QObject* context) : QObject(context) {}

Q_SIGNALS:
    void relayed();
};

struct FreeReply {
    void operator()(void* reply) const { free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection()
{
    // Only the xcb platform talks to the window manager; others may offer an X11 interface too.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A new tray announces itself with a MANAGER message to the root window's structure listeners.
class TrayAnnouncements : public QAbstractNativeEventFilter {
public:
    TrayAnnouncements(xcb_atom_t manager, xcb_atom_t selection) : manager_(manager), selection_(selection) {}

    void add(QObject* context, std::function<void()> callback) { listeners_.push_back({context, std::move(callback)}); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != manager_ || client->format != 32 || client->data.data32[1] != selection_)
            return false;
        for (const auto& [context, callback] : listeners_)
            if (context)
                QMetaObject::invokeMethod(context.data(), callback, Qt::QueuedConnection);
        return false;
    }

private:
    xcb_atom_t manager_;
    xcb_atom_t selection_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners_;
};

} // namespace

bool available()
{
    return connection() != nullptr;
}

std::optional<QList<QByteArray>> serverExtensions(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return std::nullopt;
    }
    QList<QByteArray> names;
    Reply<xcb_list_extensions_reply_t> reply(xcb_list_extensions_reply(c, xcb_list_extensions(c), nullptr));
    if (reply)
        for (auto it = xcb_list_extensions_names_iterator(reply.get()); it.rem; xcb_str_next(&it))
            names.append(QByteArray(xcb_str_name(it.data), xcb_str_name_length(it.data)));
    xcb_disconnect(c);
    if (!reply)
        return std::nullopt;
    return names;
}

void flush()
{
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

bool wmRunning()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    auto checkWindowOf = [&](xcb_window_t window) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return xcb_window_t(XCB_WINDOW_NONE);
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t window = checkWindowOf(rootOf(c));
    return window != XCB_WINDOW_NONE && checkWindowOf(window) == window;
}

bool wmSupports(const char* stateAtom)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_atom_t supported = internAtom(c, "_NET_SUPPORTED");
    const xcb_atom_t wanted = internAtom(c, stateAtom);
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, rootOf(c), supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted)
            return true;
    return false;
}

bool requestState(QWidget* window, const char* stateAtom, bool on)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = internAtom(c, "_NET_WM_STATE");
    message.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
    message.data.data32[1] = internAtom(c, stateAtom);
    message.data.data32[3] = 1; // from an ordinary application
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

bool startKeyboardMoveResize(QWidget* window, bool size)
{
    xcb_connection_t* c = connection();
    if (!c || !window->isVisible() || !wmSupports("_NET_WM_MOVERESIZE"))
        return false;
    // The window manager takes the pointer and the keyboard: a grab left from our menu would
    // keep them from it.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    const QPoint at = QCursor::pos();
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = internAtom(c, "_NET_WM_MOVERESIZE");
    message.data.data32[0] = static_cast<uint32_t>(at.x());
    message.data.data32[1] = static_cast<uint32_t>(at.y());
    message.data.data32[2] = size ? 9 : 10; // _NET_WM_MOVERESIZE_SIZE_KEYBOARD / _MOVE_KEYBOARD
    message.data.data32[3] = 0;             // no button: the keyboard's
    message.data.data32[4] = 1;             // from an ordinary application
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

bool addStateBeforeMap(QWidget* window, const char* stateAtom)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t wanted = internAtom(c, stateAtom);
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == wanted)
                return true;
    }
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &wanted);
    xcb_flush(c);
    return true;
}

bool clearIconicBeforeMap(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    if (!id)
        return true; // made at its first showing, as a normal window
    // WM_HINTS: flags, input, initial_state, then pixmaps, position and group, all CARD32.
    constexpr uint32_t kStateHint = 1U << 1;
    constexpr uint32_t kNormalState = 1;
    constexpr uint32_t kIconicState = 3;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 3 * 4)
        return true;
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    std::vector<uint32_t> hints(static_cast<const uint32_t*>(xcb_get_property_value(reply.get())),
                                static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) + count);
    if (!(hints[0] & kStateHint) || hints[2] != kIconicState)
        return true;
    hints[2] = kNormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<uint32_t>(hints.size()), hints.data());
    xcb_flush(c);
    return true;
}

bool refreshUserTime()
{
    if (!connection())
        return false;
    // A round trip: a property changed on the root window comes back with the server's time.
    const quint32 now = QX11Info::getTimestamp();
    if (now == XCB_CURRENT_TIME)
        return false;
    QX11Info::setAppTime(now);
    QX11Info::setAppUserTime(now);
    return true;
}

QByteArray nextStartupId()
{
    return connection() ? QX11Info::nextStartupId() : QByteArray();
}

void setNextStartupId(const QByteArray& id)
{
    if (connection())
        QX11Info::setNextStartupId(id);
}

bool setStartupId(QWidget* window, const QByteArray& id)
{
    xcb_connection_t* c = connection();
    const auto wid = static_cast<xcb_window_t>(window->internalWinId());
    if (!c || !wid)
        return false;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, internAtom(c, "_NET_STARTUP_ID"), internAtom(c, "UTF8_STRING"),
                        8, static_cast<uint32_t>(id.size()), id.constData());
    xcb_flush(c);
    return true;
}

bool endStartup(const QByteArray& id)
{
    xcb_connection_t* c = connection();
    if (!c || id.isEmpty())
        return false;
    // The message goes to the root window in pieces of 20 bytes, the first under its own type,
    // its end marked by a zero byte.
    const QByteArray message = QByteArrayLiteral("remove: ID=") + id + '\0';
    const xcb_window_t root = rootOf(c);
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = root;
    event.type = internAtom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(c, "_NET_STARTUP_INFO");
    constexpr qsizetype kPiece = sizeof event.data.data8;
    for (qsizetype sent = 0; sent < message.size(); sent += kPiece) {
        memset(event.data.data8, 0, sizeof event.data.data8);
        memcpy(event.data.data8, message.constData() + sent, static_cast<size_t>(qMin(kPiece, message.size() - sent)));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
        event.type = more;
    }
    xcb_flush(c);
    return true;
}

bool fitToScale(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!connection() || !handle || !handle->handle())
        return false;
    // Qt 6.8 (Qt before 6.6 keeps the scale it started with) rounds a size in device pixels back
    // into its own pixels, and may lose one (770 at 1.5 is 769): the size before the first change
    // is kept, as long as it has been changed only by that, so that changes back and forth
    // leave the window as it was.
    constexpr char kIntended[] = "platformScaleIntendedSize";
    QSize intended = window->property(kIntended).toSize();
    const QSize now = window->size();
    if (!intended.isValid() || std::abs(intended.width() - now.width()) > 1
        || std::abs(intended.height() - now.height()) > 1)
        intended = now;
    window->setProperty(kIntended, intended);
    QPlatformWindow* native = handle->handle();
    const QRect geometry = native->geometry();
    const QSize wanted = (QSizeF(intended) * handle->devicePixelRatio()).toSize();
    if (geometry.size() != wanted)
        native->setGeometry(QRect(geometry.topLeft(), wanted)); // its size hints go along, at the new scale
    return true;
}

bool systemTrayPresent()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_atom_t selection = internAtom(c, "_NET_SYSTEM_TRAY_S0");
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

QList<QWidget*> dockedTrayIconWidgets()
{
    QList<QWidget*> docked;
    if (!available())
        return docked;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QSystemTrayIconSys"))
            docked.append(widget);
    return docked;
}

bool focusIsElsewhere()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!reply)
        return false;
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && static_cast<xcb_window_t>(window->winId()) == reply->focus)
            return false;
    return true;
}

void onSystemTrayAnnounced(QObject* context, std::function<void()> callback)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    static TrayAnnouncements* filter = nullptr;
    if (!filter) {
        filter = new TrayAnnouncements(internAtom(c, "MANAGER"), internAtom(c, "_NET_SYSTEM_TRAY_S0"));
        QCoreApplication::instance()->installNativeEventFilter(filter);
        // The toolkit listens on the root window already; add structure changes to what it
        // hears there, as the mask is the connection's own.
        const xcb_window_t root = rootOf(c);
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    filter->add(context, std::move(callback));
}

bool onSystemTrayWindowChanged(QObject* context, std::function<void()> callback)
{
    if (!connection())
        return false;
    // The signal belongs to the xcb platform's own subclass, which no header declares: found by
    // its signature.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return false;
    const int index = native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)");
    if (index < 0)
        return false;
    auto* relay = new SignalRelay(context);
    if (!QObject::connect(native, native->metaObject()->method(index), relay,
                          QMetaMethod::fromSignal(&SignalRelay::relayed))) {
        delete relay;
        return false;
    }
    QObject::connect(relay, &SignalRelay::relayed, context, std::move(callback), Qt::QueuedConnection);
    return true;
}

} // namespace platform::x11

#include "X11Desktop.moc"
