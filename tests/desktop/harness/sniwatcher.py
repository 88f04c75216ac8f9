"""A StatusNotifierWatcher that is its own host, as GNOME's AppIndicator extension is: for a
window manager alone (mutter) to have a tray that speaks StatusNotifierItem, whose clicks reach
the program only over the session bus (Activate), with no X event of the program's own.

    python3 sniwatcher.py BUS_ADDRESS      # runs until stopped (SIGTERM)

A session starts it as a child of its own (see desktops.MutterSniSession); the test asks it
and the program's item through sni.StatusNotifier, as for any other host.
"""

import signal
import sys

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
INTROSPECTION = """<node><interface name="org.kde.StatusNotifierWatcher">
 <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
 <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
 <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
 <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
 <property name="ProtocolVersion" type="i" access="read"/>
 <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
 <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
 <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""


def main(address):
    from gi.repository import Gio, GLib

    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    items = {}  # "service/path" -> the bus name that owns it
    loop = GLib.MainLoop()

    def emit(name, value):
        bus.emit_signal(None, WATCHER_PATH, WATCHER, name, GLib.Variant("(s)", (value,)))

    def on_call(_conn, sender, _path, _iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (given,) = params.unpack()
            # An item names itself by its service (a bus name) or by its object path alone.
            item = f"{sender}{given}" if given.startswith("/") else f"{given}/StatusNotifierItem"
            items[item] = sender
            invocation.return_value(None)
            emit("StatusNotifierItemRegistered", item)
        else:
            invocation.return_value(None)

    def on_get(_conn, _sender, _path, _iface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", list(items))
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_owner_changed(_conn, _sender, _path, _iface, _signal, params):
        name, _old, new = params.unpack()
        if new:
            return
        for item, owner in list(items.items()):
            if owner == name or item.split("/", 1)[0] == name:
                del items[item]
                emit("StatusNotifierItemUnregistered", item)

    node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
    bus.register_object(WATCHER_PATH, node.interfaces[0], on_call, on_get, None)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE,
                         on_owner_changed)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "RequestName", GLib.Variant("(su)", (WATCHER, 4)), None, 0, 5000, None)
    if reply.unpack()[0] != 1:
        sys.exit(f"{WATCHER} is owned already")
    bus.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierHostRegistered", None)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()


if __name__ == "__main__":
    main(sys.argv[1])
