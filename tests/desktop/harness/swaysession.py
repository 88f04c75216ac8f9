"""sway (a tiling Wayland compositor, with XWayland) and waybar's tray, headless.

sway refuses to run as root: as root, the session, its bus and the programs in it run as the
unprivileged user USER (made by the set-up script); otherwise as the caller.

    with SwaySession() as sway:
        child = sway.spawn("program", [...], env=sway.env(QT_QPA_PLATFORM="wayland"))
        sway.tree()                      # swaymsg -t get_tree
        sway.screenshot(path)            # grim
        sway.sni                         # StatusNotifier of waybar's tray
"""

import json
import os
import pwd
import shutil
import subprocess
import textwrap

from . import procs
from .session import PrivateSession, SessionError
from .sni import StatusNotifier

USER = "maiduo-desktop"
SCREEN_SIZE = (1280, 800)


def available():
    """Why a sway session cannot be had here, or None."""
    for tool in ("sway", "waybar", "swaymsg", "dbus-daemon", "setpriv"):
        if not shutil.which(tool):
            return f"{tool} is not installed"
    if os.geteuid() == 0:
        try:
            pwd.getpwnam(USER)
        except KeyError:
            return f"no user {USER} to run sway as (scripts/setup-deps.sh makes one)"
    return None


class SwaySession(PrivateSession):
    def __init__(self, log_dir=None, timeout=60.0):
        super().__init__("maiduo-sway-", log_dir, timeout)
        os.chmod(self.dir, 0o755)
        if os.geteuid() == 0:
            entry = pwd.getpwnam(USER)
            self.uid, self.gid = entry.pw_uid, entry.pw_gid
        else:
            self.uid, self.gid = os.getuid(), os.getgid()
        os.makedirs(os.path.join(self.home, ".config", "sway"))
        os.makedirs(os.path.join(self.home, ".config", "waybar"))
        self.wayland_display = None
        self.x_display = None

    # -- life cycle ---------------------------------------------------------------------

    def start(self):
        try:
            self._write_config()
            for path, _, files in os.walk(self.dir):
                if path.startswith(self.log_dir):
                    continue
                os.chown(path, self.uid, self.gid)
                for name in files:
                    os.chown(os.path.join(path, name), self.uid, self.gid)
            self._start_bus()
            self._start_sway()
        except BaseException:
            self.stop()
            raise
        return self

    # -- running things in it -----------------------------------------------------------

    def env(self, **extra):
        env = self._env("wayland")
        env.update({
            "USER": pwd.getpwuid(self.uid).pw_name,
            "XDG_CURRENT_DESKTOP": "sway",
            "NO_AT_BRIDGE": "1",
        })
        if self.wayland_display:
            env["WAYLAND_DISPLAY"] = self.wayland_display
            env["SWAYSOCK"] = self.swaysock
        if self.x_display:
            env["DISPLAY"] = self.x_display
        env.update({k: v for k, v in extra.items() if v is not None})
        return {k: v for k, v in env.items() if v is not None}

    def _as_user(self, argv):
        if os.geteuid() != 0:
            return argv
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups"] + argv

    def spawn(self, name, argv, env=None, cwd=None):
        child = procs.Child(name, self._as_user(argv), env=env or self.env(), cwd=cwd,
                            log_path=os.path.join(self.log_dir, f"{name}.log"))
        return self.add_child(child)

    def run(self, argv, **kwargs):
        return subprocess.run(self._as_user(argv), env=self.env(), capture_output=True,
                              text=True, timeout=30, **kwargs)

    def tree(self):
        done = self.run(["swaymsg", "-t", "get_tree", "--raw"])
        return json.loads(done.stdout) if done.returncode == 0 else {}

    def windows(self):
        """Every window of the tree: dicts of sway's nodes that have a pid."""
        found = []

        def walk(node, floating=False):
            if node.get("pid"):
                found.append(dict(node, floating_node=floating))
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)
        walk(self.tree())
        return found

    def screenshot(self, path):
        target = os.path.join(self.dir, "shot.png")
        if self.run(["grim", target]).returncode == 0:
            shutil.copyfile(target, path)
            return path
        return None

    # -- the parts ------------------------------------------------------------------------

    def _write_config(self):
        width, height = SCREEN_SIZE
        # waybar 0.9.17 logs "basic_string::_M_create" for this output and goes on: it cuts
        # the description at a "(" that the headless "Headless output 1" lacks, catches its own
        # length_error and still makes the bar and its tray. The line is harmless here.
        with open(os.path.join(self.home, ".config", "sway", "config"), "w") as f:
            f.write(textwrap.dedent(f"""\
                output HEADLESS-1 resolution {width}x{height} bg #3a6ea5 solid_color
                xwayland enable
                exec sh -c 'echo "$DISPLAY" > "$XDG_RUNTIME_DIR/x-display"'
                bar {{
                    swaybar_command waybar
                }}
                """))
        with open(os.path.join(self.home, ".config", "waybar", "config"), "w") as f:
            json.dump({"layer": "top", "position": "bottom", "height": 28,
                       "modules-right": ["tray"], "tray": {"spacing": 4}}, f)

    def _start_bus(self):
        address = f"unix:path={self.runtime_dir}/bus"
        child = self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                    f"--address={address}"])
        procs.wait_until(lambda: os.path.exists(f"{self.runtime_dir}/bus") or not child.alive(),
                         self.timeout, message="dbus-daemon did not start")
        if not child.alive():
            raise SessionError("dbus-daemon ended:\n" + child.log_text())
        self.bus_address = address

    def _start_sway(self):
        env = self.env(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                       WLR_RENDERER="pixman", WLR_HEADLESS_OUTPUTS="1")
        child = self.spawn("sway", ["sway", "--unsupported-gpu"], env=env)
        self.sni = StatusNotifier(self.bus_address,
                                  run_as=(self.uid, self.gid) if os.geteuid() == 0 else None)

        def up():
            if not child.alive():
                raise SessionError("sway ended:\n" + child.log_text()[-3000:])
            sockets = [n for n in os.listdir(self.runtime_dir) if n.startswith("sway-ipc.")]
            displays = [n for n in os.listdir(self.runtime_dir)
                        if n.startswith("wayland-") and not n.endswith(".lock")]
            x_file = os.path.join(self.runtime_dir, "x-display")
            if not (sockets and displays and os.path.exists(x_file)):
                return False
            self.swaysock = os.path.join(self.runtime_dir, sockets[0])
            self.wayland_display = displays[0]
            with open(x_file) as f:
                self.x_display = f.read().strip() or None
            return True

        procs.wait_until(up, self.timeout, message="sway did not come up")
        try:
            procs.wait_until(self.sni.host_ready, self.timeout)
        except TimeoutError:
            message = "waybar's tray did not register as a StatusNotifier host"
            if self.sni.last_error is not None:
                message += f"; the last probe failed: {self.sni.last_error}"
            # waybar says why its tray could not register (its lines carry a lower-case level).
            said = [line for line in child.log_text().splitlines() if "] [error] " in line]
            if said:
                message += "; waybar said:\n" + "\n".join(said[-5:])
            raise TimeoutError(message) from None
