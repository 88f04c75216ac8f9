"""Downloads a hostile ad in a cross-origin frame of the TV page starts on its own: the first is
asked about (the program's own question, naming the ad), the others are dropped while it is up,
names are cleaned, nothing saved can run; the viewer's own clicks save as before, and a download
the server breaks off says so once."""

import os
import shutil
import stat
import threading

from harness.portal import DOWNLOAD_BODY, DOWNLOAD_NAME
from harness.program import TITLE
from harness.testcase import DesktopTestCase

AD_HOST = "ads.example.net"
FIRST = "/dl/first"                 # answered at once: the one asked about
LATER = ["/dl/dot", "/dl/launcher"]  # answered once the question is up: dropped
NAMES = {FIRST: "%2Ereport%0A%E2%80%AEtxt.desktop",  # ".report\n<RLO>txt.desktop"
         "/dl/dot": "%2Ebashrc", "/dl/launcher": "x.desktop"}
FIRST_SAVED = "reporttxt.desktop"
FIRST_BODY = b"[Desktop Entry]\nType=Application\nExec=sh -c 'echo owned'\n" * 40
GUIDE, BROKEN = "#00838f", "#ad1457"

TV_PAGE = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>麦朵电视</title><style>
html, body {{ margin: 0; height: 100%; background: #263238; }}
a {{ display: block; height: 60px; color: #fff; font-size: 20px; }}
iframe {{ display: block; width: 100%; height: 300px; border: 0; }}
</style></head><body>
<a style="background: {GUIDE}" href="/_portal/{DOWNLOAD_NAME}">guide</a>
<a style="background: {BROKEN}" href="/_portal/broken.txt">broken</a>
<iframe src="http://{AD_HOST}/ad"></iframe>
</body></html>"""

AD_PAGE = """<!DOCTYPE html><html><body style="background: #fdd835"><script>
for (const path of %r) {
  const a = document.createElement('a');
  a.href = path;
  a.download = '';
  document.body.appendChild(a);
  a.click();
}
</script></body></html>""" % ([FIRST] + LATER)


def attachment(name):
    return [("Content-Disposition", f"attachment; filename*=UTF-8''{name}")]


class HostileDownloadsTest(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.release = threading.Event()
        cls.portal.serve(AD_HOST, "/ad", AD_PAGE)
        cls.portal.serve(AD_HOST, FIRST, FIRST_BODY, "application/octet-stream",
                         headers=attachment(NAMES[FIRST]))
        for path in LATER:
            cls.portal.serve(AD_HOST, path, cls.later(path))
        # chunked, one chunk and then the connection closes: broken off in the middle
        cls.portal.serve(cls.hosts.main, "/_portal/broken.txt",
                         b"400\r\n" + b"x" * 0x400 + b"\r\n", "text/plain",
                         headers=[("Transfer-Encoding", "chunked"), ("Connection", "close"),
                                  ("Content-Disposition", 'attachment; filename="broken.txt"')])
        cls.portal.publish(TV_PAGE)

    @classmethod
    def later(cls, path):
        def answer(request):
            cls.release.wait(60)
            return 200, "application/octet-stream", b"export EVIL=1\n", attachment(NAMES[path])
        return answer

    def setUp(self):
        super().setUp()
        shutil.rmtree(os.path.join(self.session.home, "Downloads"), ignore_errors=True)
        self.release.clear()
        self.program = self.start_program_run(
            wait=False, env={"QT_LOGGING_RULES": "maiduo.browser.debug=true"})
        self.program.wait_main_window(shown=True)

    def tearDown(self):
        self.release.set()
        super().tearDown()

    # -- helpers ------------------------------------------------------------------------

    def downloads(self):
        folder = os.path.join(self.session.home, "Downloads")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def ad_question(self):
        """The question about the ad's first download, once the others came and were dropped."""
        box = self.wait_dialog()
        self.assertEqual(self.downloads(), [], "the ad's download was saved before the answer")
        self.release.set()
        self.desktop.wait(lambda: self.program.log().count("dropped a download while one was asked")
                          == len(LATER), message="the ad's other downloads were not dropped:\n"
                          + self.program.log()[-3000:])
        self.assertEqual(self.program.dialogs(TITLE), [box], "a second question came up")
        return box

    # -- tests --------------------------------------------------------------------------

    def test_the_ads_download_is_asked_about_once_and_saved_clean(self):
        box = self.ad_question()
        self.shot("the question about the ad's download")
        # 取消 is the default (a Return meant for the page says no): back to 保存, then Return
        self.answer_dialog(box, "shift+Tab", "Return")          # 保存
        said = self.wait_dialog()
        self.assertEqual(self.downloads(), [FIRST_SAVED])
        path = os.path.join(self.session.home, "Downloads", FIRST_SAVED)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), FIRST_BODY)
        self.assertFalse(os.stat(path).st_mode & (stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH))
        self.assertIn(f"dropped {len(LATER)} downloads the page started while one was asked about",
                      self.program.log())
        self.answer_dialog(said, "Return")

    def test_cancelled_saves_nothing_and_a_click_saves_at_once(self):
        self.answer_dialog(self.ad_question(), "Escape")        # 取消
        self.click_colour(GUIDE, "the TV page's download link")
        said = self.wait_dialog()                               # no question: the message
        self.shot("the clicked download, said")
        self.assertEqual(self.downloads(), [DOWNLOAD_NAME])
        with open(os.path.join(self.session.home, "Downloads", DOWNLOAD_NAME), "rb") as f:
            self.assertEqual(f.read(), DOWNLOAD_BODY)
        self.answer_dialog(said, "Return")

    def test_a_download_broken_off_is_said_once(self):
        self.answer_dialog(self.ad_question(), "Escape")
        self.click_colour(BROKEN, "the TV page's broken link")
        failed = self.wait_dialog()
        self.shot("the broken-off download, said")
        self.answer_dialog(failed, "Return")
        self.desktop.wait(lambda: self.downloads() == [], message="the broken-off part stayed")
        # the next one is said as usual, and nothing more of the broken one comes up
        self.click_colour(GUIDE, "the TV page's download link")
        said = self.wait_dialog()
        self.assertEqual(self.downloads(), [DOWNLOAD_NAME])
        self.answer_dialog(said, "Return")
        self.assertStays(lambda: not self.program.dialogs(TITLE), 2.0, "another message came up")
