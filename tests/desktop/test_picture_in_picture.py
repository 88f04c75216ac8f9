"""Picture in picture as a viewer uses it, with the web players from npm (video.js, shaka-player):
the player's own button puts the video in a small window of its own, above the others, that
goes on playing, can be resized, and gives the picture back to the page by its 返回页面 button,
by closing it or by the tray icon; the main window steps aside to the tray meanwhile. The page
hears enterpictureinpicture with its PictureInPictureWindow's size, resize and
leavepictureinpicture. A page asking on its own gets no window, and a frame inside the page is
offered none (it could not be answered)."""

import unittest

from harness.image import close, hex_colour
from harness.players import CLIP_PATH, Players, page
from harness.portal import BAR_COLOURS
from harness.testcase import DesktopTestCase

PIP_TITLE = "画中画 - "

VIDEOJS_HEAD = ('<link rel="stylesheet" href="/_players/video-js.min.css">'
                '<script src="/_players/video.min.js"></script>')
VIDEOJS_BODY = (f'<video id="v" class="video-js" muted autoplay loop controls playsinline>'
                f'<source src="{CLIP_PATH}" type="video/mp4"></video>')
SHAKA_HEAD = ('<link rel="stylesheet" href="/_players/controls.css">'
              '<script src="/_players/shaka-player.ui.js"></script>'
              '<style>#box { width: 100%; height: 100%; } #v { width: 100%; height: 100%; }</style>')
SHAKA_BODY = '<div id="box"><video id="v" muted autoplay loop playsinline></video></div>'
# Where the button is, by the page's own word; the pointer tells where the page is on screen.
COMMON = """
var video = document.getElementById('v');
function button(selector) {
  var b = document.querySelector(selector);
  if (!b) return {shown: 0};
  var r = b.getBoundingClientRect(), style = getComputedStyle(b);
  return {shown: style.display !== 'none' && style.visibility !== 'hidden' && r.width > 0 ? 1 : 0,
          x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2),
          enabled: document.pictureInPictureEnabled ? 1 : 0};
}
document.addEventListener('mousemove', function (e) { tell('pointer', {x: e.clientX, y: e.clientY}); });
document.addEventListener('enterpictureinpicture', function (e) {
  e.pictureInPictureWindow.onresize = function () {
    tell('pipresize', {width: this.width, height: this.height});
  };
}, true);
video.addEventListener('pause', function () { tell('pause'); });
"""
VIDEOJS_SCRIPT = COMMON + """
var player = videojs('v', {fill: true, inactivityTimeout: 0});
player.one('playing', function () { tell('ready', button('.vjs-picture-in-picture-control')); });
"""
SHAKA_SCRIPT = COMMON + """
shaka.polyfill.installAll();
var ui = new shaka.ui.Overlay(new shaka.Player(), document.getElementById('box'), video);
ui.configure({controlPanelElements: ['play_pause', 'spacer', 'picture_in_picture', 'fullscreen'],
              fadeDelay: 1000000});
ui.getControls().getPlayer().attach(video).then(function () {
  return ui.getControls().getPlayer().load(location.origin + '%s', null, 'video/mp4');
}).then(function () {
  video.addEventListener('playing', function () {
    tell('ready', button('.shaka-pip-button'));
  }, {once: true});
  video.play();
}).catch(function (e) { tell('failed', {why: String(e && (e.code || e.message) || e)}); });
""" % CLIP_PATH
# A page that asks on its own, and a frame of its own origin that looks whether it may.
ALONE_BODY = (f'<video id="v" muted autoplay loop playsinline style="width:100%;height:90%">'
              f'<source src="{CLIP_PATH}" type="video/mp4"></video><iframe src="/frame"></iframe>')
ALONE_SCRIPT = """
var video = document.getElementById('v');
video.addEventListener('playing', function () {
  video.requestPictureInPicture().then(function () { tell('asked', {answer: 'window'}); },
                                       function (e) { tell('asked', {answer: e.name}); });
}, {once: true});
"""
FRAME = ("<!DOCTYPE html><script>fetch('/_portal/event?name=frame&enabled=' + "
         "(document.pictureInPictureEnabled ? 1 : 0))</script>")


class PictureInPictureTest(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        cls.players = Players.required(cls, "video.js", "shaka-player")
        super().setUpClass()
        cls.players.serve(cls.portal)
        cls.portal.serve(cls.hosts.main, "/frame", FRAME)

    def start(self, head, body, script):
        self.portal.publish(page(head, body, script))
        self.program = self.start_program_run(wait=False)
        self.program.wait_main_window(shown=True)

    # -- helpers ------------------------------------------------------------------------

    def page_origin(self):
        """Where the page's (0, 0) is on screen, by the page's word for where the pointer is."""
        x, y, w, h = self.session.x.info(self.program.main_window()).geometry
        before = len(self.portal.events("pointer"))
        self.desktop.move(x + w // 2, y + h // 3)
        pointer = self.portal.wait_event("pointer",
                                         where=lambda e: len(self.portal.events("pointer")) > before)
        return x + w // 2 - int(pointer["x"]), y + h // 3 - int(pointer["y"])

    def press_player_button(self):
        ready = self.portal.wait_event("ready")
        self.assertEqual(ready["shown"], "1", "the player offers no picture-in-picture button")
        left, top = self.page_origin()
        before = len(self.portal.events("pip"))
        self.desktop.click(left + int(ready["x"]), top + int(ready["y"]))
        entered = self.portal.wait_event("pip", where=lambda e: len(self.portal.events("pip")) > before)
        self.assertEqual(entered["on"], "1", "the page heard no enterpictureinpicture")
        return entered

    def pip_window(self):
        found = [w for w, title in self.program._toplevels()
                 if title.startswith(PIP_TITLE) and self.session.x.info(w).viewable]
        return found[0] if found else None

    def picture_shown(self, rect):
        """Whether rect shows the channel's colour bars across its width."""
        x, y, w, h = rect
        image = self.desktop.grab(rect)
        return all(close(image.pixel(int(w * (i + 0.5) / len(BAR_COLOURS)), h // 4), hex_colour(c), 32)
                   for i, c in enumerate(BAR_COLOURS))

    def assertInItsOwnWindow(self, entered):
        window = self.desktop.wait(self.pip_window, message="no picture-in-picture window")
        rect = self.session.x.info(window).geometry
        self.assertEqual((int(entered["width"]), int(entered["height"])), tuple(rect[2:]),
                         "the PictureInPictureWindow's size is not the window's")
        self.assertLess(rect[2], 640, "the window is not small")
        self.assertIn("_NET_WM_STATE_ABOVE", self.desktop.wm_state(window))
        self.desktop.wait(lambda: self.picture_shown(rect), message="the window does not show the video")
        # still playing: the box below the bars moves
        first = self.desktop.grab(rect)
        self.desktop.wait(lambda: first.difference(self.desktop.grab(rect)) > 0.005,
                          message="the picture stands still")
        self.program.wait_main_window(shown=False)
        self.assertIsNotNone(self.program.tray_icon())
        return window, rect

    def assertBackInThePage(self):
        self.portal.wait_event("pip", where=lambda e: e["on"] == "0")
        self.desktop.wait(lambda: self.pip_window() is None, message="the window stayed")
        self.program.wait_main_window(shown=True)
        main = self.session.x.info(self.program.main_window()).geometry
        x, y, w, h = main
        # the video is back in the page, in the window's client area below the caption
        self.desktop.wait(lambda: self.picture_shown((x + 8, y + h // 4, w - 16, h // 2)),
                          message="the main window does not show the video again")
        self.assertEqual(self.portal.events("pause"), [], "the video paused")

    # -- tests --------------------------------------------------------------------------

    def test_videojs_button_resize_and_back_to_the_page(self):
        self.start(VIDEOJS_HEAD, VIDEOJS_BODY, VIDEOJS_SCRIPT)
        window, rect = self.assertInItsOwnWindow(self.press_player_button())
        self.shot("picture in picture")
        self.desktop._tool(["xdotool", "windowsize", "--sync", str(window), "400", "240"])
        resized = self.portal.wait_event("pipresize", where=lambda e: e["width"] == "400")
        self.assertEqual(resized["height"], "240")
        rect = self.session.x.info(window).geometry
        # its button at the top right: 返回页面
        self.desktop.click(rect[0] + rect[2] - 40, rect[1] + 20)
        self.assertBackInThePage()
        self.shot("back")

    def test_shaka_button_then_closing_or_the_tray_icon_brings_it_back(self):
        self.start(SHAKA_HEAD, SHAKA_BODY, SHAKA_SCRIPT)
        window, _ = self.assertInItsOwnWindow(self.press_player_button())
        self.desktop.request_close(window)
        self.assertBackInThePage()
        before = len(self.portal.events("ready"))
        self.portal.reset()
        # again, and the tray icon's click: the main window, with the picture in it
        self.portal.publish(page(SHAKA_HEAD, SHAKA_BODY, SHAKA_SCRIPT))
        self.desktop.key("F5")
        self.assertGreaterEqual(before, 1)
        self.assertInItsOwnWindow(self.press_player_button())
        self.program.click_icon(1)
        self.assertBackInThePage()

    def test_the_program_ends_cleanly_from_picture_in_picture(self):
        self.start(VIDEOJS_HEAD, VIDEOJS_BODY, VIDEOJS_SCRIPT)
        self.assertInItsOwnWindow(self.press_player_button())
        self.program.choose("退出")
        self.assertEqual(self.program.wait_exit(), 0)
        self.program.wait_helpers_gone()

    def test_no_window_without_the_viewer_and_none_offered_to_frames(self):
        self.start("", ALONE_BODY, ALONE_SCRIPT)
        self.assertEqual(self.portal.wait_event("asked")["answer"], "NotAllowedError")
        self.assertEqual(self.portal.wait_event("frame")["enabled"], "0")
        self.assertIsNone(self.pip_window())
        self.program.wait_main_window(shown=True)


if __name__ == "__main__":
    unittest.main()
