"""Bringing the main window forward where the window manager guards the focus: mutter, GNOME's,
which weighs every request to activate a window by the time of the viewer's action it answers.
The window is covered by another application the viewer clicked last; then the tray icon's
activation as GNOME's AppIndicator extension sends it over the session bus (its double click),
a later start of the program, and the media controls' Raise each bring the window to the front
and make it active. None of them gives the program an X event of its own: a request that
carried the time of the program's last one would be refused, and the window only marked as
wanting attention ("… is ready").

A later start hands on what its launcher gave it (a startup id, or an activation token): the
running window is marked as answering that launch, so that the window manager ends its launch
feedback and applies what it knows of it."""

import unittest

from harness.desktops import MutterSniSession
from harness.program import Program, raise_by_media_controls
from harness.testcase import MutterTestCase, program_dir

DEMANDS_ATTENTION = "_NET_WM_STATE_DEMANDS_ATTENTION"


class GuardedRaiseTest(MutterTestCase):
    session_class = MutterSniSession

    # -- the desktop ------------------------------------------------------------------

    def normal_stacking(self):
        """Managed windows bottom to top, without docks."""
        return [w for w in self.desktop.stacking()
                if "_NET_WM_WINDOW_TYPE_DOCK" not in self.session.x.atom_names(w, "_NET_WM_WINDOW_TYPE")]

    def in_front(self, wid):
        stacking = self.normal_stacking()
        return bool(stacking) and stacking[-1] == wid and self.desktop.active_window() == wid

    def cover(self):
        """Another application's window over the main window, picked from the taskbar and
        clicked by the viewer."""
        if getattr(self, "other", None) is None:
            info = self.program.main_info()
            child = self.session.spawn(
                f"{self._testMethodName}-xmessage",
                ["xmessage", "-geometry", f"{info.width}x{info.height}+{info.x}+{info.y}",
                 "-name", "other-application", "another application"])
            self.addCleanup(child.stop)
            self.other = self.desktop.wait(lambda: next(iter(
                self.desktop.windows(wm_class="other-application", viewable=True)), None))
            self.addCleanup(setattr, self, "other", None)
        self.desktop.activate(self.other)
        self.desktop.wait(lambda: self.in_front(self.other),
                          message="the other application did not come to the front")
        rect = self.desktop.outer_rect(self.other)
        self.desktop.click(rect[0] + rect[2] // 2, rect[1] + rect[3] // 3)

    def assertBroughtForward(self, how):
        wid = self.program.main_window()
        try:
            self.desktop.wait(lambda: self.in_front(wid), 30.0)
        except TimeoutError:
            self.fail(f"{how} did not bring the window forward: state {self.desktop.wm_state(wid)}, "
                      f"stacking {[hex(w) for w in self.normal_stacking()]}, main 0x{wid:x}, active "
                      f"0x{self.desktop.active_window():x}")
        self.assertNotIn(DEMANDS_ATTENTION, self.desktop.wm_state(wid))
        self.assertPageShown()

    # -- what brings it forward -------------------------------------------------------

    def start_again(self, **env):
        second = Program(self.session, program_dir(), self.portal, self.browser,
                         name=f"{self._testMethodName}-again", env=env).start()
        self.addCleanup(second.stop)
        self.assertEqual(second.wait_exit(timeout=60), 0, second.log()[-3000:])

    def raise_by_media_controls(self):
        done = raise_by_media_controls(self.session.env())
        self.assertEqual(done.returncode, 0, done.stderr)

    # -- tests --------------------------------------------------------------------------

    def test_each_way_brings_a_covered_window_forward(self):
        ways = [
            ("the tray icon's activation", lambda: self.session.sni.activate(self.program.sni_item)),
            ("a later start", self.start_again),
            ("the media controls' Raise", self.raise_by_media_controls),
        ]
        for how, bring in ways:
            with self.subTest(how):
                self.cover()
                self.shot(f"covered, before {how}")
                bring()
                self.assertBroughtForward(how)
                self.shot(f"after {how}")

    def test_a_later_start_hands_on_its_launch(self):
        for variable, token in (("DESKTOP_STARTUP_ID", "launcher-4121-host-maiduo_tv-0_TIME91427"),
                                ("XDG_ACTIVATION_TOKEN", "4f1c2b7e-9d1a-4c58-b0b6-1e2f3a4b5c6d")):
            with self.subTest(variable):
                self.cover()
                self.start_again(**{variable: token})
                self.assertBroughtForward(f"a later start with {variable}")
                wid = self.program.main_window()
                self.assertEqual(self.session.x.text(wid, "_NET_STARTUP_ID"), token)


if __name__ == "__main__":
    unittest.main()
