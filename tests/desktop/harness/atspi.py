"""The session's accessibility, as a desktop with a screen reader runs it, and what an assistive
technology reads of a program over it (AT-SPI).

    bus = AccessibilityBus(session).start(enabled=True)   # the bus, its registry, IsEnabled
    env = bus.env()                    # what such a desktop gives its programs (QT_ACCESSIBILITY)
    tree = bus.tree(program.pid)       # the program's objects: {role, name, states, children...}
                                       # (roles as "push button" -> "button", "document web")
    with bus.watch(program.pid, role="menu item") as seen:
        ...                            # keys that move the focus
    item = seen.result()               # the focused object, with its siblings
    bus.act(program.pid, path, "Press")

The reading is done by the system's Python, which has Debian's pyatspi (python3-pyatspi):
run as a script (python3 atspi.py COMMAND ARGS...) this file answers in JSON, in the
session's environment. The bus launcher and the registry are the session's children, stopped
with it; the registry is started here rather than by the bus, so that it never outlives it.
"""

import json
import os
import select
import subprocess
import sys

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
SYSTEM_PYTHON = "/usr/bin/python3"


def available():
    """Whether this machine has the accessibility bus and pyatspi (at-spi2-core, python3-pyatspi)."""
    if not (os.access(LAUNCHER, os.X_OK) and os.access(REGISTRY, os.X_OK)):
        return False
    done = subprocess.run([SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True)
    return done.returncode == 0


class AccessibilityBus:
    def __init__(self, session, timeout=30.0):
        self.session = session
        self.timeout = timeout

    def env(self, **extra):
        """The environment a desktop with an assistive technology gives its programs."""
        return self.session.env(QT_ACCESSIBILITY="1", **extra)

    def start(self, enabled=True, screen_reader=None):
        """Starts the bus launcher (its status IsEnabled as given; ScreenReaderEnabled too,
        unless told otherwise) and the registry, and waits until both answer."""
        from . import procs
        screen_reader = enabled if screen_reader is None else screen_reader
        # GSettings in memory: the launcher keeps its status there, and nothing starts a
        # settings service on the session bus that would outlive the test.
        env = self.session.env(GSETTINGS_BACKEND="memory")
        self.launcher = self.session.spawn(
            "at-spi-bus-launcher",
            [LAUNCHER, "--launch-immediately", f"--a11y={int(enabled)}",
             f"--screen-reader={int(screen_reader)}"], env=env)
        procs.wait_until(lambda: self._ask("status")["bus"], self.timeout,
                         message="the accessibility bus did not come up")
        self.registry = self.session.spawn("at-spi2-registryd", [REGISTRY], env=env)
        procs.wait_until(lambda: self._ask("status")["registry"], self.timeout,
                         message="the accessibility registry did not come up")
        return self

    # -- what an assistive technology asks --------------------------------------------------

    def status(self):
        """{"bus", "registry", "IsEnabled", "ScreenReaderEnabled"}"""
        return self._ask("status")

    def set_status(self, name, value):
        """Sets IsEnabled or ScreenReaderEnabled, as a screen reader does when it starts."""
        return self._ask("set_status", name, "1" if value else "0")

    def tree(self, pid, depth=40):
        """The program's objects from its application object down, each {role, name,
        description, states, actions, children}; None while it is not on the bus."""
        return self._ask("tree", str(pid), str(depth))

    def act(self, pid, path, action):
        """Does the named action of the object at path (child indexes from the application)."""
        return self._ask("act", str(pid), json.dumps(path), action)

    def watch(self, pid, role=None, name=None, timeout=30.0):
        """The first object of the program that gets the focus (role and name as given),
        with its parent's children, from the moment the with-block begins."""
        return _Watch(self, pid, role, name, timeout)

    # -- the reader -----------------------------------------------------------------------

    def _argv(self, name, *args):
        return [SYSTEM_PYTHON, os.path.abspath(__file__), name, *args]

    def _ask(self, name, *args):
        done = subprocess.run(self._argv(name, *args), capture_output=True, text=True,
                              timeout=60, cwd="/", env=self.session.env())
        if done.returncode != 0:
            raise RuntimeError(f"AT-SPI {name}{args} failed: {done.stderr.strip()[-800:]}")
        return json.loads(done.stdout)


class _Watch:
    def __init__(self, bus, pid, role, name, timeout):
        self.bus = bus
        self.args = ["watch", str(pid), role or "", name or "", str(timeout)]
        self.timeout = timeout
        self.popen = None

    def __enter__(self):
        self.popen = subprocess.Popen(self.bus._argv(*self.args), stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True, cwd="/",
                                      env=self.bus.session.env())
        # Listening once it says so: what happens after this is seen.
        ready, _, _ = select.select([self.popen.stdout], [], [], 60)
        line = self.popen.stdout.readline() if ready else ""
        if line.strip() != "listening":
            self.popen.kill()
            raise RuntimeError("the AT-SPI watch did not start: " + line + self.popen.stderr.read())
        return self

    def __exit__(self, *exc):
        if exc[0] is not None and self.popen.poll() is None:
            self.popen.kill()
            self.popen.wait()

    def result(self):
        """The object seen (None when nothing came within the watch's time)."""
        out, err = self.popen.communicate(timeout=self.timeout + 30)
        if self.popen.returncode != 0:
            raise RuntimeError("the AT-SPI watch failed: " + err.strip()[-800:])
        return json.loads(out)


# -- the reader, in the system's Python -------------------------------------------------------

def _gio_bus(address):
    from gi.repository import Gio
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def _call(bus, dest, path, iface, method, signature=None, args=()):
    from gi.repository import GLib
    params = GLib.Variant(f"({signature})", tuple(args)) if signature else None
    # No autostart: a question must not start what it asks about.
    from gi.repository import Gio
    reply = bus.call_sync(dest, path, iface, method, params, None,
                          Gio.DBusCallFlags.NO_AUTO_START, 5000, None)
    return reply.unpack() if reply is not None else ()


def _owned(bus, name):
    return _call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "NameHasOwner", "s", (name,))[0]


def _status():
    session = _gio_bus(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    result = {"bus": False, "registry": False}
    if not _owned(session, "org.a11y.Bus"):
        return result
    result["bus"] = True
    props = _call(session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                  "GetAll", "s", ("org.a11y.Status",))[0]
    result.update(props)
    address = _call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")[0]
    result["registry"] = bool(_owned(_gio_bus(address), "org.a11y.atspi.Registry"))
    return result


def _set_status(name, value):
    from gi.repository import GLib
    session = _gio_bus(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    _call(session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
          "ssv", ("org.a11y.Status", name, GLib.Variant("b", value == "1")))
    return True


def _application(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


# Roles by their enum names, which the libraries' releases spell alike, and every kind of
# push button as a button: at-spi2-core 2.46 calls one a "push button", 2.56 a "button", and
# Qt 6.8 gives a button that opens a menu a role of its own.
_BUTTONS = ("push button", "push button menu")


def _role(acc):
    role = acc.getRole().value_nick.replace("-", " ")
    return "button" if role in _BUTTONS else role


def _node(acc, depth):
    import pyatspi
    node = {"role": _role(acc), "name": acc.name or "",
            "description": acc.description or "",
            "states": sorted(pyatspi.stateToString(s) for s in acc.getState().getStates())}
    try:
        node["localized_role"] = acc.getLocalizedRoleName()
    except Exception:
        pass
    try:
        action = acc.queryAction()
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        node["actions"] = []
    try:
        node["attributes"] = dict(a.split(":", 1) for a in acc.getAttributes() if ":" in a)
    except Exception:
        node["attributes"] = {}
    if depth > 0:
        node["children"] = [_node(acc.getChildAtIndex(i), depth - 1)
                            for i in range(acc.childCount)]
    return node


def _tree(pid, depth):
    app = _application(pid)
    return None if app is None else _node(app, depth)


def _act(pid, path, action_name):
    acc = _application(pid)
    for index in path:
        acc = acc.getChildAtIndex(index)
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            return bool(action.doAction(i))
    raise ValueError(f"no action {action_name!r} in {[action.getName(i) for i in range(action.nActions)]}")


def _watch(pid, role, name, timeout):
    import pyatspi
    from gi.repository import GLib
    seen = []

    def matches(acc):
        try:
            return (acc.get_process_id() == pid and (not role or _role(acc) == role)
                    and (not name or acc.name == name))
        except Exception:
            return False

    def on_event(event):
        if seen or not event.source or not matches(event.source):
            return
        if event.type.startswith("object:state-changed:focused") and not event.detail1:
            return
        source = event.source
        found = _node(source, 0)
        parent = source.parent
        found["siblings"] = ([_node(parent.getChildAtIndex(i), 0) for i in range(parent.childCount)]
                             if parent is not None else [])
        seen.append(found)
        pyatspi.Registry.stop()

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "focus:")
    GLib.timeout_add(int(timeout * 1000), give_up)
    print("listening", flush=True)
    pyatspi.Registry.start()
    return seen[0] if seen else None


def main(argv):
    name, args = argv[0], argv[1:]
    if name == "status":
        return _status()
    if name == "set_status":
        return _set_status(*args)
    if name == "tree":
        return _tree(int(args[0]), int(args[1]))
    if name == "act":
        return _act(int(args[0]), json.loads(args[1]), args[2])
    if name == "watch":
        return _watch(int(args[0]), args[1], args[2], float(args[3]))
    raise ValueError(name)


if __name__ == "__main__":
    print(json.dumps(main(sys.argv[1:]), ensure_ascii=False))
