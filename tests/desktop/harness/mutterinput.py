"""A pointer and a keyboard for a headless mutter, through its remote desktop interface
(org.gnome.Mutter.RemoteDesktop): a headless compositor has no input device of its own, and its
Wayland clients take input from the compositor alone.

Run as a child process (python3 mutterinput.py BUS_ADDRESS); it reads one command a line on
standard input and answers "ok" (or "error: ...") on standard output:

    move X Y            the pointer to (X, Y) on the screen
    button N press|release     N: 1 left, 2 middle, 3 right
    key CODE press|release     an evdev key code (KEYS has a few by name); mutter's
                               virtual keyboard takes no keysyms without a keymap of its own

The session ends with the process. Absolute motion needs a screen cast stream (PipeWire), which
a headless test machine lacks: for each move the pointer is pushed into the top left corner,
where the compositor stops it, and moved from there, down and then across. Small steps are not taken as
given (mutter scales them by their speed), so the pointer is never moved by differences.
"""

import sys

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
# Evdev button codes.
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}
# Evdev key codes of the keys the tests press.
KEYS = {"Escape": 1, "shift": 42, "Return": 28, "alt": 56, "space": 57, "m": 50, "s": 31, "f": 33,
        "Left": 105, "Right": 106, "Up": 103, "Down": 108}


def main(address):
    from gi.repository import Gio, GLib

    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

    def call(path, iface, method, signature=None, args=()):
        params = GLib.Variant(signature, args) if signature else None
        return bus.call_sync(SERVICE, path, iface, method, params, None, 0, 10000, None).unpack()

    (session,) = call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession")
    call(session, SESSION, "Start")
    # mutter makes a session's pointer and keyboard as they are first used, and a client hears
    # of them only then: the event that makes one is lost. Both are made before any client
    # comes (the pointer pushed into the corner, a shift key pressed and let go).
    call(session, SESSION, "NotifyPointerMotionRelative", "(dd)", (-100000.0, -100000.0))
    call(session, SESSION, "NotifyKeyboardKeycode", "(ub)", (KEYS["shift"], True))
    call(session, SESSION, "NotifyKeyboardKeycode", "(ub)", (KEYS["shift"], False))
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "move":
                x, y = float(words[1]), float(words[2])
                call(session, SESSION, "NotifyPointerMotionRelative", "(dd)", (-100000.0, -100000.0))
                # Down first, then across: GNOME Shell's hot corner holds a pointer that leaves
                # the corner along the top edge.
                call(session, SESSION, "NotifyPointerMotionRelative", "(dd)", (0.0, y))
                call(session, SESSION, "NotifyPointerMotionRelative", "(dd)", (x, 0.0))
            elif words[0] == "button":
                call(session, SESSION, "NotifyPointerButton", "(ib)",
                     (BUTTONS[int(words[1])], words[2] == "press"))
            elif words[0] == "key":
                call(session, SESSION, "NotifyKeyboardKeycode", "(ub)",
                     (int(words[1], 0), words[2] == "press"))
            else:
                raise ValueError(f"no command {words[0]!r}")
            print("ok", flush=True)
        except Exception as e:  # the test reads the reason
            print(f"error: {e}", flush=True)


if __name__ == "__main__":
    main(sys.argv[1])
