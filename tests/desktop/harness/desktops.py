"""Desktops besides openbox + trayer, as users run them, each a Session of its own:

    XfceSession   xfwm4 and XFCE's panel (tasklist and a tray that speaks StatusNotifierItem
                  as well as XEmbed), panel up before the program as at a usual login
    MutterSession GNOME's window manager (mutter --x11) alone, with trayer for the tray: the
                  window manager's rules without a whole GNOME desktop
    MutterSniSession  mutter with a tray as GNOME's AppIndicator extension is one: a
                  StatusNotifierWatcher that is its own host (sniwatcher.py), which reaches the
                  program only over the session bus
    SwaySession   sway (a tiling Wayland compositor, with XWayland) and waybar's tray, which
                  speaks StatusNotifierItem only; run by an unprivileged user (sway refuses
                  root); see swaysession.py
"""

import os
import pwd
import subprocess
import textwrap

from . import procs
from .session import Session, SessionError
from .sni import SYSTEM_PYTHON, StatusNotifier

PANEL_XML = textwrap.dedent("""\
    <?xml version="1.0" encoding="UTF-8"?>
    <channel name="xfce4-panel" version="1.0">
      <property name="configver" type="int" value="2"/>
      <property name="panels" type="array">
        <value type="int" value="1"/>
        <property name="dark-mode" type="bool" value="false"/>
        <property name="panel-1" type="empty">
          <property name="position" type="string" value="p=8;x=640;y=786"/>
          <property name="length" type="uint" value="100"/>
          <property name="position-locked" type="bool" value="true"/>
          <property name="size" type="uint" value="28"/>
          <property name="plugin-ids" type="array">
            <value type="int" value="1"/>
            <value type="int" value="2"/>
            <value type="int" value="3"/>
          </property>
        </property>
      </property>
      <property name="plugins" type="empty">
        <property name="plugin-1" type="string" value="tasklist"/>
        <property name="plugin-2" type="string" value="separator">
          <property name="expand" type="bool" value="true"/>
          <property name="style" type="uint" value="0"/>
        </property>
        <property name="plugin-3" type="string" value="systray">
          <property name="square-icons" type="bool" value="true"/>
        </property>
      </property>
    </channel>
    """)


class XfceSession(Session):
    """Xvfb, a session bus, xfwm4 and xfce4-panel (tasklist, tray); ready when the panel's
    StatusNotifierItem host has registered."""

    def env(self, **extra):
        env = super().env(**extra)
        env.setdefault("XDG_CURRENT_DESKTOP", "XFCE")
        env.setdefault("NO_AT_BRIDGE", "1")  # no accessibility bus to start with each GTK program
        return env

    def _start_wm(self):
        child = self.spawn("xfwm4", ["xfwm4", "--compositor=off", "--sm-client-disable"])

        def wm_running():
            if not child.alive():
                raise SessionError("xfwm4 ended:\n" + child.log_text())
            # xfwm4 writes its client list only once it manages a client.
            check = self.x.cardinals(self.x.root, "_NET_SUPPORTING_WM_CHECK")
            return bool(check) and self.x.property(self.x.root, "_NET_SUPPORTED") is not None

        procs.wait_until(wm_running, self.timeout, message="xfwm4 did not come up")

    # False: the panel comes only when start_panel() is called (a program that starts first).
    panel_first = True

    def _start_tray(self):
        self.sni = StatusNotifier(self.bus_address)
        if self.panel_first:
            self.start_panel()

    def start_panel(self):
        folder = os.path.join(self.home, ".config", "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "xfce4-panel.xml"), "w") as f:
            f.write(PANEL_XML)
        child = self.spawn("xfce4-panel", ["xfce4-panel", "--sm-client-disable"])

        def ready():
            if not child.alive():
                raise SessionError("xfce4-panel ended:\n" + child.log_text())
            return self.sni.host_ready() and self.tray_owner()

        procs.wait_until(ready, self.timeout, message="XFCE's panel and its tray did not come up")
        self.tray_child = child

    def tray_panel(self):
        """WindowInfo of the panel that holds the tray (XEmbed icons dock in it), or None."""
        panels = []
        for wid in self.x.descendants(self.x.root):
            if self.x.wm_class(wid) == ("xfce4-panel", "Xfce4-panel"):
                info = self.x.info(wid)
                if info is not None and info.viewable:
                    panels.append(info)
        # Its helper windows are small and unmapped; the panel is the bar.
        return max(panels, key=lambda info: info.width * info.height, default=None)


class XfceLaterPanelSession(XfceSession):
    """XFCE with its panel started after the program (autostart racing the panel)."""
    panel_first = False


class MutterSession(Session):
    """Xvfb, a session bus, mutter as an X11 window manager and trayer's tray."""

    def env(self, **extra):
        env = super().env(**extra)
        env.setdefault("NO_AT_BRIDGE", "1")
        env.setdefault("GSETTINGS_BACKEND", "memory")  # no dconf service to start
        return env

    def _start_wm(self):
        self._start_ewmh_wm("mutter", ["mutter", "--x11", "--replace", "--sm-disable"])


def start_sni_watcher(session):
    """Starts sniwatcher.py on the session's bus; session.sni then asks it and the items."""
    watcher = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sniwatcher.py")
    child = session.spawn("sniwatcher", [SYSTEM_PYTHON, watcher, session.bus_address])
    session.sni = StatusNotifier(session.bus_address)

    def ready():
        if not child.alive():
            raise SessionError("the StatusNotifierWatcher ended:\n" + child.log_text())
        return session.sni.host_ready()

    procs.wait_until(ready, session.timeout, message="the StatusNotifierWatcher did not come up")


class _WatcherTray:
    """A tray that is a StatusNotifierWatcher on the bus: no XEmbed tray, no panel of its own."""

    def tray_owner(self):
        return 0

    def tray_panel(self):
        return None


class MutterSniSession(_WatcherTray, MutterSession):
    """Xvfb, a session bus, mutter and a StatusNotifierWatcher with its host (no XEmbed tray)."""

    def _start_tray(self):
        start_sni_watcher(self)


class MutterWaylandSession(_WatcherTray, Session):
    """GNOME's compositor on Wayland, headless (mutter --wayland --headless): a private session
    bus, mutter with one virtual monitor, its XWayland, and a pointer and keyboard through its
    remote desktop interface (mutterinput.py); for a tray, a StatusNotifierWatcher that is its
    own host, as GNOME's AppIndicator extension is (sniwatcher.py).

    display is XWayland's: the program runs through it as it starts by itself in a Wayland
    session, or as a Wayland client with QT_QPA_PLATFORM=wayland. The X11 tools of the other
    sessions see XWayland's windows only; a Wayland client is seen through what its page tells
    the portal. wayland_display names mutter's socket. Pictures of the screen need a screen cast
    (PipeWire), which a test machine lacks: there are none."""

    def start(self):
        try:
            self._start_bus()
            self._start_mutter()
            from .desktop import Desktop
            from .xlib import Display
            self.x = Display(self.display)
            self.desktop = Desktop(self)
            self._start_input()
            start_sni_watcher(self)
        except BaseException:
            self.stop()
            raise
        return self

    def env(self, **extra):
        env = super().env(**extra)
        env.setdefault("NO_AT_BRIDGE", "1")
        env.setdefault("GSETTINGS_BACKEND", "memory")
        env["XDG_SESSION_TYPE"] = "wayland"
        env.setdefault("XDG_CURRENT_DESKTOP", "GNOME")
        if getattr(self, "wayland_display", None):
            env["WAYLAND_DISPLAY"] = self.wayland_display
        if self.display is None:
            env.pop("DISPLAY", None)
        return env

    def _start_mutter(self):
        self.wayland_display = None
        name = f"wayland-maiduo-{os.getpid()}-{id(self) & 0xffff:x}"
        width, height = self.screen
        child = self.spawn("mutter", ["mutter", "--wayland", "--headless", "--sm-disable",
                                      "--virtual-monitor", f"{width}x{height}",
                                      f"--wayland-display={name}"])

        def up():
            if not child.alive():
                raise SessionError("mutter ended:\n" + child.log_text()[-3000:])
            log = child.log_text()
            marker = "Using public X11 display "
            if marker not in log or not os.path.exists(os.path.join(self.runtime_dir, name)):
                return False
            self.display = log.split(marker, 1)[1].split(",", 1)[0].strip()
            return True

        procs.wait_until(up, self.timeout, message="mutter did not come up")
        self.wayland_display = name
        self.mutter = child
        # XWayland asks for the cookie mutter wrote; its own user may connect without one, as
        # the X tools here and the programs of this session do.
        cookies = [n for n in os.listdir(self.runtime_dir) if n.startswith(".mutter-Xwaylandauth.")]
        if not cookies:
            raise SessionError("mutter wrote no cookie for XWayland")
        env = dict(self.env(), XAUTHORITY=os.path.join(self.runtime_dir, cookies[0]))
        user = pwd.getpwuid(os.getuid()).pw_name
        subprocess.run(["xhost", f"+si:localuser:{user}"], env=env, check=True, timeout=self.timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _start_input(self):
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutterinput.py")
        self.input = procs.Child("mutterinput", [SYSTEM_PYTHON, helper, self.bus_address],
                                 env=self.env(), log_path=os.path.join(self.log_dir, "mutterinput.log"),
                                 talk=True)
        self.add_child(self.input)
        line = self.input.popen.stdout.readline().strip()
        if line != "ready":
            raise SessionError("no pointer from mutter's remote desktop:\n" + self.input.log_text())

    def tell_input(self, *words):
        self.input.popen.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.input.popen.stdin.flush()
        answer = self.input.popen.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"input {words}: {answer or self.input.log_text()[-2000:]}")

    # -- what a person does with the pointer and the keys ------------------------------

    def move(self, x, y):
        self.tell_input("move", int(x), int(y))

    def button(self, button, down):
        self.tell_input("button", button, "press" if down else "release")

    def click(self, x, y, button=1):
        # Onto the place from beside it: mutter looks again at what is under the pointer when
        # it moves, not when a window comes or goes beneath it.
        self.move(x + 1, y)
        self.move(x, y)
        self.button(button, True)
        self.button(button, False)

    def key(self, *keys):
        """Key strokes by name ("Escape", "m", "alt+space"; mutterinput.KEYS)."""
        from .mutterinput import KEYS
        for stroke in keys:
            codes = [KEYS[name] for name in stroke.split("+")]
            for code in codes:
                self.tell_input("key", code, "press")
            for code in reversed(codes):
                self.tell_input("key", code, "release")
