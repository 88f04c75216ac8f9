"""The screen saver while the TV plays: held off in the shown window and in full screen,
released when the window hides, when playback stops and when the program ends. Read from the X
server (the screen saver extension's state, with a screen saver timeout of a few seconds) and
from a desktop screen-saver service on the session bus."""

import os
import re
import textwrap
import unittest

from harness.portal import CHANNEL_LAYOUT
from harness.screensaver import ScreenSaverChecks
from harness.sni import python_with_gi
from harness.testcase import DesktopTestCase

# A desktop screen-saver service on the session bus that writes down what it is asked.
FAKE_SERVICE = textwrap.dedent("""
    import sys
    from gi.repository import Gio, GLib
    out = open(sys.argv[1], "w", buffering=1)
    XML = '''<node><interface name="org.freedesktop.ScreenSaver">
      <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
        <arg type="u" direction="out"/></method>
      <method name="UnInhibit"><arg type="u" direction="in"/></method>
    </interface></node>'''
    cookies = [0]
    def call(conn, sender, path, iface, method, args, invocation):
        if method == "Inhibit":
            cookies[0] += 1
            print("inhibit", cookies[0], args[0], file=out)
            invocation.return_value(GLib.Variant("(u)", (cookies[0],)))
        else:
            print("uninhibit", args[0], file=out)
            invocation.return_value(None)
    def acquired(conn, name):
        conn.register_object("/org/freedesktop/ScreenSaver",
                             Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call, None, None)
    def owned(conn, name):
        print("ready", file=out)
    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.ScreenSaver",
                     Gio.BusNameOwnerFlags.NONE, acquired, owned, None)
    GLib.MainLoop().run()
""")


class ScreenSaverTest(ScreenSaverChecks, DesktopTestCase):
    channel = True

    def enter_full_screen(self):
        origin = self.program.page_origin()
        x, y, w, h = CHANNEL_LAYOUT["fullscreen"]
        self.desktop.click(origin[0] + x + w // 2, origin[1] + y + h // 2)
        self.portal.wait_event("fullscreen", where=lambda e: e["on"] == "1")

    # -- tests --------------------------------------------------------------------------

    def test_held_off_while_seen_released_while_hidden_or_paused(self):
        self.assertHeldOff()
        self.shot("playing, idle")
        # hidden to the tray the TV plays on, unseen: the screen may blank
        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)
        self.assertComesOn()
        self.program.click_icon(1)
        self.program.wait_main_window(shown=True)
        self.assertHeldOff()
        self.assertPageShown()
        # paused by the viewer (the page's space bar)
        self.desktop.key("space")
        self.portal.wait_event("pause")
        self.assertComesOn()
        self.desktop.key("space")
        self.portal.wait_event("playing", where=lambda e: float(e["time"]) > 0)
        self.assertHeldOff()

    def test_held_off_in_full_screen_and_released_when_the_program_ends(self):
        self.enter_full_screen()
        self.assertHeldOff()
        self.shot("full screen, idle")
        self.desktop.key("Escape")
        self.portal.wait_event("fullscreen", where=lambda e: e["on"] == "0")
        self.program.choose("退出")
        self.program.wait_exit()
        self.assertComesOn()

    def test_desktop_service_is_asked_and_released(self):
        python = python_with_gi()
        if python is None:
            self.skipTest("no Python with the GObject bindings (python3-gi) for the service")
        self.program.stop()
        calls = os.path.join(self.session.dir, "screensaver-calls.txt")
        open(calls, "w").close()
        service = self.session.spawn("screensaver-service", [python, "-c", FAKE_SERVICE, calls])

        def said():
            with open(calls, encoding="utf-8") as f:
                return f.read()
        self.desktop.wait(lambda: "ready" in said(),
                          message="the stand-in service did not start")
        self.program = self.start_program_run(name="with-service")
        self.portal.wait_event("playing")

        def ours():
            """(cookie, held) of the program's own inhibitions, by the name it gives; the
            browser engine asks the service too, under the executable's path."""
            log = said()
            given = re.findall(r"^inhibit (\d+) maiduo-tv$", log, re.M)
            released = set(re.findall(r"^uninhibit (\d+)$", log, re.M))
            return [(cookie, cookie not in released) for cookie in given]

        self.desktop.wait(lambda: ours() and ours()[-1][1],
                          message="the program never asked the service to inhibit")
        self.program.choose("最小化")
        self.desktop.wait(lambda: not any(held for _, held in ours()),
                          message="hidden, the program kept its inhibition")
        self.program.click_icon(1)
        self.desktop.wait(lambda: len(ours()) == 2 and ours()[-1][1],
                          message="shown again, no new inhibition")
        service.stop()


if __name__ == "__main__":
    unittest.main()
