"""The skinned window menu's 移动 and 大小 under the window managers people run: after either,
the arrow keys move or size the window and Return ends it, as the window manager's own menu
does. Started from a menu, with no button held, a drag does nothing under mutter."""

import unittest

from harness.desktops import XfceSession
from harness.testcase import DesktopTestCase, MutterTestCase


class WindowMenuKeys:
    def choose_in_window_menu(self, key):
        info = self.program.main_info()
        self.desktop.click(info.x + 200, info.y + 12, button=3)
        self.program.wait_until_menu()
        self.desktop.key(key)
        self.program.wait_menu_closed()
        return info

    def press_until(self, keys, condition, message):
        """Presses the keys again and again until condition() holds: the window manager takes
        the keyboard a moment after the menu closed, and keys before that go to the page.
        While sizing, an arrow of another direction first picks the edge it sizes."""
        def pressed():
            for key in keys:
                self.desktop.key(key)
            return condition()
        self.desktop.wait(pressed, message=message)

    def test_move_by_the_arrow_keys(self):
        before = self.choose_in_window_menu("m")  # 移动(&M)
        self.press_until(("Right",), lambda: self.program.main_info().x > before.x,
                         message=f"the window did not move right: {self.program.main_info().geometry}")
        self.press_until(("Down",), lambda: self.program.main_info().y > before.y,
                         message=f"the window did not move down: {self.program.main_info().geometry}")
        self.desktop.key("Return")
        moved = self.program.main_info()
        self.assertEqual((moved.width, moved.height), (before.width, before.height))
        self.assertEnded(moved)
        self.shot("moved")

    def test_size_by_the_arrow_keys(self):
        before = self.choose_in_window_menu("s")  # 大小(&S)
        self.press_until(("Right",), lambda: self.program.main_info().width > before.width,
                         message=f"the window did not grow wider: {self.program.main_info().geometry}")
        self.press_until(("Down",), lambda: self.program.main_info().height > before.height,
                         message=f"the window did not grow taller: {self.program.main_info().geometry}")
        self.desktop.key("Return")
        sized = self.program.main_info()
        self.assertEqual((sized.x, sized.y), (before.x, before.y))
        self.assertEnded(sized)
        self.shot("sized")

    def assertEnded(self, info):
        """Return ended it: the window stays as it is while the arrow keys go on."""
        def unchanged():
            self.desktop.key("Right")
            return self.program.main_info().geometry == info.geometry
        self.assertStays(unchanged, 1.0, "the window still changes after Return")


class OpenboxWindowMenuKeysTest(WindowMenuKeys, DesktopTestCase):
    pass


class MutterWindowMenuKeysTest(WindowMenuKeys, MutterTestCase):
    pass


class XfwmWindowMenuKeysTest(WindowMenuKeys, DesktopTestCase):
    session_class = XfceSession


if __name__ == "__main__":
    unittest.main()
