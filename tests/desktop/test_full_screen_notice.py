"""Full screen taken by a frame that is not the portal's (an advert in the TV page): a notice at
the top of the screen says whose page it is and that Escape leaves, over the advert's video,
then goes by itself; the page keeps its keys and Escape still leaves."""

import unittest

from harness.image import hex_colour
from harness.portal import BAR_COLOURS, make_channel_video
from harness.testcase import DesktopTestCase

SCREEN = (1280, 800)
AD_HOST = "ads.example.net"
AD_COLOUR = "#ffd54f"
# Two adverts side by side: the left one plays a video and takes the screen with it, the
# right one, on another port of the same host, takes it with its whole page.
FRAMES = {"video": f"http://{AD_HOST}/ad?video=1", "port": f"http://{AD_HOST}:8080/ad"}

TV_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body {{ margin: 0; height: 100%; background: #455a64; display: flex; }}
iframe {{ flex: 1; border: 0; margin: 8px; }}
</style></head><body>
<iframe src="{video}" allow="fullscreen"></iframe><iframe src="{port}" allow="fullscreen"></iframe>
</body></html>"""

# The advert tells the portal what happens in it, as the TV page's channel does.
AD_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: @COLOUR@; }
video { width: 100%; height: 60%; }
</style></head><body><video id="v" muted></video><script>
var withVideo = location.search.indexOf('video=1') >= 0;
function tell(name, fields) {
  var q = 'name=' + name + '&where=' + (location.port || 'default');
  for (var k in fields) q += '&' + k + '=' + encodeURIComponent(fields[k]);
  fetch('http://@MAIN@/_portal/event?' + q, {mode: 'no-cors', cache: 'no-store'}).catch(function () {});
}
var video = document.getElementById('v');
if (withVideo) {
  var source = new MediaSource();
  video.src = URL.createObjectURL(source);
  video.addEventListener('playing', function () { tell('playing', {}); });
  source.addEventListener('sourceopen', function () {
    var buffer = source.addSourceBuffer('video/mp4; codecs="avc1.42C01E"');
    fetch('/channel.mp4').then(function (r) { return r.arrayBuffer(); }).then(function (data) {
      function feed() {
        if (buffer.updating) return;
        var n = buffer.buffered.length, end = n ? buffer.buffered.end(n - 1) : 0;
        if (end - video.currentTime > 6) return;
        buffer.timestampOffset = end;
        buffer.appendBuffer(data);
      }
      buffer.addEventListener('updateend', feed);
      video.addEventListener('timeupdate', feed);
      feed();
      video.play();
    });
  });
} else {
  video.style.display = 'none';
}
document.addEventListener('click', function () {
  (withVideo ? video : document.documentElement).requestFullscreen();
});
document.addEventListener('fullscreenchange', function () {
  tell('fullscreen', {on: document.fullscreenElement ? 1 : 0});
});
document.addEventListener('keydown', function (e) {
  tell('keydown', {key: e.key, full: document.fullscreenElement ? 1 : 0});
}, true);
</script></body></html>"""

# The notice's box, 4 px below its top edge: the row it fills without text.
NOTICE_ROW = 36


def dark(pixel):
    return max(pixel) < 110


class FullScreenNoticeTest(DesktopTestCase):
    start_program = False

    def setUp(self):
        super().setUp()
        self.portal.publish(TV_PAGE.format(**FRAMES))
        self.portal.serve(AD_HOST, "/ad", AD_PAGE.replace("@COLOUR@", AD_COLOUR).replace("@MAIN@", self.hosts.main))
        self.portal.serve(AD_HOST, "/channel.mp4", make_channel_video(), "video/mp4")
        self.program = self.start_program_run(wait=False)
        self.program.wait_main_window(shown=True)
        self.portal.wait_event("playing")

    def tearDown(self):
        super().tearDown()
        self.portal.unserve()

    # -- helpers ------------------------------------------------------------------------

    def ad_events(self, name, where):
        return [e for e in self.portal.events(name) if e.get("where") == where]

    def enter_full_screen(self, frame):
        """Clicks the advert on the left ("video") or the right ("port") of the window."""
        where = "8080" if frame == "port" else "default"
        image = self.desktop.wait(lambda: self.program.grab_main()
                                  if self.program.grab_main().find_run(hex_colour(AD_COLOUR), 40)
                                  else None, message="the adverts are not on the page")
        x = image.left + image.width * (3 if frame == "port" else 1) // 4
        self.desktop.click(x, image.top + image.height * 3 // 4)
        self.desktop.wait(lambda: any(e["on"] == "1" for e in self.ad_events("fullscreen", where)),
                          message=f"the {frame} advert did not go full screen")
        return self.desktop.wait(self.program.full_screen_windows, message="no full-screen window")[0]

    def notice_width(self):
        """How many pixels of the row through the notice's box are dark (0: no notice)."""
        row = self.desktop.grab((0, NOTICE_ROW, SCREEN[0], 1))
        return sum(1 for x in range(SCREEN[0]) if dark(row.pixel(x, 0)))

    def wait_notice(self):
        return self.desktop.wait(lambda: self.notice_width() > 100, message="no notice at the top")

    def leave(self, where):
        self.desktop.key("Escape")
        self.desktop.wait(lambda: self.ad_events("fullscreen", where)[-1]["on"] == "0",
                          message="Escape did not leave full screen")
        self.desktop.wait(lambda: not self.program.full_screen_windows(),
                          message="the full-screen window stayed")

    # -- tests --------------------------------------------------------------------------

    def test_notice_over_the_video_then_gone_and_keys_stay_the_pages(self):
        window = self.enter_full_screen("video")
        self.wait_notice()
        image = self.shot("notice over the video")
        # a dark box at the top centre, with light text in it, over the video's bars
        box = image.crop(SCREEN[0] // 2 - 120, NOTICE_ROW, 240, 60)
        shade = sum(1 for y in range(box.height) for x in range(box.width) if dark(box.pixel(x, y)))
        light = sum(1 for y in range(box.height) for x in range(box.width)
                    if min(box.pixel(x, y)) > 200)
        self.assertGreater(shade, box.width * box.height // 2, "the notice is not a dark box")
        self.assertGreater(light, 20, "the notice has no text")
        # it does not take the window's focus, nor the keys: the page gets them
        self.assertEqual(self.desktop.active_window(), window)
        self.desktop.key("k")
        self.portal.wait_event("keydown", where=lambda e: e["key"] == "k" and e["full"] == "1")
        # it goes by itself, and the video's bars are there again where it was
        self.desktop.wait(lambda: self.notice_width() < 20, timeout=30,
                          message="the notice stayed on the screen")
        self.shot("notice gone")
        bars = self.desktop.grab((0, NOTICE_ROW, SCREEN[0], 1))
        middle = BAR_COLOURS[len(BAR_COLOURS) // 2]
        self.assertLess(max(abs(a - b) for a, b in zip(bars.pixel(SCREEN[0] // 2, 0),
                                                        hex_colour(middle))), 40)
        self.leave("default")
        stray = [e for e in self.portal.events("keydown") if e["key"] != "k"]
        self.assertEqual(stray, [], "the page got keys the viewer did not press")

    def test_notice_names_the_frame_that_asked(self):
        # The same host on another port makes a longer first line: the notice shows the
        # advert's origin with its port, not the TV page's.
        self.enter_full_screen("video")
        self.wait_notice()
        plain = self.notice_width()
        self.leave("default")
        self.enter_full_screen("port")
        self.wait_notice()
        self.shot("notice with a port")
        self.assertGreater(self.notice_width(), plain + 20, "the port is not in the notice")
        self.leave("8080")


if __name__ == "__main__":
    unittest.main()
