"""Every way the program is ended, in the window and with the channel in full screen: the
desktop's media controls' Quit, SIGTERM (a logout), SIGINT (Ctrl+C), SIGHUP (its terminal
closed), the program's key Ctrl+Q and 退出 from the panel's menu. Each ends with status 0, no crash, the login and the
page's local storage written down, and the single-instance lock free for the next start."""

import fcntl
import glob
import os
import re
import shutil
import signal
import subprocess
import unittest

from harness.desktops import XfceSession
from harness.portal import CHANNEL_LAYOUT
from harness.sni import find
from harness.testcase import DesktopTestCase

CRASH_SIGNS = re.compile(r"Received signal|Segmentation fault|core dumped|Aborted|"
                         r"terminate called|Fatal error", re.IGNORECASE)
MPRIS = "org.mpris.MediaPlayer2.maiduo_tv"


class WaysOut:
    def browser_files(self, pattern):
        folder = os.path.join(self.session.home, ".local", "share", "maiduo-tv", "browser")
        return glob.glob(os.path.join(folder, pattern), recursive=True)

    def on_disk(self, token, pattern):
        for path in self.browser_files(pattern):
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    if token in f.read():
                        return True
        return False

    def lock_free(self):
        """The single-instance lock is no longer held: a next start is the instance."""
        path = os.path.join(self.session.runtime_dir, "maiduo-tv.lock")
        if not os.path.exists(path):
            return True
        with open(path, "rb") as f:
            try:
                fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return False
            fcntl.flock(f, fcntl.LOCK_UN)
        return True

    def end_and_check(self, way, full_screen):
        self.program = self.start_program_run()
        self.portal.wait_event("playing")
        # A login just made: the engine writes cookies and local storage down only later,
        # or as it shuts down.
        login = f"viewer-{way}-{'full' if full_screen else 'window'}"
        self.portal.login(login)
        self.desktop.key("F5")
        self.portal.wait_event("load", where=lambda e: login in e["cookie"])
        self.portal.wait_event("playing")
        if full_screen:
            origin = self.program.page_origin()
            x, y, w, h = CHANNEL_LAYOUT["fullscreen"]
            self.desktop.click(origin[0] + x + w // 2, origin[1] + y + h // 2)
            self.desktop.wait(self.program.full_screen_windows, message="no full-screen window")
            self.shot("full screen")
        getattr(self, "end_by_" + way)()
        status = self.program.wait_exit(timeout=60)
        log = self.program.log()
        self.assertEqual(status, 0, f"{way}: exit status\n" + log[-3000:])
        self.assertIsNone(CRASH_SIGNS.search(log), log[-3000:])
        token = login.encode()
        self.assertTrue(self.on_disk(token, "Cookies"), f"{way}: the login cookie was lost")
        self.assertTrue(self.on_disk(token, "Local Storage/**/*"),
                        f"{way}: the page's local storage was lost")
        self.assertTrue(self.lock_free(), f"{way}: the single-instance lock is still held")
        self.program.wait_helpers_gone()

    def kill(self, number):
        os.kill(self.program.pid, number)


class SignalsAndMediaControlsTest(WaysOut, DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.start_channel()

    def end_by_sigterm(self):
        self.kill(signal.SIGTERM)

    def end_by_sigint(self):
        self.kill(signal.SIGINT)

    def end_by_sighup(self):
        self.kill(signal.SIGHUP)

    def end_by_quit(self):
        done = subprocess.run(["dbus-send", "--session", "--print-reply", f"--dest={MPRIS}",
                               "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Quit"],
                              env=self.session.env(), capture_output=True, text=True, timeout=30,
                              stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0, done.stderr)

    def end_by_ctrl_q(self):
        self.desktop.key("ctrl+q")

    def test_signals_in_the_window(self):
        for way in ("sigterm", "sigint", "sighup"):
            with self.subTest(way):
                self.end_and_check(way, full_screen=False)

    def test_signals_in_full_screen(self):
        for way in ("sigterm", "sigint", "sighup"):
            with self.subTest(way):
                self.end_and_check(way, full_screen=True)

    def test_ctrl_q(self):
        for full_screen in (False, True):
            with self.subTest(full_screen=full_screen):
                self.end_and_check("ctrl_q", full_screen)

    @unittest.skipUnless(shutil.which("dbus-send"), "needs dbus-send (scripts/setup-deps.sh)")
    def test_media_controls_quit(self):
        for full_screen in (False, True):
            with self.subTest(full_screen=full_screen):
                self.end_and_check("quit", full_screen)


class PanelMenuTest(WaysOut, DesktopTestCase):
    """XFCE's panel draws the tray menu itself, so 退出 is there even over full screen."""
    start_program = False
    session_class = XfceSession

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.start_channel()

    def end_by_exit(self):
        item = self.program.sni_item
        self.session.sni.click(item, find(self.session.sni.layout(item), "退出")["id"])

    def test_exit_from_the_panel_menu(self):
        for full_screen in (False, True):
            with self.subTest(full_screen=full_screen):
                self.end_and_check("exit", full_screen)


if __name__ == "__main__":
    unittest.main()
