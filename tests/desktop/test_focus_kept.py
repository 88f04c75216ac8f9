"""The program's windows keep their focus out of sight and back. A page's question hidden to the
tray with its window, or minimised with it, and brought back with the tray icon, or asked as
the page leaves the whole screen: Return answers it as it would have before (确定 for a
confirm, the typed name for a prompt, 取消 for a download the page asks to save a program).
The main window hidden to the tray and shown again: its keys still reach the page."""

import os
import shutil
import unittest

from harness.portal import TELL_SCRIPT
from harness.program import TITLE
from harness.testcase import DesktopTestCase

RUNNABLE = "guide.sh"
BANDS = [("#c62828", "confirm"), ("#2e7d32", "prompt"), ("#6a1b9a", "download"),
         ("#ef6c00", "full confirm"), ("#00838f", "full prompt")]

TV_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>麦朵电视</title><style>
html, body {{ margin: 0; height: 100%; background: #263238; }}
#stage {{ height: 100%; background: #263238; }}
#stage > * {{ display: block; height: 70px; color: #fff; font-size: 20px; }}
{styles}
</style></head><body><div id="stage">
<div onclick="ask('confirm')">confirm</div>
<div onclick="ask('prompt')">prompt</div>
<a href="/_portal/{runnable}">download</a>
<div onclick="whole('confirm')">full confirm</div>
<div onclick="whole('prompt')">full prompt</div>
</div><script>
{tell}function ask(what) {{
  var value = what === 'confirm' ? (confirm('要切换到麦朵新闻吗？') ? '1' : '0')
                                 : prompt('您的名字：', '观众');
  tell('answer', {{what: what, value: value === null ? '(null)' : value}});
}}
// Asked once the page has the whole screen, which the engine then takes back from it.
var pending = null;
function whole(what) {{ pending = what; document.getElementById('stage').requestFullscreen(); }}
document.addEventListener('fullscreenchange', function () {{
  tell('fullscreen', {{on: document.fullscreenElement ? 1 : 0}});
  if (document.fullscreenElement && pending) {{ var what = pending; pending = null; ask(what); }}
}});
</script></body></html>"""


def tv_page():
    styles = "\n".join(f"#stage > :nth-child({i + 1}) {{ background: {colour}; }}"
                       for i, (colour, _) in enumerate(BANDS))
    return TV_PAGE.format(styles=styles, runnable=RUNNABLE, tell=TELL_SCRIPT)


# What the viewer types into each question, and what the page then gets (None: nothing is
# saved, nothing said).
CASES = [
    ("confirm", ["Return"], "1"),
    ("prompt", ["M", "i", "n", "g", "Return"], "Ming"),
    ("download", ["Return"], None),
]


class FocusKeptTest(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.serve(cls.hosts.main, "/_portal/" + RUNNABLE, b"echo guide\n",
                         "application/octet-stream",
                         headers=[("Content-Disposition", f'attachment; filename="{RUNNABLE}"')])
        cls.portal.publish(tv_page())

    # -- helpers ------------------------------------------------------------------------

    def downloads(self):
        folder = os.path.join(self.session.home, "Downloads")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def each_case(self, cases, away_and_back):
        """Per case a program of its own: the question, away_and_back(box) -> the box shown
        again, then the viewer's keys, at once, into the window the desktop made active."""
        for band, keys, told in cases:
            with self.subTest(question=band):
                shutil.rmtree(os.path.join(self.session.home, "Downloads"), ignore_errors=True)
                self.portal.reset()
                self.program = self.start_program_run(wait=False, name=f"{self._testMethodName}-{band}")
                try:
                    self.program.wait_main_window(shown=True)
                    colour = next(c for c, name in BANDS if name == band)
                    self.click_colour(colour, f"the {band} band")
                    box = away_and_back(self.wait_dialog(f"the page's {band} question did not come"))
                    self.shot(f"{band} back")
                    # As a viewer does: no click on the dialog first.
                    self.desktop.wait(lambda: self.desktop.active_window() == box,
                                      message="the question came back, but not active")
                    self.desktop.key(*keys)
                    self.desktop.wait(lambda: box not in self.program.dialogs(TITLE),
                                      message="the question stayed")
                    if told is None:
                        self.assertStays(lambda: not self.program.dialogs(TITLE) and not self.downloads(),
                                         2.0, "Return saved the download")
                    else:
                        what = band.replace("full ", "")
                        answer = self.portal.wait_event("answer", where=lambda e: e["what"] == what)
                        self.assertEqual(answer["value"], told, "Return answered otherwise")
                finally:
                    self.program.stop()

    def back_from_the_tray(self, why):
        self.program.click_icon(button=1)
        self.program.wait_main_window(shown=True)
        return self.wait_dialog(f"the question did not come back with its window ({why})")

    # -- tests --------------------------------------------------------------------------

    def test_hidden_to_the_tray_and_shown(self):
        def away_and_back(box):
            self.program.choose("最小化")
            self.program.wait_main_window(shown=False)
            self.desktop.wait(lambda: not self.program.dialogs(TITLE),
                              message="the question stayed on the desktop alone")
            return self.back_from_the_tray("hidden")
        self.each_case(CASES, away_and_back)

    def test_minimised_and_restored(self):
        def away_and_back(box):
            self.desktop._tool(["xdotool", "windowminimize", "--sync", str(box)])
            self.desktop.wait(lambda: not self.program.dialogs(TITLE) and not self.program.main_shown(),
                              message="the program was not minimised with its question")
            return self.back_from_the_tray("minimised")
        self.each_case(CASES, away_and_back)

    def test_asked_as_the_page_leaves_the_whole_screen(self):
        def away_and_back(box):
            # The engine takes the screen back from a page that asks (the page, waiting for its
            # answer, hears of it later): the question stays up.
            self.portal.wait_event("fullscreen", where=lambda e: e["on"] == "1")
            self.desktop.wait(lambda: not self.program.full_screen_windows(),
                              message="the full-screen window stayed")
            self.assertIn(box, self.program.dialogs(TITLE))
            return box
        self.each_case([(f"full {band}", keys, told) for band, keys, told in CASES if told is not None],
                       away_and_back)

    def test_the_page_keeps_its_keys_hidden_and_shown(self):
        # The focus was lost on some rounds only: a few of them.
        self.program = self.start_program_run(wait=False)
        main = self.program.wait_main_window(shown=True)
        self.portal.wait_for(self.hosts.main, "/tv")
        for turn in range(1, 5):
            with self.subTest(turn=turn):
                loads = self.portal.count(self.hosts.main, "/tv")
                self.program.choose("最小化")
                self.program.wait_main_window(shown=False)
                self.program.click_icon(button=1)
                self.program.wait_main_window(shown=True)
                self.desktop.wait(lambda: self.desktop.active_window() == main,
                                  message="the window came back, but not active")
                self.desktop.key("F5")
                self.portal.wait_for(self.hosts.main, "/tv", count=loads + 1, timeout=30)


if __name__ == "__main__":
    unittest.main()
