"""The exit command ("退出"): the icon leaves the tray and the process ends with status 0,
without showing the window again and without a crash of the browser engine; also while an
error box of the program is open."""

import os
import re
import socket
import time
import unittest

from harness.program import TITLE
from harness.testcase import DesktopTestCase, program_dir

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
        self.assertFalse(program.child.group_alive(), "helper processes outlived the program")

    def test_exit_while_shown(self):
        self.program = self.start_program_run()
        self.exit_and_check("keys", window_shown=True)

    def test_exit_while_hidden(self):
        self.program = self.start_program_run()
        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)
        self.exit_and_check("mouse", window_shown=False)

    def test_exit_while_an_error_box_is_open(self):
        # A skin file that exists but cannot be opened gets the program's error box. A
        # socket is such a file even for root: open() on it fails with ENXIO.
        folder = self.program_copy_with_unopenable_skin("水晶眩蓝")
        self.program = self.start_program_run(program_dir=folder)
        self.program.choose("更换皮肤", "水晶眩蓝")
        try:
            box = self.desktop.wait(lambda: self.program.dialogs(TITLE), timeout=20)[0]
        except TimeoutError:
            self.skipTest("the program showed no error box for a skin file it cannot open")
        self.shot("error box open")
        self.assertTrue(self.session.x.info(box).viewable)
        self.exit_and_check("keys", window_shown=True)

    def program_copy_with_unopenable_skin(self, skin):
        folder = os.path.join(self.session.dir, "program-copy")
        skins = os.path.join(folder, "skins")
        os.makedirs(skins)
        source = program_dir()
        os.symlink(os.path.join(source, "maiduo-tv"), os.path.join(folder, "maiduo-tv"))
        source_skins = os.path.join(source, "skins")
        if os.path.isdir(source_skins):
            for name in os.listdir(source_skins):
                os.symlink(os.path.join(source_skins, name), os.path.join(skins, name))
        path = os.path.join(skins, f"{skin}.skn")
        if os.path.lexists(path):
            os.unlink(path)
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.bind(path)
        return folder


if __name__ == "__main__":
    unittest.main()
