"""The program of the sanitizer build (AddressSanitizer, LeakSanitizer, UBSan) used briefly as a
person uses it: the tray menu, hide and show, keep on top on and off, a skin change, an about
window opened and closed, exit. Any report of the sanitizers fails the test: the exit status
(a report ends the program with a status other than 0) and the reports in the program's output
and in the sanitizers' own log files.

MAIDUO_PROGRAM_DIR must be the program folder of a -DMAIDUO_SANITIZE=ON build (CTest passes it).
"""

import glob
import os
import re
import unittest

from harness.program import TITLE
from harness.testcase import DesktopTestCase
from test_skins import Skin, skin_mismatch

ABOUT = "关于我们"
ABOVE = "_NET_WM_STATE_ABOVE"
# What the sanitizers print when they report something (their suppressed leaks print only a
# table of the suppressions used).
REPORT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|"
                    r"SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer)|"
                    r"Sanitizer CHECK failed|Received signal|Segmentation fault|"
                    r"terminate called")


class SanitizedProgramTest(DesktopTestCase):
    start_program = False

    def setUp(self):
        super().setUp()
        # The reports also go to files of their own (log_path=PREFIX gives PREFIX.PID).
        self.report_prefix = os.path.join(self.session.log_dir, "sanitizers")
        env = {}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            given = os.environ.get(name, "")
            env[name] = (given + ":" if given else "") + f"log_path={self.report_prefix}"
        self.program = self.start_program_run(env=env)

    def reports(self):
        """The sanitizers' reports so far: the program's output and their log files."""
        found = []
        output = self.program.log()
        if REPORT.search(output):
            found.append("in the program's output:\n" + output[-6000:])
        for path in sorted(glob.glob(self.report_prefix + ".*")):
            with open(path, errors="replace") as f:
                text = f.read()
            if REPORT.search(text):
                found.append(f"in {path}:\n" + text[-6000:])
        return found

    def assertNoReport(self, when):
        found = self.reports()
        self.assertEqual(found, [], f"the sanitizers reported {when}:\n" + "\n".join(found))

    def test_a_short_session_from_the_tray(self):
        program, desktop = self.program, self.desktop
        self.shot("started")

        # The tray menu, opened and dismissed.
        program.open_menu()
        self.shot("tray menu")
        desktop.key("Escape")
        program.wait_menu_closed()

        # Hidden to the tray and shown again from its icon.
        program.choose("最小化")
        program.wait_main_window(shown=False)
        self.assertHidden()
        program.click_icon(button=1)
        program.wait_main_window(shown=True)
        self.assertShown()

        # Keep on top, on and off.
        for above in (True, False):
            program.choose("窗体前端显示")
            wid = program.main_window()
            desktop.wait(lambda: (ABOVE in desktop.wm_state(wid)) == above,
                         message=f"keep on top did not turn {'on' if above else 'off'}")
        self.assertNoReport("before the skin change")

        # A skin change: the main window wears the chosen skin.
        skin = Skin("水晶眩蓝")
        program.choose("更换皮肤", "水晶眩蓝")
        program.wait_menu_closed()

        def worn():
            info = program.main_info()
            return skin_mismatch(skin, info, desktop.grab(info.geometry)) is None
        desktop.wait(worn, 30.0, interval=0.3, message="the window does not wear the new skin")
        self.shot("new skin")

        # An about window, opened and closed with its button.
        program.choose(ABOUT)
        box = desktop.wait(lambda: program.dialogs(ABOUT), 60.0,
                           message="no about window appeared")[0]
        desktop.wait(lambda: desktop.active_window() == box,
                     message="the about window did not become the active window")
        program.wait_painted(self.session.x.info(box))
        self.shot("about window")
        desktop.key("Return")
        desktop.wait(lambda: not program.dialogs(ABOUT), message="the about window stayed open")
        self.assertShown()
        self.assertFalse(program.dialogs(TITLE), "a message box of the program is open")
        self.assertNoReport("while in use")

        # Exit: status 0 (a report at exit, a leak for one, ends it with another status).
        program.choose("退出")
        status = program.wait_exit(timeout=120)
        self.assertNoReport("at exit")
        self.assertEqual(status, 0, "exit status\n" + program.log()[-4000:])
        desktop.wait(lambda: not desktop.docked_icons(program.pid),
                     message="the icon stayed in the tray")


if __name__ == "__main__":
    unittest.main()
