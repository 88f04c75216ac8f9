"""The hide command ("最小化"): hides the main window and its taskbar entry to the tray,
and leaves an already hidden window hidden."""

import unittest

from harness.testcase import DesktopTestCase


class HideCommandTest(DesktopTestCase):
    def test_hide_and_hide_again(self):
        program = self.program
        wid = program.main_window()
        geometry = program.main_info().geometry
        page = program.grab_main()

        program.choose("最小化")
        program.wait_main_window(shown=False)
        self.assertHidden()
        self.shot("hidden")

        program.choose("最小化", via="mouse")
        program.wait_menu_closed()
        self.assertStays(lambda: not program.main_shown() and not program.in_taskbar(), 2.0,
                         "hiding a hidden window showed it")
        self.assertHidden()

        program.click_icon(button=1)
        self.assertEqual(program.wait_main_window(shown=True), wid)
        self.assertShown()
        self.assertEqual(program.main_info().geometry, geometry)
        self.assertPageBack(page)
        self.assertStartPageRequestedOnce()


if __name__ == "__main__":
    unittest.main()
