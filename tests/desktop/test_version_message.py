"""The version message keeps the tray icon working, as every modal window of the program does:
with the message up, a right click on the icon opens the tray menu, its hide command hides
the main window and a left click on the icon brings it back; the message stays until OK."""

import os
import unittest

from harness.program import OLDER_SKIN_FILE, TITLE, program_copy
from harness.testcase import DesktopTestCase, program_dir


class VersionMessageTest(DesktopTestCase):
    start_program = False

    def test_tray_works_while_the_message_is_up(self):
        self.program = program = self.start_program_run(program_dir=program_copy(
            os.path.join(self.session.dir, "program-copy"), program_dir(),
            skin_files={"水晶眩蓝": OLDER_SKIN_FILE}))
        desktop = self.desktop
        wid = program.main_window()
        geometry = program.main_info().geometry

        program.choose("更换皮肤", "水晶眩蓝")
        box = desktop.wait(lambda: program.dialogs(TITLE) and program.dialogs(TITLE)[0], 20.0,
                           "no version message")
        self.shot("version message")

        # the tray menu opens over it, and its hide command runs
        menu = program.open_menu()
        self.shot("tray menu with the message up", (menu.x - 10, menu.y - 10, menu.width + 20,
                                                     menu.height + 20))
        program.choose("最小化", open_menu=False)
        program.wait_main_window(shown=False, timeout=30)
        self.assertIn(box, program.dialogs(TITLE), "the message went with the window")

        # a left click on the icon brings the window back
        program.click_icon(button=1)
        self.assertEqual(program.wait_main_window(shown=True, timeout=30), wid)
        self.assertEqual(program.main_info().geometry, geometry)
        self.shot("window back with the message up")

        # the message is still there, and OK takes it down
        self.assertIn(box, program.dialogs(TITLE))
        desktop.activate(box)
        desktop.key("Return")
        desktop.wait(lambda: not program.dialogs(TITLE), 20.0, "the message stayed up")
        self.assertTrue(program.alive())
        self.assertShown()


if __name__ == "__main__":
    unittest.main()
