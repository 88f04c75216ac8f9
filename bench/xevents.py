"""A second, fast line to the X server for the benchmark's clocks: input made in this process
(XTEST, no helper program started per click or key), and pictures of screen areas read straight
from the server (XGetImage), so that a figure holds the program's time and little of ours.

Standard library only (ctypes over libX11 and libXtst).
"""

import ctypes
import ctypes.util
import time
from ctypes import POINTER, Structure, c_char_p, c_int, c_uint, c_ulong, c_void_p

_ALL_PLANES = ~0 & 0xFFFFFFFFFFFFFFFF
_Z_PIXMAP = 2


class _XImageFuncs(Structure):
    _fields_ = [("create_image", c_void_p), ("destroy_image", ctypes.CFUNCTYPE(c_int, c_void_p)),
                ("get_pixel", c_void_p), ("put_pixel", c_void_p), ("sub_image", c_void_p),
                ("add_pixel", c_void_p)]


class _XImage(Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int),
                ("data", POINTER(ctypes.c_char)), ("byte_order", c_int), ("bitmap_unit", c_int),
                ("bitmap_bit_order", c_int), ("bitmap_pad", c_int), ("depth", c_int),
                ("bytes_per_line", c_int), ("bits_per_pixel", c_int), ("red_mask", c_ulong),
                ("green_mask", c_ulong), ("blue_mask", c_ulong), ("obdata", c_void_p),
                ("f", _XImageFuncs)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)


@_ERROR_HANDLER
def _ignore_error(_display, _event):
    return 0  # an area off the screen, a window gone: the caller sees no picture


class Line:
    """One connection to display (e.g. ":3") for input and pictures."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11.XOpenDisplay.restype = c_void_p
        x11.XOpenDisplay.argtypes = [c_char_p]
        x11.XCloseDisplay.argtypes = [c_void_p]
        x11.XDefaultRootWindow.restype = c_ulong
        x11.XDefaultRootWindow.argtypes = [c_void_p]
        x11.XStringToKeysym.restype = c_ulong
        x11.XStringToKeysym.argtypes = [c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [c_void_p, c_ulong]
        x11.XGetImage.restype = POINTER(_XImage)
        x11.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
        x11.XSync.argtypes = [c_void_p, c_int]
        x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        x11.XSetErrorHandler.restype = c_void_p
        xtst.XTestFakeKeyEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
        self._x11, self._xtst = x11, xtst
        self._dpy = x11.XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {display}")
        x11.XSetErrorHandler(_ignore_error)
        self.root = x11.XDefaultRootWindow(self._dpy)

    def close(self):
        if self._dpy:
            self._x11.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- input, as the server's own events; returns the time it reached the server ----------

    def key(self, name):
        """Presses and releases the key of keysym name ("Return"); the release's moment."""
        code = self._x11.XKeysymToKeycode(self._dpy, self._x11.XStringToKeysym(name.encode()))
        self._xtst.XTestFakeKeyEvent(self._dpy, code, 1, 0)
        self._xtst.XTestFakeKeyEvent(self._dpy, code, 0, 0)
        self._x11.XSync(self._dpy, 0)
        return time.monotonic()

    def click(self, button):
        """Presses and releases a pointer button where the pointer is; the release's moment."""
        self._xtst.XTestFakeButtonEvent(self._dpy, button, 1, 0)
        self._xtst.XTestFakeButtonEvent(self._dpy, button, 0, 0)
        self._x11.XSync(self._dpy, 0)
        return time.monotonic()

    # -- pictures ----------------------------------------------------------------------------

    def picture(self, rect):
        """The raw pixels of rect = (x, y, width, height) of the screen, or None."""
        x, y, w, h = (int(v) for v in rect)
        if w <= 0 or h <= 0:
            return None
        image = self._x11.XGetImage(self._dpy, self.root, x, y, w, h, _ALL_PLANES, _Z_PIXMAP)
        if not image:
            return None
        try:
            data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
        finally:
            image.contents.f.destroy_image(image)
        return data

    def wait_change(self, rects, before, timeout, settle=0.3, interval=0.002):
        """Watches each rect until it shows something else than its picture in before and all
        of them then hold still for settle seconds. Returns, per rect, (first, last): the
        moments it first and last changed (None, None for a rect that never changed before
        timeout)."""
        first = [None] * len(rects)
        last_change = [None] * len(rects)
        last = list(before)
        deadline = time.monotonic() + timeout
        still_since = None
        while time.monotonic() < deadline:
            now = time.monotonic()
            moved = False
            for i, rect in enumerate(rects):
                picture = self.picture(rect)
                if picture is not None and picture != last[i]:
                    last[i] = picture
                    last_change[i] = now
                    if first[i] is None:
                        first[i] = now
                    moved = True
            if all(first):
                if moved:
                    still_since = now
                elif now - still_since >= settle:
                    break
            time.sleep(interval)
        return list(zip(first, last_change))
