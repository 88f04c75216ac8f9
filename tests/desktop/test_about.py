"""The about window ("关于我们" in the tray menu): its picture, texts and button as shown on
screen, closing with the button, the keyboard and the caption's close, a fresh window per
command, nested windows, exit while one is open, and the main window while one is open."""

import os
import subprocess
import unittest

from harness.image import Image, close
from harness.program import TITLE
from harness.testcase import DesktopTestCase
from test_skins import Skin, near_any
from test_skins import skin_mismatch as main_window_skin_mismatch

ABOUT = "关于我们"
HERE = os.path.dirname(os.path.abspath(__file__))
PICTURE = os.path.join(HERE, "..", "..", "resources", "about", "about.jpg")
# The client area as designed, and where the button and the labels sit in it.
CLIENT = (497, 258)
STRIP_WIDTH = 153
BUTTON = (360, 216, 75, 25)
LABEL_ROWS = [(184, 24), (192, 48), (179, 72), (184, 96), (184, 120), (184, 144), (184, 168),
              (184, 192)]
BLANK = (470, 200)  # a spot of bare window background


def stretched_picture(width, height):
    """The about picture scaled to width x height without keeping its aspect ratio."""
    ppm = subprocess.run(["convert", PICTURE, "-resize", f"{width}x{height}!", "ppm:-"],
                         check=True, stdout=subprocess.PIPE).stdout
    return Image.from_ppm(ppm)


def skin_mismatch(skin, info, image):
    """Why an about window (its X window info and picture) does not wear this skin, or None."""
    size = (CLIENT[0] + skin.left + skin.right, CLIENT[1] + skin.top + skin.bottom)
    if (info.width, info.height) != size:
        return f"window size {info.width}x{info.height}, not {size[0]}x{size[1]}"
    # In the title bar's stretched middle, right of the short caption.
    x = info.width - skin.title_right - 12
    for y in (2, skin.top - 2):
        seen = image.pixel(x, y)
        if not near_any(seen, skin.title_pixel(info.width, x, y)):
            return f"title bar ({x}, {y}) shows {seen}"
    return None


def wait_new_about(test, before):
    """The about window that is not among before, once it is shown and active."""
    new = test.desktop.wait(lambda: set(test.program.dialogs(ABOUT)) - before,
                            message="no about window appeared")
    wid = new.pop()
    test.desktop.wait(lambda: test.desktop.active_window() == wid,
                      message="the about window did not become the active window")
    return wid


class AboutWindowTest(DesktopTestCase):

    # -- helpers ------------------------------------------------------------------------

    def open_about(self, via="keys"):
        """Chooses the about command; returns the new about window once it is shown."""
        before = set(self.program.dialogs(ABOUT))
        self.program.choose(ABOUT, via=via)
        return wait_new_about(self, before)

    def wait_closed(self, wid):
        self.desktop.wait(lambda: wid not in self.program.dialogs(ABOUT),
                          message="the about window stayed open")

    def grab(self, wid):
        info = self.session.x.info(wid)
        return self.desktop.grab(info.geometry)

    def client_origin(self, image):
        """Where the designed client area starts in the window's picture: the offset at
        which the left strip matches the stretched picture best (a skin's frame may be
        drawn inside the window)."""
        height = CLIENT[1]
        reference = stretched_picture(STRIP_WIDTH, height)
        samples = [(x, y) for x in range(8, STRIP_WIDTH - 8, 18) for y in range(8, height - 8, 25)]
        best = None
        for dy in range(0, image.height - CLIENT[1] + 1):
            for dx in range(0, image.width - CLIENT[0] + 1):
                cost = 0
                for x, y in samples:
                    a, b = image.pixel(dx + x, dy + y), reference.pixel(x, y)
                    cost += sum(abs(p - q) for p, q in zip(a, b))
                if best is None or cost < best[0]:
                    best = (cost, dx, dy)
        return best[1], best[2]

    def assertStripShowsPicture(self, image, origin, height):
        """The left strip, STRIP_WIDTH wide and height high, is the stretched picture."""
        reference = stretched_picture(STRIP_WIDTH, height)
        dx, dy = origin
        samples = [(x, y) for x in range(4, STRIP_WIDTH - 4, 9) for y in range(4, height - 4, 11)]
        matching = sum(close(image.pixel(dx + x, dy + y), reference.pixel(x, y), 40)
                       for x, y in samples)
        self.assertGreater(matching / len(samples), 0.9,
                           f"the left strip does not show the stretched picture "
                           f"({matching} of {len(samples)} samples match)")
        # Right of the strip there is no picture any more.
        column = [image.pixel(dx + STRIP_WIDTH + 3, dy + y) for y in range(4, height - 4, 11)]
        self.assertLess(sum(close(c, reference.pixel(STRIP_WIDTH - 1, 4 + 11 * i), 8)
                            for i, c in enumerate(column)), len(column) * 0.5)

    def assertContent(self, wid):
        """The window's content as designed: picture strip, eight lines of text, the button."""
        image = self.grab(wid)
        self.assertGreaterEqual((image.width, image.height), CLIENT)
        origin = self.client_origin(image)
        dx, dy = origin
        self.assertStripShowsPicture(image, origin, CLIENT[1])
        background = image.pixel(dx + BLANK[0], dy + BLANK[1])
        for left, top in LABEL_ROWS:
            band = image.crop(dx + left, dy + top, 200, 15)
            ink = 1.0 - band.fraction(background, 24)
            self.assertGreater(ink, 0.03, f"no text at {left},{top}")
        bx, by, bw, bh = BUTTON
        button = image.crop(dx + bx, dy + by, bw, bh)
        self.assertLess(button.fraction(background, 4), 0.9, "no button at its place")
        # Nothing drawn below the button or right of the text lines.
        self.assertGreater(image.crop(dx + 450, dy + 100, 40, 100).fraction(background, 8), 0.98)
        return image, origin

    def link_point(self):
        """Screen point of the TV page's link that opens the desktop browser."""
        from harness.portal import TV_LAYOUT
        origin = self.program.page_origin()
        x, y, w, h = TV_LAYOUT["blank_link"]
        return origin[0] + x + w // 2, origin[1] + y + h // 2

    # -- tests --------------------------------------------------------------------------

    def test_content_modal_and_closed_by_its_button(self):
        link = self.link_point()
        wid = self.open_about()
        self.shot("about window open")
        info = self.session.x.info(wid)
        sw, sh = self.session.screen
        # Centred on the screen at its first show, by the main window's rule.
        self.assertLessEqual(abs(info.x - (sw - info.width) // 2), 1, info)
        self.assertLessEqual(abs(info.y - (sh - info.height) // 2), 1, info)
        self.assertTrue(self.session.x.cardinals(wid, "_NET_WM_ICON"), "no window icon")
        self.assertContent(wid)

        # The main window takes no input meanwhile: its page's link does nothing, and the
        # about window comes back to the front.
        self.desktop.click(*link)
        self.assertStays(lambda: not self.browser.urls(), 2.0,
                         "the main window took a click while the about window was open")
        self.desktop.wait(lambda: self.desktop.active_window() == wid,
                          message="the about window stayed behind the main window")
        self.shot("after a click on the main window")

        info = self.session.x.info(wid)
        image = self.grab(wid)
        dx, dy = self.client_origin(image)
        bx, by, bw, bh = BUTTON
        self.desktop.click(info.x + dx + bx + bw // 2, info.y + dy + by + bh // 2)
        self.wait_closed(wid)
        self.assertTrue(self.program.alive())
        self.assertShown()
        self.assertPageShown()
        # Input reaches the main window again.
        self.desktop.click(*link)
        self.browser.wait_for(1)

    def test_keys_caption_close_and_a_fresh_window_each_time(self):
        first = self.open_about()
        image_first, _ = self.assertContent(first)
        # Escape does nothing; Enter and Space press the focused button.
        self.desktop.key("Escape")
        self.assertStays(lambda: first in self.program.dialogs(ABOUT), 1.5,
                         "Escape closed the about window")
        self.desktop.key("Return")
        self.wait_closed(first)

        second = self.open_about(via="mouse")
        self.assertNotEqual(second, first, "the same window came back")
        image_second, _ = self.assertContent(second)
        self.assertEqual((image_first.width, image_first.height),
                         (image_second.width, image_second.height))
        self.assertLess(image_first.difference(image_second, 16), 0.01,
                        "the second about window looks different")
        self.desktop.key("space")
        self.wait_closed(second)

        third = self.open_about()
        # The caption's close, as the window manager sends it.
        self.desktop.request_close(third)
        self.wait_closed(third)
        self.assertTrue(self.program.alive())
        self.assertShown()

    def test_keeps_its_size(self):
        # A dialog's border: asked to resize (as a window manager's resize would), the window
        # keeps its size, and the picture strip still fills its side.
        wid = self.open_about()
        info = self.session.x.info(wid)
        origin = self.client_origin(self.grab(wid))
        subprocess.run(["xdotool", "windowsize", str(wid), "760", "460"],
                       env=self.session.env(), timeout=30)
        self.assertStays(lambda: (self.session.x.info(wid).width, self.session.x.info(wid).height)
                         == (info.width, info.height), 1.0, "the about window was resized")
        image = self.grab(wid)
        self.shot("after a resize request")
        self.assertStripShowsPicture(image, origin, CLIENT[1])
        self.desktop.request_close(wid)
        self.wait_closed(wid)

    def test_wears_the_skin_in_force(self):
        first = self.open_about()
        self.assertIsNone(skin_mismatch(Skin("builtin"), self.session.x.info(first),
                                        self.grab(first)), "not in the built-in skin")
        self.desktop.key("Return")
        self.wait_closed(first)
        skin = Skin("水晶眩蓝")
        self.program.choose("更换皮肤", "水晶眩蓝")
        self.program.wait_menu_closed()
        # The engine takes a loaded skin a moment later: once the main window wears it, it is
        # the skin in force.
        last = []

        def main_window_worn():
            last[:] = [main_window_skin_mismatch(skin, self.program.main_info(),
                                                 self.program.grab_main())]
            return last[0] is None
        try:
            self.desktop.wait(main_window_worn, 30.0, interval=0.2)
        except TimeoutError:
            self.fail(f"the main window did not take 水晶眩蓝: {last[0]}")
        second = self.open_about()
        self.shot("about window in 水晶眩蓝")
        self.assertIsNone(skin_mismatch(skin, self.session.x.info(second), self.grab(second)))
        self.assertContent(second)
        self.desktop.key("Return")
        self.wait_closed(second)

    def test_nested_windows_and_exit_while_open(self):
        outer = self.open_about()
        inner = self.open_about(via="mouse")  # the tray menu stays live
        self.assertEqual(set(self.program.dialogs(ABOUT)), {outer, inner})
        self.shot("two about windows")
        # The inner one closes alone; the outer one is still open and can be closed.
        self.desktop.key("Return")
        self.wait_closed(inner)
        self.assertIn(outer, self.program.dialogs(ABOUT))
        self.desktop.wait(lambda: self.desktop.active_window() == outer,
                          message="the outer about window did not get the focus back")
        self.open_about()
        self.open_about()
        self.assertEqual(len(self.program.dialogs(ABOUT)), 3)
        # Exit ends every open modal loop, then the program.
        self.program.choose("退出")
        status = self.program.wait_exit(timeout=60)
        self.assertEqual(status, 0, self.program.log()[-3000:])
        self.assertNotRegex(self.program.log(), r"Segmentation fault|Aborted|terminate called")

    def test_main_window_while_open(self):
        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)
        wid = self.open_about()
        # Opening it does not show the main window.
        self.assertStays(lambda: not self.program.main_shown(), 1.5,
                         "opening the about window showed the main window")
        self.assertHidden()
        self.shot("about window over the hidden main window")
        # A left click on the icon shows the main window, which takes input.
        self.program.click_icon(1)
        self.program.wait_main_window(shown=True)
        self.program.wait_page()
        self.shot("main window shown while the about window is open")
        self.desktop.click(*self.link_point())
        self.browser.wait_for(1)
        self.assertIn(wid, self.program.dialogs(ABOUT))
        self.desktop.request_close(wid)
        self.wait_closed(wid)
        self.assertShown()


if __name__ == "__main__":
    unittest.main()
