"""Full screen as a viewer uses it: the page's full-screen button, the whole screen without the
skin, and every way out bringing the page back into the main window, with no key the viewer
did not press."""

import unittest

from harness.image import close, hex_colour
from harness.portal import BAR_COLOURS, CHANNEL_LAYOUT, CHANNEL_UNDER
from harness.testcase import DesktopTestCase

SCREEN = (1280, 800)


class FullScreenTest(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.start_channel()

    def setUp(self):
        super().setUp()
        self.portal.wait_event("playing")

    # -- helpers ------------------------------------------------------------------------

    def enter_full_screen(self):
        before = len(self.portal.events("fullscreen"))
        origin = self.program.page_origin()
        x, y, w, h = CHANNEL_LAYOUT["fullscreen"]
        self.desktop.click(origin[0] + x + w // 2, origin[1] + y + h // 2)
        self.desktop.wait(lambda: len(self.portal.events("fullscreen")) > before
                          and self.portal.events("fullscreen")[-1]["on"] == "1",
                          message="the page did not go full screen")
        return self.desktop.wait(self.program.full_screen_windows,
                                 message="no full-screen window")[0]

    def screen_mismatches(self):
        """Where the screen does not show the channel's picture filling all of it."""
        image = self.desktop.grab()
        width, height = SCREEN
        points = [(int(width * (i + 0.5) / len(BAR_COLOURS)), height // 3, hex_colour(c))
                  for i, c in enumerate(BAR_COLOURS)]
        # the corners: a skin's title bar or border would be there
        points += [(2, 2, hex_colour(BAR_COLOURS[0])), (width - 3, 2, hex_colour(BAR_COLOURS[-1])),
                   (2, height - 3, hex_colour(CHANNEL_UNDER)),
                   (width - 3, height - 3, hex_colour(CHANNEL_UNDER))]
        return [f"({x}, {y}) shows {image.pixel(x, y)}, not {colour}"
                for x, y, colour in points if not close(image.pixel(x, y), colour, 24)]

    def assertWholeScreen(self):
        wrong = []

        def covered():
            wrong[:] = self.screen_mismatches()
            return not wrong
        try:
            self.desktop.wait(covered, interval=0.3)
        except TimeoutError:
            self.fail("the video does not fill the screen: " + "; ".join(wrong))

    def assertBackInTheMainWindow(self):
        self.desktop.wait(lambda: self.portal.events("fullscreen")[-1]["on"] == "0",
                          message="the page stayed full screen")
        self.desktop.wait(lambda: not self.program.full_screen_windows(),
                          message="the full-screen window stayed")
        self.assertShown()
        self.assertPageShown()

    def assertKeysReachThePage(self, key, full):
        self.desktop.key(key)
        self.portal.wait_event("keydown", where=lambda e: e["key"] == key and e["full"] == full)

    def assertNoStrayKeys(self):
        stray = [e for e in self.portal.events("keydown") if e["key"] in ("Tab", "Escape")]
        self.assertEqual(stray, [], "the page got keys the viewer did not give it")

    # -- tests --------------------------------------------------------------------------

    def test_whole_screen_without_skin_then_escape(self):
        window = self.enter_full_screen()
        self.assertWholeScreen()
        self.assertEqual(self.desktop.frame_extents(window), (0, 0, 0, 0))
        self.shot("full screen")
        self.assertKeysReachThePage("k", "1")
        self.desktop.key("Escape")
        self.assertBackInTheMainWindow()
        self.shot("back")
        self.assertKeysReachThePage("j", "0")
        # entering and leaving gave the page no key of its own (a Tab each way, once)
        stray = [e for e in self.portal.events("keydown") if e["key"] not in ("k", "j")]
        self.assertEqual(stray, [], "the page got keys the viewer did not press")

    def test_minimising_leaves_full_screen(self):
        window = self.enter_full_screen()
        self.desktop._tool(["xdotool", "windowminimize", "--sync", str(window)])
        self.assertBackInTheMainWindow()
        self.assertNoStrayKeys()

    def test_closing_leaves_full_screen(self):
        window = self.enter_full_screen()
        self.desktop.request_close(window)
        self.assertBackInTheMainWindow()
        self.assertTrue(self.program.alive())


if __name__ == "__main__":
    unittest.main()
