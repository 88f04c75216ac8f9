"""What a person does and sees on the session's desktop: pointer, keyboard, screen, windows.

Input goes through xdotool (the XTEST extension, so it is real input: window-manager key
bindings and popup grabs see it); pictures come from ImageMagick's `import`; window
questions go straight to the X server (xlib).
"""

import os
import queue
import subprocess
import threading
import time

from . import procs
from .image import Image


class Desktop:
    def __init__(self, session):
        self.session = session
        self.x = session.x

    def _tool(self, argv, capture=False):
        result = subprocess.run(argv, env=self.session.env(), check=True,
                                timeout=self.session.timeout, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        return result.stdout

    # -- pointer and keyboard ------------------------------------------------------------

    def move(self, x, y):
        x, y = int(x), int(y)
        if self.x.pointer() == (x, y):
            return  # xdotool's --sync would wait for a motion that never comes
        self._tool(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def click(self, x, y, button=1, repeat=1):
        """Moves the pointer to (x, y) and clicks (1 left, 2 middle, 3 right)."""
        self.move(x, y)
        argv = ["xdotool", "click"]
        if repeat > 1:
            argv += ["--repeat", str(repeat), "--delay", "80"]
        self._tool(argv + [str(button)])

    def press(self, button=1):
        self._tool(["xdotool", "mousedown", str(button)])

    def release(self, button=1):
        self._tool(["xdotool", "mouseup", str(button)])

    def key(self, *keys, delay_ms=60):
        """Key strokes as xdotool names them: "Down", "Return", "Escape", "alt+F4"."""
        self._tool(["xdotool", "key", "--delay", str(delay_ms)] + list(keys))

    def pointer(self):
        return self.x.pointer()

    def activate(self, window):
        """Asks the window manager to activate window (as a taskbar click does)."""
        self._tool(["xdotool", "windowactivate", "--sync", str(window)])

    def request_close(self, window):
        """Asks the window manager to close window, as a taskbar's close command does."""
        self.x.send_root_message(window, "_NET_CLOSE_WINDOW", 0, 2)

    # -- the screen -------------------------------------------------------------------

    def grab(self, rect=None):
        """An Image of the screen, or of rect = (x, y, width, height) in screen coordinates."""
        argv = ["import", "-silent", "-window", "root"]
        left = top = 0
        if rect is not None:
            x, y, w, h = (int(v) for v in rect)
            sw, sh = self.session.screen
            left, top = max(0, x), max(0, y)
            right, bottom = min(sw, x + w), min(sh, y + h)
            argv += ["-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage"]
        data = self._tool(argv + ["-depth", "8", "ppm:-"], capture=True)
        return Image.from_ppm(data, left, top)

    def grab_window(self, window):
        """An Image of one window's own picture, placed at its place on the screen; also of a
        window that others cover or that is off the screen (a compositing window manager keeps
        it), which the screen's picture would not show."""
        info = self.x.info(window)
        if info is None:
            raise RuntimeError(f"no window 0x{window:x}")
        data = self._tool(["import", "-silent", "-window", str(window), "-depth", "8", "ppm:-"],
                          capture=True)
        return Image.from_ppm(data, info.x, info.y)

    def screenshot(self, path, rect=None):
        """Saves the screen (or rect) as a PNG file; returns the Image."""
        image = self.grab(rect)
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        image.save_png(path)
        return image

    # -- windows ---------------------------------------------------------------------

    def client_list(self):
        """The windows the window manager lists as managed (_NET_CLIENT_LIST)."""
        return self.x.cardinals(self.x.root, "_NET_CLIENT_LIST")

    def stacking(self):
        """Managed windows bottom to top (_NET_CLIENT_LIST_STACKING)."""
        return self.x.cardinals(self.x.root, "_NET_CLIENT_LIST_STACKING")

    def active_window(self):
        values = self.x.cardinals(self.x.root, "_NET_ACTIVE_WINDOW")
        return values[0] if values else 0

    def wm_state(self, window):
        """_NET_WM_STATE as a set of names, e.g. {"_NET_WM_STATE_ABOVE"}."""
        return set(self.x.atom_names(window, "_NET_WM_STATE"))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the window manager's frame, (0, 0, 0, 0) if none."""
        values = self.x.cardinals(window, "_NET_FRAME_EXTENTS")
        return tuple(values) if len(values) == 4 else (0, 0, 0, 0)

    def outer_rect(self, window):
        """(x, y, width, height) of the window with its frame, or None when it is gone."""
        info = self.x.info(window)
        if info is None:
            return None
        left, right, top, bottom = self.frame_extents(window)
        return (info.x - left, info.y - top, info.width + left + right,
                info.height + top + bottom)

    def windows(self, pid=None, title=None, wm_class=None, viewable=None):
        """Windows anywhere in the tree that match every given criterion."""
        found = []
        for wid in self.x.descendants(self.x.root):
            if pid is not None and self.x.pid(wid) != pid:
                continue
            if title is not None and self.x.title(wid) != title:
                continue
            if wm_class is not None:
                cls = self.x.wm_class(wid)
                if not cls or wm_class not in cls:
                    continue
            if viewable is not None:
                info = self.x.info(wid)
                if info is None or info.viewable != viewable:
                    continue
            found.append(wid)
        return found

    def popups(self, pid=None):
        """Viewable override-redirect windows (open menus, tooltips) of pid, top first."""
        found = []
        for wid in reversed(self.x.children(self.x.root)):
            info = self.x.info(wid)
            if info is None or not info.viewable or not info.override_redirect:
                continue
            if pid is not None and self.x.pid(wid) != pid:
                continue
            found.append(info)
        return found

    def menus(self, pid=None):
        """Open popup menus of pid, top first: its popups that are not tooltips.

        The toolkit marks its menus neither as menus nor otherwise, so a popup window of the
        program that is not a tooltip or notification counts as a menu.
        """
        not_menus = {"_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                     "_NET_WM_WINDOW_TYPE_DND", "_NET_WM_WINDOW_TYPE_SPLASH"}
        return [info for info in self.popups(pid)
                if not not_menus & set(self.x.atom_names(info.id, "_NET_WM_WINDOW_TYPE"))]

    def docked_icons(self, pid=None):
        """Viewable icon windows docked in the tray (of pid, when given)."""
        panel = self.session.tray_panel()
        if panel is None:
            return []
        icons = []
        for wid in self.x.descendants(panel.id):
            if self.x.pid(wid) is None and self.x.wm_class(wid) is None:
                continue  # the tray's own sockets
            if pid is not None and self.x.pid(wid) != pid:
                continue
            info = self.x.info(wid)
            if info is not None and info.viewable and info.width > 1 and info.height > 1:
                icons.append(info)
        return icons

    def spy(self, window, name):
        """A PropertySpy on the window's property, from now until its stop()."""
        return PropertySpy(self, window, name)

    def wait(self, condition, timeout=30.0, message=None, interval=0.1):
        """procs.wait_until with the desktop's defaults."""
        return procs.wait_until(condition, timeout, interval=interval, message=message)


class PropertySpy:
    """Every value a window's property takes, as the X server reports each change (xprop
    -spy): it catches what polling misses, such as a window minimised again for a few ms.

    The start and the end are made certain by a mark: a property of our own, set until the
    spy reports it (it cannot report a change made before it listens), and set once more at
    stop(), where everything reported before the mark is what changed before it."""

    MARK = "_MAIDUO_TEST_MARK"

    def __init__(self, desktop, window, name):
        self._desktop, self._window, self._name = desktop, window, name
        self._marks = 0
        self._lines = queue.Queue()
        # xprop looks only for atoms that exist: the mark's is made first.
        self._set_mark()
        self._proc = subprocess.Popen(
            ["stdbuf", "-oL", "xprop", "-spy", "-id", str(window), name, self.MARK],
            env=desktop.session.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        try:
            self._to_mark(repeat=True)
        except BaseException:
            self._end()
            raise

    def _read(self):
        for line in self._proc.stdout:
            self._lines.put(line.rstrip("\n"))
        self._lines.put(None)

    def _set_mark(self):
        self._desktop._tool(["xprop", "-id", str(self._window), "-f", self.MARK, "8s",
                             "-set", self.MARK, str(self._marks)])

    def _to_mark(self, repeat, timeout=30.0):
        """The lines of the property reported until the next mark is."""
        self._marks += 1
        wanted = f'{self.MARK}(STRING) = "{self._marks}"'
        seen = []
        deadline = time.monotonic() + timeout
        while True:
            self._set_mark()
            # Once listening, the spy reports the mark; before that, only setting it again helps.
            look_until = min(deadline, time.monotonic() + (0.2 if repeat else timeout))
            while time.monotonic() < look_until:
                try:
                    line = self._lines.get(timeout=max(0.0, look_until - time.monotonic()))
                except queue.Empty:
                    break
                if line is None:
                    raise RuntimeError(f"xprop -spy on 0x{self._window:x} ended")
                if line == wanted:
                    return seen
                if line.startswith(self._name + "("):
                    seen.append(line.split(" = ", 1)[1] if " = " in line else "")
            if time.monotonic() >= deadline:
                raise TimeoutError(f"xprop -spy on 0x{self._window:x} never reported its mark")

    def _end(self):
        self._proc.terminate()
        self._proc.wait(timeout=10)
        self._proc.stdout.close()

    def stop(self):
        """The values the property took since the spy started, in order, each as xprop prints
        it (atoms joined by ", "; empty for none)."""
        try:
            return self._to_mark(repeat=False)
        finally:
            self._end()
