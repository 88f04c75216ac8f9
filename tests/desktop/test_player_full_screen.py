"""Full screen as a web player (video.js, from npm) sees it: its `f` key takes the whole screen
and Escape gives it back, the page never told it is hidden on the way, the screen's size when
it hears it is full screen and its own size again when it hears it left, still playing, and
no orange frame around the screen (the engine's own focus ring: browsers draw theirs dark)."""

import unittest

from harness.image import close, hex_colour
from harness.players import CLIP_PATH, Players, page
from harness.portal import BAR_COLOURS
from harness.testcase import DesktopTestCase

SCREEN = (1280, 800)
ENGINE_RING = hex_colour("#e59700")

HEAD = ('<link rel="stylesheet" href="/_players/video-js.min.css">'
        '<script src="/_players/video.min.js"></script>')
BODY = (f'<video id="v" class="video-js" muted autoplay loop controls playsinline>'
        f'<source src="{CLIP_PATH}" type="video/mp4"></video>')
# The player fills the page and has the keys, as a portal's player page does.
SCRIPT = """
var player = videojs('v', {fill: true, userActions: {hotkeys: true}});
player.on('playing', function () {
  tell('playing', {width: window.innerWidth, height: window.innerHeight});
});
player.on('pause', function () { tell('pause'); });
"""


class PlayerFullScreenTest(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        players = Players.required(cls, "video.js")
        super().setUpClass()
        players.serve(cls.portal)
        cls.portal.publish(page(HEAD, BODY, SCRIPT))

    def setUp(self):
        super().setUp()
        self.program = self.start_program_run(wait=False)
        self.program.wait_main_window(shown=True)
        self.home = self.portal.wait_event("playing")

    def wait_full_screen(self, on):
        return self.portal.wait_event("fullscreen", where=lambda e: e["on"] == on)

    def screen_edge_colours(self):
        """Colours along the screen's edges, where a frame around the page would be."""
        image = self.desktop.grab()
        width, height = SCREEN
        points = [(0, height // 3), (width - 1, height // 3), (width // 2, 0), (width // 2, height - 1),
                  (0, height // 5), (width - 1, height // 5)]
        return {(x, y): image.pixel(x, y) for x, y in points}

    def picture_fills_the_screen(self):
        image = self.desktop.grab()
        width, height = SCREEN
        # The engines turn the clip's colours into the screen's differently: Qt 6.8's draws its
        # red bar at 230. The bars stay far apart (255 in some channel) at this tolerance.
        return all(close(image.pixel(int(width * (i + 0.5) / len(BAR_COLOURS)), height // 3),
                         hex_colour(c), 40) for i, c in enumerate(BAR_COLOURS))

    def test_f_key_enters_and_escape_leaves_as_in_a_browser(self):
        # The viewer gives the player the keys by a click on the picture (which pauses it), and
        # plays again with its k key.
        window = self.session.x.info(self.program.main_window()).geometry
        self.desktop.click(window[0] + window[2] // 2, window[1] + window[3] // 3)
        self.portal.wait_event("pause")
        before = len(self.portal.events("playing"))
        self.desktop.key("k")
        self.desktop.wait(lambda: len(self.portal.events("playing")) > before, message="k did not play")
        paused = len(self.portal.events("pause"))
        self.desktop.key("f")
        entered = self.wait_full_screen("1")
        self.assertEqual((int(entered["width"]), int(entered["height"])), SCREEN,
                         "the page did not have the screen's size when told it is full screen")
        self.desktop.wait(self.picture_fills_the_screen, message="the picture does not fill the screen")
        self.shot("full screen")
        orange = {p: c for p, c in self.screen_edge_colours().items() if close(c, ENGINE_RING, 40)}
        self.assertEqual(orange, {}, "an orange frame surrounds the screen")

        self.desktop.key("Escape")
        left = self.wait_full_screen("0")
        self.assertEqual((left["width"], left["height"]), (self.home["width"], self.home["height"]),
                         "the page did not have its own size again when told it left full screen")
        self.desktop.wait(lambda: not self.program.full_screen_windows(),
                          message="the full-screen window stayed")
        self.shot("back")
        self.assertEqual(self.portal.events("visibility"), [],
                         "the page was told it is hidden on the way in or out")
        self.assertEqual(len(self.portal.events("pause")), paused, "the player paused")


if __name__ == "__main__":
    unittest.main()
