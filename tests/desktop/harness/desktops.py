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

    def stop(self):
        sni = getattr(self, "sni", None)
        if sni is not None:
            sni.close()
        super().stop()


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


class MutterSniSession(MutterSession):
    """Xvfb, a session bus, mutter and a StatusNotifierWatcher with its host (no XEmbed tray)."""

    def _start_tray(self):
        watcher = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sniwatcher.py")
        child = self.spawn("sniwatcher", [SYSTEM_PYTHON, watcher, self.bus_address])
        self.sni = StatusNotifier(self.bus_address)

        def ready():
            if not child.alive():
                raise SessionError("the StatusNotifierWatcher ended:\n" + child.log_text())
            return self.sni.host_ready()

        procs.wait_until(ready, self.timeout, message="the StatusNotifierWatcher did not come up")

    def tray_owner(self):
        return 0

    def tray_panel(self):
        return None

    def stop(self):
        sni = getattr(self, "sni", None)
        if sni is not None:
            sni.close()
        super().stop()
