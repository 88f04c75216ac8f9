"""The desktop's side of StatusNotifierItem: what a panel reads and does over D-Bus.

    sni = StatusNotifier(session.bus_address)
    item = sni.wait_item(program.pid)
    layout = sni.layout(item)          # the exported menu, as the panel would draw it
    sni.click(item, entry["id"])       # the user chose that entry

Run as a script (python3 sni.py ADDRESS COMMAND ARGS...) it answers in JSON, so that a session
run by another user (sway refuses root) can be asked from the test: StatusNotifier(address,
run_as=(uid, gid)).
"""

import functools
import json
import os
import shutil
import subprocess
import sys
import time

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"


class _Direct:
    def __init__(self, address):
        from gi.repository import Gio
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

    def call(self, dest, path, iface, method, signature=None, args=()):
        from gi.repository import GLib
        params = GLib.Variant(f"({signature})", tuple(args)) if signature else None
        reply = self.bus.call_sync(dest, path, iface, method, params, None, 0, 5000, None)
        return reply.unpack() if reply is not None else ()

    def close(self):
        self.bus.close_sync(None)


def _owned(conn, name):
    return conn.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "NameHasOwner", "s", (name,))[0]


def _prop(conn, dest, path, iface, name):
    return conn.call(dest, path, "org.freedesktop.DBus.Properties", "Get", "ss", (iface, name))[0]


def _split(item):
    """'service/path', ':1.5/path', ':1.5@/path' (GNOME's AppIndicator extension) or a bare
    service name -> (service, path)."""
    if "@/" in item:
        service, path = item.split("@/", 1)
        return service, "/" + path
    if "/" in item:
        service, path = item.split("/", 1)
        return service, "/" + path
    return item, "/StatusNotifierItem"


def _tree(node):
    ident, props, children = node
    return {"id": ident, "props": dict(props), "children": [_tree(c) for c in children]}


def command(conn, name, args):
    if name == "host_ready":
        return bool(_owned(conn, WATCHER)) and bool(
            _prop(conn, WATCHER, WATCHER_PATH, WATCHER, "IsStatusNotifierHostRegistered"))
    if name == "items":
        if not _owned(conn, WATCHER):
            return []
        return list(_prop(conn, WATCHER, WATCHER_PATH, WATCHER, "RegisteredStatusNotifierItems"))
    if name == "pid":
        service, _ = _split(args[0])
        return conn.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", "s", (service,))[0]
    if name == "menu_path":
        service, path = _split(args[0])
        return _prop(conn, service, path, ITEM_IFACE, "Menu")
    if name == "names":
        # What a panel shows as the item's name (Title), keys it by (Id), and its tooltip's
        # own text.
        service, path = _split(args[0])
        tooltip = _prop(conn, service, path, ITEM_IFACE, "ToolTip")
        return {"title": _prop(conn, service, path, ITEM_IFACE, "Title"),
                "id": _prop(conn, service, path, ITEM_IFACE, "Id"),
                "tooltip": [tooltip[2], tooltip[3]]}
    if name == "layout":
        service, path = _split(args[0])
        menu = _prop(conn, service, path, ITEM_IFACE, "Menu")
        # What a panel does before it shows the menu.
        conn.call(service, menu, MENU_IFACE, "AboutToShow", "i", (0,))
        _, root = conn.call(service, menu, MENU_IFACE, "GetLayout", "iias", (0, -1, []))
        return _tree(root)
    if name == "click":
        from gi.repository import GLib
        service, path = _split(args[0])
        menu = _prop(conn, service, path, ITEM_IFACE, "Menu")
        conn.call(service, menu, MENU_IFACE, "Event", "isvu",
                  (int(args[1]), "clicked", GLib.Variant("i", 0), 0))
        return True
    if name in ("Activate", "SecondaryActivate", "ContextMenu"):
        service, path = _split(args[0])
        conn.call(service, path, ITEM_IFACE, name, "ii", (10, 10))
        return True
    raise ValueError(name)


# GObject's bindings come with the system's Python; the tests may run under another one.
SYSTEM_PYTHON = "/usr/bin/python3"


def python_with_gi():
    """A Python with GObject's bindings, for a stand-in service on the bus; or None."""
    for candidate in (SYSTEM_PYTHON, shutil.which("python3")):
        if candidate and subprocess.run([candidate, "-c", "import gi"],
                                        capture_output=True).returncode == 0:
            return candidate
    return None


@functools.lru_cache(maxsize=None)
def _source():
    with open(__file__, encoding="utf-8") as f:
        return f.read()


def _have_gi():
    try:
        import gi  # noqa: F401
        return True
    except ImportError:
        return False


class StatusNotifier:
    def __init__(self, address, run_as=None):
        self.address = address
        self.run_as = run_as
        self._conn = None
        self._in_process = run_as is None and _have_gi()
        self.last_error = None

    def _ask(self, name, *args):
        if self._in_process:
            if self._conn is None:
                self._conn = _Direct(self.address)
            return command(self._conn, name, args)
        if self.run_as is None:
            python = sys.executable if _have_gi() else SYSTEM_PYTHON
            argv = [python, os.path.abspath(__file__), self.address, name, *map(str, args)]
        else:
            # The other user may reach neither this file (a checkout cloned under /root, which
            # is 0700) nor the Python running the tests: give the system's Python the text.
            uid, gid = self.run_as
            argv = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups",
                    SYSTEM_PYTHON, "-c", _source(), self.address, name, *map(str, args)]
        done = subprocess.run(argv, capture_output=True, text=True, timeout=30, cwd="/")
        if done.returncode != 0:
            raise RuntimeError(f"D-Bus {name}{args} failed: {done.stderr.strip()[-500:]}")
        out = done.stdout
        return json.loads(out)

    def close(self):
        if self._conn is not None:
            self._conn.close()
            self._conn = None

    def host_ready(self):
        # The last probe's failure is kept for the message when the host never comes: a probe
        # that cannot run at all looks the same as a panel that never registers.
        try:
            ready = self._ask("host_ready")
        except Exception as e:
            self.last_error = e
            return False
        self.last_error = None
        return ready

    def items(self):
        return self._ask("items")

    def item_of(self, pid):
        """The registered item of the process pid, or None."""
        for item in self.items():
            try:
                if self._ask("pid", item) == pid:
                    return item
            except Exception:
                continue
        return None

    def wait_item(self, pid, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            item = self.item_of(pid)
            if item:
                return item
            time.sleep(0.2)
        raise TimeoutError(f"no StatusNotifierItem of process {pid} in {self.items()}")

    def menu_path(self, item):
        return self._ask("menu_path", item)

    def names(self, item):
        return self._ask("names", item)

    def layout(self, item):
        return self._ask("layout", item)

    def click(self, item, entry_id):
        return self._ask("click", item, entry_id)

    def activate(self, item, how="Activate"):
        return self._ask(how, item)


def entries(node):
    """The children of a layout node as (label, props, node), separators as ('-', ...)."""
    result = []
    for child in node["children"]:
        props = child["props"]
        label = "-" if props.get("type") == "separator" else props.get("label", "")
        result.append((label, props, child))
    return result


def find(node, *path):
    """The layout node reached by the labels in path."""
    for label in path:
        for text, _, child in entries(node):
            if text == label:
                node = child
                break
        else:
            raise KeyError(f"no entry {label!r} among {[e[0] for e in entries(node)]}")
    return node


if __name__ == "__main__":
    conn = _Direct(sys.argv[1])
    print(json.dumps(command(conn, sys.argv[2], sys.argv[3:])))
