"""The tray icon and its menu: a right click opens the menu at the cursor, whether the main
window is shown or hidden; a click outside closes it and changes nothing else; the icon has
no tooltip."""

import unittest

from harness.testcase import DesktopTestCase


def distance(menu, x, y):
    """Pixels between the point and the menu's rectangle (0 when inside or on its edge)."""
    dx = max(menu.x - x, 0, x - (menu.x + menu.width - 1))
    dy = max(menu.y - y, 0, y - (menu.y + menu.height - 1))
    return max(dx, dy)


class TrayMenuTest(DesktopTestCase):
    def open_and_close(self, label):
        program, desktop = self.program, self.desktop
        icon = program.wait_tray_icon()
        opened = []
        # Two points of the icon: the menu follows the cursor, it does not sit in one place.
        for at in ((icon.width // 2, 3), (icon.width // 2, icon.height - 3)):
            cursor = program.click_icon(button=3, at=at)
            menu = program.wait_until_menu()
            self.assertEqual(desktop.pointer(), cursor)
            self.assertLessEqual(distance(menu, *cursor), 2,
                                 f"the menu {menu} does not open at the cursor {cursor}")
            opened.append((cursor, menu))
            self.shot(f"menu open {label}")

            # A click outside the menu, on the empty desktop, closes it.
            desktop.click(30, 30)
            program.wait_menu_closed()
            self.assertTrue(program.alive())
        (c1, m1), (c2, m2) = opened
        self.assertTrue(m2.x - m1.x == c2[0] - c1[0] or m2.y - m1.y == c2[1] - c1[1],
                        f"the menu did not move with the cursor: {opened}")

    def test_right_click_opens_the_menu_at_the_cursor_and_a_click_outside_closes_it(self):
        program = self.program
        geometry = program.main_info().geometry
        self.open_and_close("with the window shown")
        self.assertShown()
        self.assertEqual(program.main_info().geometry, geometry)

        program.choose("最小化")
        program.wait_main_window(shown=False)
        self.open_and_close("with the window hidden")
        self.assertHidden()
        self.assertStartPageRequestedOnce()

    def test_escape_closes_the_menu_and_runs_nothing(self):
        program = self.program
        program.open_menu()
        self.desktop.key("Escape")
        program.wait_menu_closed()
        self.assertStays(program.main_shown, 1.0)
        self.assertEqual(self.browser.urls(), [])

    def test_a_right_click_just_after_switching_to_another_program_keeps_the_menu_open(self):
        # The toolkit learns that the program lost the focus only some 400 ms late; a menu
        # opened in between used to flash and close. The race needs a few rounds to show.
        program, desktop = self.program, self.desktop
        other = self.session.spawn("other-xmessage", [
            "xmessage", "-geometry", "300x200+500+300", "-name", "other-application", "other"])
        self.addCleanup(other.stop)
        other_window = desktop.wait(lambda: next(iter(
            desktop.windows(wm_class="other-application", viewable=True)), None))
        for round_ in range(20):
            with self.subTest(round=round_):
                desktop.activate(other_window)
                desktop.wait(lambda: desktop.active_window() == other_window)
                program.click_icon(button=3)
                program.wait_until_menu(10.0)
                self.assertStays(program.menu, 0.8, "the menu closed by itself")
                desktop.key("Escape")
                program.wait_menu_closed()
        self.assertShown()

    def test_hovering_over_the_icon_shows_no_tooltip(self):
        icon = self.program.wait_tray_icon()
        self.desktop.move(icon.x + icon.width // 2, icon.y + icon.height // 2)
        # A tooltip would come within a second of resting on the icon.
        self.assertStays(lambda: not self.desktop.popups(self.program.pid), 3.0,
                         "a tooltip or popup appeared over the icon")


if __name__ == "__main__":
    unittest.main()
