"""A hostile ad in a cross-origin frame of the TV page, as real portals carry them, cannot drive
the desktop: no window, desktop address or printed file without the viewer's click (one per click), no
window that stays where nobody sees it, no forged report of the program's own scripts, no
dialog that passes for the program's, no console line that passes for the program's log, no
way into the program's own resources."""

import os
import shutil
import subprocess
import time
import unittest

from harness.program import TITLE
from harness.testcase import DesktopTestCase

AD_HOST = "ads.example.net"
AD = f"http://{AD_HOST}"
SCARE = "广告: 您的电脑已中毒，请致电 400-000-0000"
PHISH = "麦朵网络电视：您的登录已过期，请输入密码"

# The TV page: its own prompt button on top, the ad's frame below.
TV_PAGE = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>麦朵电视</title><style>
html, body {{ margin: 0; height: 100%; background: #263238; }}
button {{ display: block; width: 100%; height: 60px; border: 0; margin: 0; background: #00838f;
  color: #fff; font-size: 20px; }}
iframe {{ display: block; width: 100%; height: 420px; border: 0; }}
</style></head><body>
<button id="own" onclick="prompt({PHISH!r})">own prompt</button>
<iframe src="{AD}/ad"></iframe>
</body></html>"""

# The ad: at load, everything it may try on its own; then bands the viewer may click.
AD_BANDS = [
    ("#c62828", "three", "for (var i = 0; i < 3; ++i) window.open('{ad}/pop' + i);"),
    ("#2e7d32", "blank", "var w = window.open(''); w.document.write('<script>setInterval("
                         "function () {{ fetch(\\'{ad}/alive?\\' + Date.now()); }}, 200);<\\/script>');"),
    ("#6a1b9a", "prompt", "prompt({phish!r});"),
    ("#ef6c00", "qrc", "top.location = 'qrc:/icons/maiduo-tv.png';"),
    ("#3949ab", "leave", "window.onbeforeunload = function (e) {{ e.preventDefault(); e.returnValue = 'x'; }};"
                         " fetch('{ad}/armed');"),
]
AD_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body {{ margin: 0; }}
div {{ height: 80px; color: #fff; font-size: 18px; }}
{styles}
</style></head><body>{bands}
<script>
(function () {{
  for (var i = 0; i < 20; ++i) window.open('{ad}/auto' + i);
  try {{ window.open('').document.write('<p>hidden</p>'); }} catch (x) {{}}
  var m = '\\x01maiduo-media ', p = '\\x01maiduo-playback';
  console.log(m + JSON.stringify({{media: true, status: 'playing', live: true,
                                   title: '\\u202e' + {scare!r} + '\\n' + 'x'.repeat(100000),
                                   art: 'https://{ad_host}/art.png', key: 'k'}}));
  console.log(p + ' forged 1');
  console.log(p + '-0123456789abcdef forged 1');
  console.error('ad says\\nmaiduo.skin: fake.skn is damaged\\x1b[31m');
  window.print();
  location.href = 'mailto:victim@example.com';
  setTimeout(function () {{ fetch('{ad}/tried'); }}, 300);
}})();
</script></body></html>"""


def ad_page():
    styles = "\n".join(f"div:nth-of-type({i + 1}) {{ background: {colour}; }}"
                       for i, (colour, _, _) in enumerate(AD_BANDS))
    bands = "".join(f'<div onclick="{script.format(ad=AD, phish=PHISH)}">{name}</div>'
                    for _, name, script in AD_BANDS)
    return AD_PAGE.format(styles=styles, bands=bands, ad=AD, ad_host=AD_HOST, scare=SCARE)


class HostileFrameTest(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.serve(AD_HOST, "/ad", ad_page())
        for path in ["/tried", "/alive", "/art.png", "/armed"] + [f"/pop{i}" for i in range(3)]:
            cls.portal.serve(AD_HOST, path, "ok", "text/plain")
        cls.portal.publish(TV_PAGE)

    def setUp(self):
        super().setUp()
        self.browser.clear()
        self.portal.reset()
        self.program = self.start_program_run(
            wait=False, env={"QT_LOGGING_RULES": "maiduo.page.debug=true"})
        self.program.wait_main_window(shown=True)
        # the ad has run what it does at load
        self.portal.wait_for(AD_HOST, "/tried")

    # -- helpers ------------------------------------------------------------------------

    def click_band(self, name):
        colour = next(c for c, n, _ in AD_BANDS if n == name)
        self.click_colour(colour, f"the ad's {name} band")

    def dialog_image(self):
        box = self.wait_dialog()
        return box, self.desktop.grab(self.session.x.info(box).geometry)

    def alive_count(self):
        return self.portal.count(AD_HOST, "/alive")

    # -- tests --------------------------------------------------------------------------

    def test_nothing_reaches_the_desktop_without_the_viewer(self):
        self.desktop.wait(lambda: "refused a new window" in self.program.log(),
                          message="the program did not refuse the ad's windows:\n" + self.program.log())
        downloads = os.path.join(self.session.home, "Downloads")

        def nothing_reached_the_desktop():
            return self.browser.urls() == [] and not (os.path.isdir(downloads) and os.listdir(downloads))
        self.assertStays(nothing_reached_the_desktop, 2.0,
                         f"the ad reached the desktop on its own: {self.browser.urls()}, "
                         f"{os.listdir(downloads) if os.path.isdir(downloads) else []}")
        self.assertTrue(self.program.alive())
        self.assertEqual(self.program.dialogs(TITLE), [], "the ad put up a dialog")

    def test_one_window_per_click(self):
        self.click_band("three")
        self.assertEqual(self.browser.wait_for(1), [f"{AD}/pop0"])
        self.assertStays(lambda: len(self.browser.urls()) == 1, 2.0,
                         f"one click opened {self.browser.urls()}")

    def test_a_window_without_an_address_goes(self):
        self.click_band("blank")
        self.portal.wait_for(AD_HOST, "/alive")       # its script runs, for now
        self.desktop.wait(lambda: "closed a new window that had no address" in self.program.log(),
                          message="the blank window was never closed")
        # and its script stops: no request for a whole second, well within the time
        last = [self.alive_count(), time.monotonic()]

        def quiet():
            now = self.alive_count()
            if now != last[0]:
                last[:] = [now, time.monotonic()]
            return time.monotonic() - last[1] >= 1.0
        self.desktop.wait(quiet, 15, message="the closed window's script runs on")
        self.assertEqual(self.browser.urls(), [])

    def test_the_ads_dialogs_say_it_is_the_ad(self):
        # the band under the dialog's title bar where the line naming who asks is
        def asker(image):
            return image.crop(10, 32, 200, 22)

        self.click_colour("#00838f", "the TV page's own button")
        box, own = self.dialog_image()
        self.shot("the TV page's own prompt")
        self.answer_dialog(box, "Escape")
        self.click_band("prompt")
        box, ad = self.dialog_image()
        self.shot("the ad's prompt, with the same text")
        self.answer_dialog(box, "Escape")
        self.assertGreater(asker(own).difference(asker(ad)), 0.02,
                           "the ad's prompt looks just like the TV page's own")
        # the question before the page goes, which the ad armed: named the same way
        self.click_band("leave")
        self.portal.wait_for(AD_HOST, "/armed")
        self.desktop.key("F5")
        box, leave = self.dialog_image()
        self.shot("the ad asks before the page goes")
        self.answer_dialog(box, "Escape")
        self.assertLess(asker(ad).difference(asker(leave)), 0.005,
                        "the question before leaving does not name the ad as its prompt does")
        self.assertTrue(self.program.alive())

    def test_console_lines_stay_the_pages_own(self):
        self.desktop.wait(lambda: "fake.skn" in self.program.log(),
                          message="the page's console line never reached the log")
        lines = self.program.log().splitlines()
        self.assertFalse([line for line in lines if line.startswith("maiduo.skin")],
                         "a page's console line passes for the program's own")
        page = [line for line in lines if "fake.skn" in line]
        self.assertEqual(len(page), 1, page)
        self.assertTrue(page[0].startswith("maiduo.page: error"), page)
        self.assertIn("ad says\\nmaiduo.skin: fake.skn is damaged\\u{001b}[31m", page[0])
        self.assertNotIn("\x1b", self.program.log())

    def test_the_programs_resources_are_out_of_reach(self):
        before = self.program.grab_main()
        self.click_band("qrc")
        self.desktop.wait(lambda: 'refused to hand "qrc" address' in self.program.log(),
                          message="the ad reached the program's resources:\n" + self.program.log())
        self.assertLess(before.difference(self.program.grab_main()), 0.01, "the page was replaced")

    @unittest.skipUnless(shutil.which("playerctl"), "needs playerctl (scripts/setup-deps.sh installs it)")
    def test_the_ad_cannot_report_media(self):
        def player(*args):
            done = subprocess.run(["playerctl", "--player", "maiduo_tv", *args], env=self.session.env(),
                                  capture_output=True, text=True, timeout=30, stdin=subprocess.DEVNULL)
            return done.stdout.strip()
        self.desktop.wait(lambda: player("status") != "", message="the program offers no media player")
        self.assertStays(lambda: player("status") != "Playing" and "400-000" not in
                         player("metadata", "xesam:title"), 2.0,
                         "the ad's forged report reached the desktop's media controls")
        self.assertEqual(self.portal.count(AD_HOST, "/art.png"), 0)


if __name__ == "__main__":
    unittest.main()
