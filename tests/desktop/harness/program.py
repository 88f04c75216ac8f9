"""The program under test, started in a Session against a Portal, seen as a person sees it.

    program = Program(session, program_dir, portal, browser).start()
    program.wait_page()                 # main window shown with the portal's TV page
    program.open_menu()                 # right click on the docked icon
    program.choose("窗体前端显示")       # Down ... Return, as a person would
    program.choose("更换皮肤", "水晶眩蓝", via="mouse")
"""

import os
import socket
import struct
import subprocess

from . import procs
from .image import close

TITLE = "麦朵网络电视"
# The tray menu as a person sees it, top to bottom; "-" is a separator.
MENU = ["窗体前端显示", "更换皮肤", "-", "官方主页", "用户帮助", "软件说明", "软件论坛",
        "关于我们", "-", "最小化", "退出"]
SKIN_MENU = ["极速快车", "简约生活", "可爱苹果", "默认皮肤", "水晶眩蓝"]
SUBMENUS = {"更换皮肤": SKIN_MENU}
EXECUTABLE = "maiduo-tv"
# The program's media controls on the session bus (MPRIS).
PLAYER = "org.mpris.MediaPlayer2.maiduo_tv"


class Program:
    """One run of the program; stop() (or the session's stop) ends it."""

    def __init__(self, session, program_dir, portal, browser=None, cwd=None, env=None,
                 name="program"):
        self.session = session
        self.desktop = session.desktop
        self.x = session.x
        self.program_dir = os.path.abspath(program_dir)
        self.portal = portal
        self.browser = browser
        self.cwd = cwd or self.program_dir
        self.extra_env = env or {}
        self.name = name
        self.child = None

    # -- life cycle -------------------------------------------------------------------

    def environment(self):
        env = self.session.env(QTWEBENGINE_CHROMIUM_FLAGS=self.portal.chromium_flags())
        if os.geteuid() == 0:
            # The browser engine's sandbox cannot run as root.
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        if self.browser is not None:
            env = self.browser.env(env)
        env.update(self.extra_env)
        return env

    def start(self):
        executable = os.path.join(self.program_dir, EXECUTABLE)
        if not os.access(executable, os.X_OK):
            raise FileNotFoundError(f"no program at {executable}")
        self.child = self.session.spawn(self.name, [executable], env=self.environment(),
                                        cwd=self.cwd)
        return self

    @property
    def pid(self):
        return self.child.pid

    def alive(self):
        return self.child.alive()

    def wait_exit(self, timeout=30.0):
        """The exit status once the process ended (negative: killed by that signal)."""
        status = self.child.wait(timeout)
        if status is None:
            raise TimeoutError(f"the program still runs after {timeout:.0f} s")
        return status

    def wait_helpers_gone(self, timeout=30.0):
        """After the program ended: waits until none of its helper processes is left.

        The browser engine's helpers (zygote, renderers, GPU and utility processes) end by
        themselves when their channel to the program closes, so a moment after it: on a busy
        machine some are still going when the program's exit is seen. Raises AssertionError
        naming those still there after timeout seconds.
        """
        try:
            procs.wait_until(lambda: not self.child.group_alive(), timeout)
        except TimeoutError:
            raise AssertionError("helper processes outlived the program:\n"
                                 + "\n".join(self.child.group_left())) from None

    def stop(self):
        """Ends the program (SIGTERM, then SIGKILL) and its helper processes."""
        return self.child.stop(grace=15.0) if self.child else None

    def log(self):
        """The program's output so far (stdout and stderr)."""
        return self.child.log_text() if self.child else ""

    # -- windows ----------------------------------------------------------------------

    def _toplevels(self):
        """(window, title) of every client window of the program (mapped or not)."""
        found = []
        for wid in self.x.descendants(self.x.root):
            if self.x.pid(wid) != self.pid:
                continue
            title = self.x.title(wid)
            if title is None:
                continue
            found.append((wid, title))
        return found

    def main_window(self):
        """The main window's id (shown or hidden), or None before it exists."""
        for wid, title in self._toplevels():
            if title != TITLE or self.x.cardinals(wid, "WM_TRANSIENT_FOR"):
                continue
            types = self.x.atom_names(wid, "_NET_WM_WINDOW_TYPE")
            if "_NET_WM_WINDOW_TYPE_DIALOG" in types:
                continue
            info = self.x.info(wid)
            # Qt 6.8 titles every untitled window after the application name, the title, so
            # the toolkit's hidden 1x1 helper window carries it too.
            if info is not None and not info.override_redirect and (info.width, info.height) != (1, 1):
                return wid
        return None

    def dialogs(self, title=None):
        """Shown dialog windows of the program (error boxes, message boxes, about windows)."""
        main = self.main_window()
        found = []
        for wid, wtitle in self._toplevels():
            if wid == main or (title is not None and wtitle != title):
                continue
            info = self.x.info(wid)
            if info is None or not info.viewable or info.override_redirect:
                continue
            found.append(wid)
        return found

    def main_info(self):
        """WindowInfo of the main window (its client area), or None."""
        wid = self.main_window()
        return self.x.info(wid) if wid else None

    def full_screen_windows(self):
        """Shown windows of the program that cover the whole screen."""
        found = []
        for wid in self.desktop.windows(pid=self.pid, viewable=True):
            info = self.x.info(wid)
            size = (info.width, info.height) if info else None
            if size == tuple(self.session.screen) and not info.override_redirect:
                found.append(wid)
        return found

    def main_shown(self):
        info = self.main_info()
        return info is not None and info.viewable

    def in_taskbar(self):
        """True when the window manager lists the main window (_NET_CLIENT_LIST)."""
        wid = self.main_window()
        return wid is not None and wid in self.desktop.client_list()

    def wait_main_window(self, shown=True, timeout=60.0):
        """Waits until the main window exists and is shown (or hidden); returns its id."""
        def ready():
            self._check_alive()
            wid = self.main_window()
            info = self.x.info(wid) if wid else None
            return wid if info is not None and info.viewable == shown else None
        return procs.wait_until(ready, timeout, message=(
            f"the main window was not {'shown' if shown else 'hidden'} within {timeout:.0f} s"))

    def _check_alive(self):
        if not self.alive():
            raise AssertionError(f"the program ended with status {self.child.returncode()}:\n"
                                 + self.log()[-4000:])

    # -- the page ---------------------------------------------------------------------

    def grab_main(self):
        """An Image of the main window's client area as on screen now."""
        info = self.main_info()
        if info is None:
            raise AssertionError("no main window")
        return self.desktop.grab(info.geometry)

    def page_origin(self, image=None):
        """Screen position of the TV page's top-left corner, found by its header colour."""
        image = image or self.grab_main()
        found = image.find_run(self.portal.theme["header"], 60)
        return None if found is None else (image.left + found[0], image.top + found[1])

    def page_mismatches(self, image=None):
        """The TV page's sample points that do not show their colour; [] when it is shown."""
        image = image or self.grab_main()
        origin = self.page_origin(image)
        if origin is None:
            return ["the page header is nowhere in the window"]
        wrong = []
        for px, py, colour in self.portal.tv_points():
            sx, sy = origin[0] + px, origin[1] + py
            if not (image.left <= sx < image.left + image.width
                    and image.top <= sy < image.top + image.height):
                wrong.append(f"({px}, {py}) is outside the window")
                continue
            seen = image.at_screen(sx, sy)
            if not close(seen, colour, 16):
                wrong.append(f"({px}, {py}) shows {seen}, not {colour}")
        return wrong

    def wait_page(self, timeout=90.0):
        """Waits until the main window is shown with the TV page in it; returns the Image."""
        self.wait_main_window(True, timeout)
        last = []

        def shown():
            self._check_alive()
            image = self.grab_main()
            last[:] = self.page_mismatches(image)
            return image if not last else None
        try:
            return procs.wait_until(shown, timeout, interval=0.5)
        except TimeoutError:
            raise AssertionError("the TV page did not appear in the main window: "
                                 + "; ".join(last)) from None

    # -- the tray icon and its menu -------------------------------------------------

    def tray_icon(self):
        """WindowInfo of the program's icon docked in the tray, or None."""
        icons = self.desktop.docked_icons(self.pid)
        return icons[0] if icons else None

    def wait_tray_icon(self, timeout=60.0):
        def docked():
            self._check_alive()
            return self.tray_icon()
        return procs.wait_until(docked, timeout, message="the program's icon never docked")

    def click_icon(self, button=1, at=None):
        """Clicks the docked icon (at its centre, or at offset `at` inside it)."""
        icon = self.wait_tray_icon()
        dx, dy = at if at is not None else (icon.width // 2, icon.height // 2)
        self.desktop.click(icon.x + dx, icon.y + dy, button=button)
        return (icon.x + dx, icon.y + dy)

    def menu(self):
        """WindowInfo of the open tray menu (the topmost menu of the program), or None."""
        menus = self.desktop.menus(self.pid)
        return menus[-1] if menus else None

    def menus(self):
        """Every open menu of the program (menu and open submenus), top first."""
        return self.desktop.menus(self.pid)

    def wait_until_menu(self, timeout=30.0):
        """Waits until a menu of the program is open; returns it."""
        return procs.wait_until(self.menu, timeout, message="no menu opened")

    def open_menu(self, at=None, timeout=30.0):
        """Right click on the docked icon; waits until the menu is shown and returns it."""
        self.click_icon(button=3, at=at)
        menu = self.wait_until_menu(timeout)
        self.wait_painted(menu, timeout)
        return menu

    def wait_painted(self, window_info, timeout=30.0):
        """Waits until a window shows a steady picture with something drawn in it.

        A menu takes the keyboard when it is shown; once it is painted, keys reach it.
        """
        def painted():
            picture = self._steady(window_info)
            if picture is None:
                return None
            first = picture.pixel(picture.width // 2, picture.height // 2)
            return picture if picture.fraction(first, 0) < 0.97 else None
        return procs.wait_until(painted, timeout, interval=0.05,
                                message="the window was never painted")

    def wait_menu_closed(self, timeout=30.0):
        procs.wait_until(lambda: not self.menus(), timeout,
                         message="the tray menu stayed open")

    def choose(self, *path, via="keys", open_menu=True):
        """Picks a menu item by its caption(s), as a person would.

        path: "退出", or "更换皮肤", "水晶眩蓝" for a submenu item. via="keys" walks with
        Down/Right/Return; via="mouse" points at the item and clicks it. Opens the menu
        first unless open_menu is False.
        """
        if open_menu:
            self.open_menu()
        items = MENU
        for depth, caption in enumerate(path):
            entries = [c for c in items if c != "-"]
            index = entries.index(caption)
            last = depth == len(path) - 1
            if via == "keys":
                # Nothing is lit in a menu opened by a click; a submenu opened with Right
                # starts with its first item lit.
                downs = index + 1 if depth == 0 else index
                self.desktop.key(*(["Down"] * downs), "Return" if last else "Right")
            else:
                menu = procs.wait_until(lambda: self._menu_at_depth(depth), 30.0,
                                        message="the submenu did not open")
                x, y = self.item_centre(menu, index)
                self.desktop.click(x, y)
            if not last:
                items = SUBMENUS[caption]
                submenu = procs.wait_until(lambda: self._menu_at_depth(depth + 1), 30.0,
                                           message=f"the submenu of {caption} did not open")
                self.wait_painted(submenu)

    def _menu_at_depth(self, depth):
        menus = self.menus()
        return menus[len(menus) - 1 - depth] if len(menus) > depth else None

    def item_centre(self, menu, index):
        """Centre of the index-th item (separators not counted) of an open menu.

        Found as a person finds it: the pointer goes down the menu, and each item shows
        where it is by lighting up under the pointer.
        """
        # A picture with nothing lit: the pointer rests just beside the menu first.
        side = menu.x - 6 if menu.x >= 6 else menu.x + menu.width + 6
        self.desktop.move(side, menu.y + menu.height // 2)
        plain = procs.wait_until(lambda: self._steady(menu), 10.0,
                                 message="the menu did not settle")
        x = menu.x + menu.width // 2
        y, found, wait = menu.y + 4, -1, 5.0
        while y < menu.y + menu.height - 2:
            self.desktop.move(x, y)
            band = self._lit_band(menu, plain, y, wait)
            wait = 1.5
            if band is None:
                y += 3  # a separator or the border: nothing lights up here
                continue
            found += 1
            if found == index:
                return (x, (band[0] + band[1]) // 2)
            y = band[1] + 3
        raise AssertionError(f"the menu has no item {index}")

    def _steady(self, menu):
        first = self.desktop.grab(menu.geometry)
        second = self.desktop.grab(menu.geometry)
        return second if first.rgb == second.rgb else None

    def _lit_band(self, menu, plain, y, timeout):
        """The rows (first, last) of the item lit under the pointer at y, or None."""
        def lit():
            rows = self.desktop.grab(menu.geometry).differing_rows(plain)
            rows = [r + menu.y for r in rows]
            if (y - menu.y) < 0 or not rows:
                return None
            # The contiguous run of changed rows around the pointer.
            changed = set(rows)
            if y not in changed:
                return None
            first = last = y
            while first - 1 in changed:
                first -= 1
            while last + 1 in changed:
                last += 1
            return (first, last)
        try:
            return procs.wait_until(lit, timeout, interval=0.15)
        except TimeoutError:
            return None


# A skin file of another version: it announces 16 bytes, which unpack to something that is
# not a version-20000 package.
OLDER_SKIN_FILE = struct.pack("<i", 16) + b"\xff" * 40


def program_copy(folder, source, unopenable_skins=(), skin_files=None):
    """A program folder at folder that runs the program of source (links to it).

    Each name in unopenable_skins (e.g. "水晶眩蓝") becomes a skin file that exists but cannot
    be opened, even by root: a socket file, on which open() fails with ENXIO. skin_files maps
    a name to the bytes its skin file holds instead of the shipped one (e.g. OLDER_SKIN_FILE).
    """
    skins = os.path.join(folder, "skins")
    os.makedirs(skins)
    os.symlink(os.path.join(source, EXECUTABLE), os.path.join(folder, EXECUTABLE))
    source_skins = os.path.join(source, "skins")
    if os.path.isdir(source_skins):
        for name in os.listdir(source_skins):
            os.symlink(os.path.join(source_skins, name), os.path.join(skins, name))

    def replaced(skin):
        path = os.path.join(skins, f"{skin}.skn")
        if os.path.lexists(path):
            os.unlink(path)
        return path

    for skin in unopenable_skins:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.bind(replaced(skin))
    for skin, content in (skin_files or {}).items():
        with open(replaced(skin), "wb") as f:
            f.write(content)
    return folder


def raise_by_media_controls(env, timeout=30.0):
    """Calls Raise on the program's media controls, as a desktop's media applet does, once the
    program owns its name on the bus of env; the finished dbus-send of the call."""
    def call(*argv):
        return subprocess.run(["dbus-send", "--session", "--print-reply", *argv], env=env,
                              capture_output=True, text=True, timeout=30, stdin=subprocess.DEVNULL)
    procs.wait_until(lambda: "true" in call(
        "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner", f"string:{PLAYER}").stdout, timeout,
        message=f"no {PLAYER} on the bus")
    return call(f"--dest={PLAYER}", "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Raise")
