"""Questions to the X server, and the few window-manager requests a pager makes, through libX11 (ctypes, no third-party module).

One connection per Display object, used from one thread. Windows may vanish at any moment
(a menu closes, a program exits): every query then answers None or an empty value instead
of ending the process, as Xlib's default error handler would.
"""

import ctypes
import ctypes.util
from ctypes import (POINTER, Structure, byref, c_char_p, c_int, c_long, c_ubyte, c_uint,
                    c_ulong, c_void_p)

Window = c_ulong
Atom = c_ulong

IS_UNMAPPED, IS_UNVIEWABLE, IS_VIEWABLE = 0, 1, 2


class _XErrorEvent(Structure):
    _fields_ = [("type", c_int), ("display", c_void_p), ("resourceid", c_ulong),
                ("serial", c_ulong), ("error_code", c_ubyte), ("request_code", c_ubyte),
                ("minor_code", c_ubyte)]


class _XWindowAttributes(Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int),
                ("border_width", c_int), ("depth", c_int), ("visual", c_void_p),
                ("root", Window), ("class_", c_int), ("bit_gravity", c_int),
                ("win_gravity", c_int), ("backing_store", c_int), ("backing_planes", c_ulong),
                ("backing_pixel", c_ulong), ("save_under", c_int), ("colormap", c_ulong),
                ("map_installed", c_int), ("map_state", c_int), ("all_event_masks", c_long),
                ("your_event_mask", c_long), ("do_not_propagate_mask", c_long),
                ("override_redirect", c_int), ("screen", c_void_p)]


class _XClientMessageEvent(Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int),
                ("display", c_void_p), ("window", Window), ("message_type", Atom),
                ("format", c_int), ("data", c_long * 5), ("_pad", c_long * 12)]


_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_SUBSTRUCTURE_REDIRECT_MASK = 1 << 20

_ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, POINTER(_XErrorEvent))
_x11 = None
_errors = []


@_ERROR_HANDLER
def _on_error(_display, event):
    # Keeps the process alive on BadWindow and friends; the caller sees the failure.
    _errors.append(event.contents.error_code)
    return 0


def _lib():
    global _x11
    if _x11 is None:
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        lib.XOpenDisplay.restype = c_void_p
        lib.XOpenDisplay.argtypes = [c_char_p]
        lib.XCloseDisplay.argtypes = [c_void_p]
        lib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        lib.XSetErrorHandler.restype = c_void_p
        lib.XDefaultRootWindow.restype = Window
        lib.XDefaultRootWindow.argtypes = [c_void_p]
        lib.XInternAtom.restype = Atom
        lib.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
        lib.XGetAtomName.restype = c_void_p
        lib.XGetAtomName.argtypes = [c_void_p, Atom]
        lib.XGetSelectionOwner.restype = Window
        lib.XGetSelectionOwner.argtypes = [c_void_p, Atom]
        lib.XQueryTree.restype = c_int
        lib.XQueryTree.argtypes = [c_void_p, Window, POINTER(Window), POINTER(Window),
                                   POINTER(POINTER(Window)), POINTER(c_uint)]
        lib.XGetWindowAttributes.restype = c_int
        lib.XGetWindowAttributes.argtypes = [c_void_p, Window, POINTER(_XWindowAttributes)]
        lib.XTranslateCoordinates.restype = c_int
        lib.XTranslateCoordinates.argtypes = [c_void_p, Window, Window, c_int, c_int,
                                              POINTER(c_int), POINTER(c_int), POINTER(Window)]
        lib.XGetWindowProperty.restype = c_int
        lib.XGetWindowProperty.argtypes = [c_void_p, Window, Atom, c_long, c_long, c_int, Atom,
                                           POINTER(Atom), POINTER(c_int), POINTER(c_ulong),
                                           POINTER(c_ulong), POINTER(c_void_p)]
        lib.XQueryPointer.restype = c_int
        lib.XQueryPointer.argtypes = [c_void_p, Window, POINTER(Window), POINTER(Window),
                                      POINTER(c_int), POINTER(c_int), POINTER(c_int),
                                      POINTER(c_int), POINTER(c_uint)]
        lib.XSendEvent.restype = c_int
        lib.XSendEvent.argtypes = [c_void_p, Window, c_int, c_long, c_void_p]
        lib.XFlush.argtypes = [c_void_p]
        lib.XSync.argtypes = [c_void_p, c_int]
        lib.XFree.argtypes = [c_void_p]
        lib.XSetErrorHandler(_on_error)
        _x11 = lib
    return _x11


class WindowInfo:
    """A window's place and state: geometry in root coordinates, map state, redirect flag."""

    __slots__ = ("id", "x", "y", "width", "height", "map_state", "override_redirect")

    def __init__(self, wid, x, y, width, height, map_state, override_redirect):
        self.id, self.x, self.y = wid, x, y
        self.width, self.height = width, height
        self.map_state, self.override_redirect = map_state, override_redirect

    @property
    def viewable(self):
        return self.map_state == IS_VIEWABLE

    @property
    def geometry(self):
        return (self.x, self.y, self.width, self.height)

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height

    def __repr__(self):
        state = {0: "unmapped", 1: "unviewable", 2: "viewable"}.get(self.map_state)
        return (f"<window 0x{self.id:x} {self.width}x{self.height}+{self.x}+{self.y} {state}"
                f"{' override-redirect' if self.override_redirect else ''}>")


class Display:
    """A connection to the X server of one display, e.g. Display(":3")."""

    def __init__(self, name):
        self._lib = _lib()
        self._dpy = self._lib.XOpenDisplay(name.encode())
        if not self._dpy:
            raise OSError(f"cannot open X display {name}")
        self.root = self._lib.XDefaultRootWindow(self._dpy)
        self._atoms = {}

    def close(self):
        if self._dpy:
            self._lib.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _begin(self):
        _errors.clear()

    def _failed(self, sync=False):
        # Queries wait for their reply, by which time their error, if any, was handled;
        # only one-way requests need the round trip of XSync.
        if sync:
            self._lib.XSync(self._dpy, 0)
        return bool(_errors)

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self._lib.XInternAtom(self._dpy, name.encode(), 0)
        return self._atoms[name]

    def atom_name(self, atom):
        ptr = self._lib.XGetAtomName(self._dpy, atom)
        if not ptr:
            return None
        name = ctypes.string_at(ptr).decode()
        self._lib.XFree(ptr)
        return name

    def selection_owner(self, selection):
        """The window owning the selection (e.g. "_NET_SYSTEM_TRAY_S0"), or 0."""
        return self._lib.XGetSelectionOwner(self._dpy, self.atom(selection))

    def children(self, window):
        """Direct children, bottom to top in stacking order; [] when the window is gone."""
        root, parent = Window(), Window()
        kids, count = POINTER(Window)(), c_uint()
        self._begin()
        ok = self._lib.XQueryTree(self._dpy, window, byref(root), byref(parent), byref(kids),
                                  byref(count))
        if not ok or self._failed():
            return []
        result = [kids[i] for i in range(count.value)]
        if kids:
            self._lib.XFree(kids)
        return result

    def parent(self, window):
        root, parent = Window(), Window()
        kids, count = POINTER(Window)(), c_uint()
        self._begin()
        ok = self._lib.XQueryTree(self._dpy, window, byref(root), byref(parent), byref(kids),
                                  byref(count))
        if kids:
            self._lib.XFree(kids)
        if not ok or self._failed():
            return None
        return parent.value

    def descendants(self, window):
        """Every window below window, depth first."""
        found, stack = [], list(reversed(self.children(window)))
        while stack:
            w = stack.pop()
            found.append(w)
            stack.extend(reversed(self.children(w)))
        return found

    def info(self, window):
        """WindowInfo with the position in root coordinates, or None when the window is gone."""
        attrs = _XWindowAttributes()
        self._begin()
        if not self._lib.XGetWindowAttributes(self._dpy, window, byref(attrs)) or self._failed():
            return None
        x, y, child = c_int(), c_int(), Window()
        self._begin()
        if (not self._lib.XTranslateCoordinates(self._dpy, window, self.root, 0, 0, byref(x),
                                                byref(y), byref(child)) or self._failed()):
            return None
        return WindowInfo(window, x.value, y.value, attrs.width, attrs.height, attrs.map_state,
                          bool(attrs.override_redirect))

    def property(self, window, name, kind=0):
        """(type name, format, items) of a property, or None when it or the window is missing.

        Items are a list of ints for formats 16 and 32 and bytes for format 8.
        """
        actual, fmt = Atom(), c_int()
        nitems, after, data = c_ulong(), c_ulong(), c_void_p()
        self._begin()
        status = self._lib.XGetWindowProperty(self._dpy, window, self.atom(name), 0, 1 << 20, 0,
                                              kind, byref(actual), byref(fmt), byref(nitems),
                                              byref(after), byref(data))
        if status != 0 or self._failed():
            return None
        try:
            if actual.value == 0:
                return None
            count = nitems.value
            if fmt.value == 8:
                items = ctypes.string_at(data, count)
            elif fmt.value == 16:
                items = list(ctypes.cast(data, POINTER(ctypes.c_short))[:count])
            else:
                # Format 32 comes back as C longs.
                items = [v & 0xFFFFFFFF for v in ctypes.cast(data, POINTER(c_long))[:count]]
            return self.atom_name(actual.value), fmt.value, items
        finally:
            if data:
                self._lib.XFree(data)

    def cardinals(self, window, name):
        """A 32-bit property as a list of ints (windows, atoms, cardinals); [] when missing."""
        prop = self.property(window, name)
        if prop is None or prop[1] != 32:
            return []
        return prop[2]

    def atom_names(self, window, name):
        """An ATOM[] property (e.g. _NET_WM_STATE) as a list of atom names."""
        return [self.atom_name(a) for a in self.cardinals(window, name)]

    def text(self, window, name):
        """A text property (UTF8_STRING or STRING) decoded, or None."""
        prop = self.property(window, name)
        if prop is None or prop[1] != 8:
            return None
        encoding = "utf-8" if prop[0] == "UTF8_STRING" else "latin-1"
        return prop[2].decode(encoding, "replace")

    def title(self, window):
        name = self.text(window, "_NET_WM_NAME")
        return name if name is not None else self.text(window, "WM_NAME")

    def wm_class(self, window):
        """(instance, class) from WM_CLASS, or None."""
        raw = self.text(window, "WM_CLASS")
        if raw is None:
            return None
        parts = raw.split("\0")
        return (parts[0], parts[1] if len(parts) > 1 else "")

    def pid(self, window):
        values = self.cardinals(window, "_NET_WM_PID")
        return values[0] if values else None

    def pointer(self):
        """The pointer's position in root coordinates."""
        root, child = Window(), Window()
        rx, ry, wx, wy, mask = c_int(), c_int(), c_int(), c_int(), c_uint()
        self._lib.XQueryPointer(self._dpy, self.root, byref(root), byref(child), byref(rx),
                                byref(ry), byref(wx), byref(wy), byref(mask))
        return rx.value, ry.value

    def send_root_message(self, window, message, *data):
        """Sends a client message about window to the root, as pagers and taskbars do.

        The window manager acts on it: e.g. ("_NET_CLOSE_WINDOW", 0, 2) asks it to close
        the window the way a taskbar's close command does.
        """
        event = _XClientMessageEvent()
        event.type = _CLIENT_MESSAGE
        event.send_event = 1
        event.window = window
        event.message_type = self.atom(message)
        event.format = 32
        for i, value in enumerate(data[:5]):
            event.data[i] = value
        self._begin()
        self._lib.XSendEvent(self._dpy, self.root, 0,
                             _SUBSTRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_REDIRECT_MASK,
                             byref(event))
        return not self._failed(sync=True)
