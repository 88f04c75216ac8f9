"""A private X desktop: Xvfb, a session bus, openbox and a system tray (trayer).

    with Session() as session:
        ...  # session.display is ":N", session.env() the environment for its programs

Xvfb picks a free display itself (-displayfd), so several sessions can run side by side on
one machine. Every process runs in its own process group and is stopped with it; see procs.
"""

import os
import select
import shutil
import subprocess
import tempfile
import time

from . import procs
from .desktop import Desktop
from .xlib import Display

SCREEN_SIZE = (1280, 800)
# Desktop and tray colours: distinct from the portal page and from black, so a screenshot
# (and a pixel test) tells "nothing there" from "a window there".
DESKTOP_COLOUR = "#3a6ea5"
TRAY_HEIGHT = 28
TRAY_TINT = 0xd8d8d8
# The tray reserves no strut: a menu opened at the cursor then touches the cursor with one
# corner, instead of being pushed above the tray.

# Variables a desktop session of the person running the tests may have set, none of which
# may leak into the private one (another display, another session bus, another tray).
_ENV_KEEP = ("PATH", "LANG", "LANGUAGE", "TZ", "LD_LIBRARY_PATH", "ASAN_OPTIONS",
             "UBSAN_OPTIONS", "LSAN_OPTIONS", "SOURCE_DATE_EPOCH")


class SessionError(RuntimeError):
    pass


class PrivateSession:
    """What every private desktop holds: a temporary folder with its logs, a home and a
    runtime folder, and the processes started in it, all stopped by stop() or `with`.

    log_dir: where the processes' output goes (kept after stop); default: the session's
    temporary folder, removed at stop. timeout: seconds allowed for each part to come up.
    sni, when a subclass sets it, is closed at stop before the processes end.
    """

    def __init__(self, prefix, log_dir=None, timeout=60.0):
        self.timeout = timeout
        self.dir = tempfile.mkdtemp(prefix=prefix)
        self.log_dir = log_dir or os.path.join(self.dir, "logs")
        os.makedirs(self.log_dir, exist_ok=True)
        self.home = os.path.join(self.dir, "home")
        self.runtime_dir = os.path.join(self.dir, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime_dir, mode=0o700)
        self.bus_address = None
        self.sni = None
        self._children = []
        self._remove_dir = procs.on_cleanup(lambda: shutil.rmtree(self.dir, ignore_errors=True))

    def stop(self):
        """Stops everything the session started, newest first; safe to call twice."""
        if self.sni is not None:
            self.sni.close()
            self.sni = None
        for child in reversed(self._children):
            child.stop(grace=5.0)
        self._children.clear()
        self._remove_dir()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def add_child(self, child):
        """Makes stop() stop a process started for this session (e.g. the program)."""
        self._children.append(child)
        return child

    def _env(self, session_type):
        """The environment every program of the session shares: nothing of the caller's
        desktop, the session's home, runtime folder and bus."""
        env = {k: v for k, v in os.environ.items() if k in _ENV_KEEP or k.startswith("LC_")}
        env.setdefault("LANG", "C.UTF-8")
        env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_SESSION_TYPE": session_type,
        })
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env


class Session(PrivateSession):
    """Xvfb + private session bus + openbox + trayer, all stopped by stop() or `with`
    (log_dir and timeout: see PrivateSession)."""

    def __init__(self, log_dir=None, timeout=60.0, screen=SCREEN_SIZE):
        super().__init__("maiduo-desktop-", log_dir, timeout)
        self.screen = screen
        self.display = None
        self.bus_child = None
        self.x = None
        self.desktop = None

    # -- life cycle ---------------------------------------------------------------------

    def start(self):
        try:
            self._start_xvfb()
            self.x = Display(self.display)
            self.desktop = Desktop(self)
            self._start_bus()
            self._run(["xsetroot", "-solid", DESKTOP_COLOUR])
            self._start_wm()
            self._start_tray()
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        # The connection goes first: Xlib ends the process when its server vanishes.
        if self.x is not None:
            self.x.close()
            self.x = None
        super().stop()

    # -- environment ----------------------------------------------------------------------

    def env(self, **extra):
        """The environment for a program in this session: nothing of the caller's desktop."""
        env = self._env("x11")
        env["DISPLAY"] = self.display
        env.update({k: v for k, v in extra.items() if v is not None})
        return env

    def spawn(self, name, argv, env=None, cwd=None):
        """Starts a program in the session, logged to log_dir/NAME.log, stopped at stop()."""
        child = procs.Child(name, argv, env=env or self.env(), cwd=cwd,
                            log_path=os.path.join(self.log_dir, f"{name}.log"))
        return self.add_child(child)

    def _run(self, argv):
        subprocess.run(argv, env=self.env(), check=True, timeout=self.timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # -- the parts ------------------------------------------------------------------------

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            width, height = self.screen
            child = procs.Child(
                "xvfb",
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp", "-dpi", "96", "-noreset"],
                env=dict(os.environ), log_path=os.path.join(self.log_dir, "xvfb.log"),
                pass_fds=(write_end,))
            self.add_child(child)
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + self.timeout
            # Xvfb writes the display number once it accepts connections.
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not child.alive():
                    raise SessionError("Xvfb did not start:\n" + child.log_text())
                ready, _, _ = select.select([read_end], [], [], min(left, 0.5))
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        raise SessionError("Xvfb closed -displayfd:\n" + child.log_text())
                    number += chunk
            self.display = ":" + number.decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start_bus(self):
        # A bus of its own: without one, the toolkit's bus library may autolaunch a daemon
        # that outlives the tests, and the tray must not be looked for on the caller's bus.
        if not shutil.which("dbus-daemon"):
            return
        read_end, write_end = os.pipe()
        try:
            child = procs.Child(
                "dbus",
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--address=unix:path={self.runtime_dir}/bus", f"--print-address={write_end}"],
                env=self.env(), log_path=os.path.join(self.log_dir, "dbus.log"),
                pass_fds=(write_end,))
            self.bus_child = self.add_child(child)
            os.close(write_end)
            write_end = None
            address = b""
            deadline = time.monotonic() + self.timeout
            while not address.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not child.alive():
                    raise SessionError("dbus-daemon did not start:\n" + child.log_text())
                ready, _, _ = select.select([read_end], [], [], min(left, 0.5))
                if ready:
                    chunk = os.read(read_end, 256)
                    if not chunk:
                        raise SessionError("dbus-daemon closed its address pipe")
                    address += chunk
            self.bus_address = address.decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def restart_bus(self):
        """Stops the session bus and starts a new one at the same address, as a desktop
        restarting its bus does; the new one has a bus id of its own. Returns once it listens.
        Every program on the old bus has lost it; env() gives the new address."""
        self.bus_child.stop(grace=5.0)
        self._children.remove(self.bus_child)
        self.bus_address = None
        self._start_bus()

    def _start_wm(self):
        self._start_ewmh_wm("openbox", ["openbox", "--sm-disable"])

    def _start_ewmh_wm(self, name, argv):
        """Starts a window manager and waits until it manages windows as EWMH says."""
        child = self.spawn(name, argv)

        def wm_running():
            if not child.alive():
                raise SessionError(f"{name} ended:\n" + child.log_text())
            check = self.x.cardinals(self.x.root, "_NET_SUPPORTING_WM_CHECK")
            if not check or self.x.cardinals(check[0], "_NET_SUPPORTING_WM_CHECK") != check:
                return False
            # The check window comes early in its start-up; a window mapped before the
            # client list and work area exist may never be managed (seen with the tray).
            return (self.x.property(self.x.root, "_NET_CLIENT_LIST") is not None
                    and self.x.property(self.x.root, "_NET_WORKAREA") is not None)

        procs.wait_until(wm_running, self.timeout, message=f"{name} did not come up")

    def _start_tray(self):
        argv = ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "percent",
                "--width", "100", "--height", str(TRAY_HEIGHT), "--SetDockType", "true",
                "--SetPartialStrut", "false", "--expand", "true", "--transparent", "true",
                "--alpha", "0", "--tint", f"0x{TRAY_TINT:06x}", "--iconspacing", "4",
                "--padding", "2"]
        deadline = time.monotonic() + self.timeout
        attempt = 0
        while True:
            attempt += 1
            child = self.spawn("trayer", argv)

            def tray_ready():
                if not child.alive():
                    raise SessionError("trayer ended:\n" + child.log_text())
                panel = self.tray_panel()
                return self.tray_owner() and panel is not None and panel.viewable

            # A panel that is not shown within seconds stays unshown: start it anew.
            try:
                procs.wait_until(tray_ready, min(15.0, max(1.0, deadline - time.monotonic())))
                self.tray_child = child
                return
            except TimeoutError:
                child.stop(grace=2.0)
                self._children.remove(child)
                with open(os.path.join(self.log_dir, "trayer.log"), "a") as log:
                    log.write("harness: the tray panel was not shown; starting trayer again\n")
                if time.monotonic() >= deadline:
                    panel = self.tray_panel()
                    raise SessionError(
                        f"the system tray did not come up after {attempt} starts (tray owner "
                        f"0x{self.tray_owner():x}, panel {panel})") from None

    # -- questions about the desktop ---------------------------------------------------

    def tray_owner(self):
        """The window that owns the tray selection (_NET_SYSTEM_TRAY_S0), or 0."""
        return self.x.selection_owner("_NET_SYSTEM_TRAY_S0")

    def tray_panel(self):
        """WindowInfo of the tray's visible panel (the dock window), or None."""
        for wid in self.x.descendants(self.x.root):
            cls = self.x.wm_class(wid)
            if cls and cls[1].lower() == "trayer" and cls[0] == "panel":
                return self.x.info(wid)
        return None
