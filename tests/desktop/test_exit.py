"""The exit command ("退出"): the icon leaves the tray and the process ends with status 0,
without showing the window again and without a crash of the browser engine; also while an
error box of the program is open."""

import re
import time
import unittest

from harness.program import TITLE
from harness.testcase import DesktopTestCase

CRASH_SIGNS = re.compile(r"Received signal|Segmentation fault|core dumped|Aborted|"
                         r"terminate called|Fatal error|QWebEngine.*crash", re.IGNORECASE)


class ExitTest(DesktopTestCase):
    start_program = False

    def exit_and_check(self, via, window_shown):
        program = self.program
        started = time.monotonic()
        program.choose("退出", via=via)
        shown_again = False
        while program.alive() and time.monotonic() - started < 60:
            if not window_shown and program.main_shown():
                shown_again = True
            time.sleep(0.05)
        status = program.wait_exit(timeout=5)
        print(f"exit took {time.monotonic() - started:.1f} s")
        self.assertEqual(status, 0, "exit status\n" + program.log()[-3000:])
        self.assertFalse(shown_again, "the hidden window was shown while exiting")
        self.desktop.wait(lambda: not self.desktop.docked_icons(program.pid),
                          message="the icon stayed in the tray")
        self.assertIsNone(CRASH_SIGNS.search(program.log()), program.log()[-3000:])
        program.wait_helpers_gone()

    def test_exit_while_shown(self):
        self.program = self.start_program_run()
        self.exit_and_check("keys", window_shown=True)

    def test_exit_while_hidden(self):
        self.program = self.start_program_run()
        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)
        self.exit_and_check("mouse", window_shown=False)

    def test_exit_while_an_error_box_is_open(self):
        # With no browser on the desktop, a page command fails and the error box comes up.
        self.program = self.start_program_run(browser=False)
        self.program.choose("官方主页")
        box = self.desktop.wait(lambda: self.program.dialogs(TITLE), timeout=30,
                                message="no error box")[0]
        self.program.wait_painted(self.session.x.info(box))
        self.shot("error box open")
        self.exit_and_check("keys", window_shown=True)


if __name__ == "__main__":
    unittest.main()
