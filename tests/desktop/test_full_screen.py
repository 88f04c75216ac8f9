"""Full screen as a viewer uses it: the page's full-screen button, the whole screen without the
skin, and every way out bringing the page back into the main window, with no key the viewer
did not press; F11, the viewer's own full screen of the whole page, with the page's inside it,
and a page's dialog that brings the page home from either."""

import unittest

from harness.image import close, hex_colour
from harness.portal import BAR_COLOURS, CHANNEL_LAYOUT, CHANNEL_UNDER
from harness.program import TITLE
from harness.testcase import DesktopTestCase

SCREEN = (1280, 800)


class FullScreenTest(DesktopTestCase):
    channel = True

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

    def enter_viewers_full_screen(self):
        self.desktop.key("F11")
        window = self.desktop.wait(self.program.full_screen_windows,
                                   message="F11 did not take the screen")[0]
        self.assertPageAtTheScreensCorner()
        return window

    def assertPageAtTheScreensCorner(self):
        """The whole page on the screen (not an element of it): its top-left at the screen's."""
        self.desktop.wait(lambda: self.program.page_origin(self.desktop.grab()) == (0, 0),
                          message="the screen does not show the page from its corner")

    def assertViewersScreenLeft(self):
        self.desktop.wait(lambda: not self.program.full_screen_windows(),
                          message="the full-screen window stayed")
        self.assertShown()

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

    def test_f11_leaves_the_pages_full_screen(self):
        self.enter_full_screen()
        self.assertWholeScreen()
        self.desktop.key("F11")
        self.assertBackInTheMainWindow()
        self.assertNoStrayKeys()
        self.assertNotIn("F11", [e["key"] for e in self.portal.events("keydown")])

    def test_the_pages_own_full_screen_inside_the_viewers(self):
        window = self.enter_viewers_full_screen()
        # the page's own key for its player's full screen, as video sites have
        self.desktop.key("f")
        self.portal.wait_event("fullscreen", where=lambda e: e["on"] == "1")
        self.assertWholeScreen()
        self.assertEqual(self.program.full_screen_windows(), [window])
        self.shot("the player inside the viewer's full screen")
        # the page leaves its own: the viewer's stays
        self.desktop.key("f")
        self.portal.wait_event("fullscreen", where=lambda e: e["on"] == "0")
        self.assertPageAtTheScreensCorner()
        self.assertEqual(self.program.full_screen_windows(), [window])
        # in again, then out of both at once
        for way_out in ("Escape", "F11"):
            with self.subTest(way_out=way_out):
                if not self.program.full_screen_windows():
                    self.enter_viewers_full_screen()
                before = len(self.portal.events("fullscreen"))
                self.desktop.key("f")
                self.desktop.wait(lambda: len(self.portal.events("fullscreen")) > before,
                                  message="the player did not take the screen")
                self.desktop.key(way_out)
                self.assertBackInTheMainWindow()
        self.assertNoStrayKeys()

    def test_a_page_dialog_brings_the_page_home_from_the_viewers_full_screen(self):
        self.enter_viewers_full_screen()
        # the page is at the screen's corner: its button is where the page puts it
        x, y, w, h = CHANNEL_LAYOUT["dialog"]
        self.desktop.click(x + w // 2, y + h // 2)
        box = self.desktop.wait(lambda: self.program.dialogs(TITLE),
                                message="the page's dialog did not come")[0]
        self.assertViewersScreenLeft()
        self.program.wait_painted(self.session.x.info(box))
        order = self.desktop.stacking()
        self.assertGreater(order.index(box), order.index(self.program.main_window()),
                           "the dialog is under the main window")
        self.shot("the page's dialog over its window")
        self.answer_dialog(box, "Return")                   # confirm
        self.answer_dialog(self.wait_dialog(), "Return")    # prompt
        self.answer_dialog(self.wait_dialog(), "Escape")    # alert
        self.portal.wait_event("dialogs")
        self.assertPageShown()


if __name__ == "__main__":
    unittest.main()
