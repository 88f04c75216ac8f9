"""The main window: starts with the portal's TV page, hides to the tray when closed in any
way, and comes back from the tray icon as the same window with the same page and place."""

import unittest

from harness.program import TITLE
from harness.testcase import DesktopTestCase


def page_size(program, image):
    """(width, height) of the TV page in the window, measured by its colours."""
    origin = program.page_origin(image)
    theme = program.portal.theme
    x0, y0 = origin[0] - image.left, origin[1] - image.top
    width = 0
    while x0 + width < image.width and _near(image.pixel(x0 + width, y0), theme["header"]):
        width += 1
    # The channel list runs from under the header down to the page's bottom edge.
    column, height = x0 + 190, 56
    while y0 + height < image.height and _near(image.pixel(column, y0 + height), theme["channels"]):
        height += 1
    return width, height


def _near(a, b):
    return all(abs(p - q) <= 16 for p, q in zip(a, b))


class MainWindowTest(DesktopTestCase):
    def test_start_shows_the_tv_page_centred(self):
        program = self.program
        wid = program.main_window()
        self.assertEqual(self.session.x.title(wid), TITLE)
        self.assertShown()
        image = self.shot("started")

        # The page fills the 758 x 541 browser of the window, whatever frame surrounds it.
        self.assertEqual(page_size(program, program.grab_main()), (758, 541))

        # Centred on the screen at the first show (a frame may shift it a little).
        info = program.main_info()
        screen_w, screen_h = self.session.screen
        centre = (info.x + info.width / 2, info.y + info.height / 2)
        self.assertLessEqual(abs(centre[0] - screen_w / 2), 24, f"window at {info}")
        self.assertLessEqual(abs(centre[1] - screen_h / 2), 40, f"window at {info}")

        self.assertPageShown(image)
        self.assertStartPageRequestedOnce()

    def test_close_hides_to_the_tray_and_a_left_click_brings_it_back(self):
        program, desktop = self.program, self.desktop
        wid = program.main_window()
        geometry = program.main_info().geometry
        page = program.grab_main()

        def alt_f4():
            # The window manager may take a moment to give the keyboard to a window it has
            # just activated; a key pressed before that goes nowhere, and a person presses
            # again. So press until the window goes, a few times at most.
            desktop.activate(wid)
            desktop.wait(lambda: desktop.active_window() == wid, 10.0,
                         "the main window did not become active")
            for _ in range(3):
                desktop.key("alt+F4")
                try:
                    program.wait_main_window(shown=False, timeout=8)
                    return
                except TimeoutError:
                    pass

        def taskbar_close():
            desktop.request_close(wid)

        def caption_close_button():
            left, right, top, bottom = desktop.frame_extents(wid)
            if top < 15:
                self.skipTest("the window manager draws no title bar for the window")
            x, y, w, _ = desktop.outer_rect(wid)
            desktop.click(x + w - 10, y + top // 2)

        closes = [("Alt+F4", alt_f4), ("taskbar close", taskbar_close),
                  ("title bar close button", caption_close_button)]
        for name, close in closes:
            with self.subTest(close=name):
                close()
                program.wait_main_window(shown=False, timeout=30)
                self.assertHidden()
                self.shot(f"closed by {name}")
                self.assertStays(program.alive, 1.0, "closing ended the program")

                program.click_icon(button=1)
                self.assertEqual(program.wait_main_window(shown=True, timeout=30), wid,
                                 "a different window came back")
                self.assertShown()
                self.assertEqual(program.main_info().geometry, geometry)
                self.assertPageBack(page)
                self.shot(f"back after {name}")

        # A double click on the icon of a hidden window shows it once, as a click does.
        alt_f4()
        program.wait_main_window(shown=False, timeout=30)
        icon = program.wait_tray_icon()
        desktop.click(icon.x + icon.width // 2, icon.y + icon.height // 2, repeat=2)
        self.assertEqual(program.wait_main_window(shown=True, timeout=30), wid)
        self.assertEqual(program.main_info().geometry, geometry)

        # A left click on the icon of a shown window changes nothing.
        program.click_icon(button=1)
        self.assertStays(lambda: program.main_shown()
                         and program.main_info().geometry == geometry, 1.5)
        self.assertPageShown()
        # Hiding and showing never reloads the page.
        self.assertStartPageRequestedOnce()


if __name__ == "__main__":
    unittest.main()
