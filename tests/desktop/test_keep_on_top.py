"""Keep on top ("窗体前端显示"): the main window enters and leaves the window manager's
above layer in place, also when the command is given while the window is hidden."""

import unittest

from harness.program import TITLE
from harness.testcase import DesktopTestCase

ABOVE = "_NET_WM_STATE_ABOVE"
ITEM = "窗体前端显示"


class KeepOnTopTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        # Another application's window over the middle of the screen, partly over the page.
        self.other = self.session.spawn(
            f"{self._testMethodName}-xmessage",
            ["xmessage", "-geometry", "360x260+460+250", "-name", "other-application",
             "another application"])
        self.addCleanup(self.other.stop)
        # xmessage sets no _NET_WM_PID; its instance name finds it.
        self.other_window = self.desktop.wait(lambda: next(iter(
            self.desktop.windows(wm_class="other-application", viewable=True)), None))

    def raise_other(self):
        """Activates the other application, as a click on it would."""
        self.desktop.activate(self.other_window)
        self.desktop.wait(lambda: self.desktop.active_window() == self.other_window)

    def stacked_above_other(self):
        order = self.desktop.stacking()
        return order.index(self.program.main_window()) > order.index(self.other_window)

    def wait_above(self, above):
        wid = self.program.main_window()
        self.desktop.wait(lambda: (ABOVE in self.desktop.wm_state(wid)) == above,
                          message=f"_NET_WM_STATE_ABOVE was not {'set' if above else 'cleared'}")

    def assertCoveredByOther(self, covered):
        if covered:
            self.desktop.wait(lambda: not self.stacked_above_other()
                              and self.program.page_mismatches(),
                              message="the other window does not cover the page")
        else:
            self.desktop.wait(lambda: self.stacked_above_other()
                              and not self.program.page_mismatches(),
                              message="the main window does not stay above the other one")

    def test_on_and_off_in_place(self):
        program = self.program
        geometry = program.main_info().geometry
        self.raise_other()
        self.assertCoveredByOther(True)
        self.shot("other application over the page")

        program.choose(ITEM)
        self.wait_above(True)
        self.assertEqual(program.main_info().geometry, geometry)
        self.raise_other()
        self.assertCoveredByOther(False)
        self.shot("on top over the active other application")

        program.choose(ITEM, via="mouse")
        self.wait_above(False)
        self.assertEqual(program.main_info().geometry, geometry)
        self.raise_other()
        self.assertCoveredByOther(True)
        self.shot("normal stacking again")
        self.assertShown()
        self.assertStartPageRequestedOnce()

    def test_toggled_while_hidden_takes_effect_when_shown(self):
        program = self.program
        geometry = program.main_info().geometry

        for above in (True, False):
            with self.subTest(above=above):
                program.choose("最小化")
                program.wait_main_window(shown=False)
                program.choose(ITEM)
                # The command does not show the window.
                self.assertStays(lambda: not program.main_shown(), 1.5,
                                 "keep on top showed the hidden window")
                program.click_icon(button=1)
                program.wait_main_window(shown=True)
                self.wait_above(above)
                self.assertEqual(program.main_info().geometry, geometry)
                self.raise_other()
                self.assertCoveredByOther(not above)
                self.shot(f"shown again, on top {above}")

    def test_an_error_box_is_never_covered_by_the_window_on_top(self):
        # With no browser on the desktop, a page command brings up the error box.
        self.program.stop()
        program = self.program = self.start_program_run(browser=False)
        program.choose(ITEM)
        self.wait_above(True)
        program.choose("官方主页")
        box = self.desktop.wait(lambda: program.dialogs(TITLE), timeout=30,
                                message="no error box")[0]
        program.wait_painted(self.session.x.info(box))
        order = self.desktop.stacking()
        self.assertGreater(order.index(box), order.index(program.main_window()),
                           "the error box is under the main window")
        self.shot("error box over the window on top")

        self.desktop.activate(box)
        self.desktop.key("Return")
        self.desktop.wait(lambda: not program.dialogs(TITLE), message="the error box stayed")
        self.wait_above(True)
        self.raise_other()
        self.assertCoveredByOther(False)


if __name__ == "__main__":
    unittest.main()
