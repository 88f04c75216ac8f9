"""The Screen Wake Lock a secure page asks for (navigator.wakeLock.request('screen')), as in a
browser: granted, the screen saver held off while the page holds it (no video plays on the
page: the lock alone holds it), and let go when the page releases it, when the window hides
(the page hears the release) and when the page goes. Read from the X server's screen saver."""

import unittest

from harness.portal import TELL_SCRIPT, Portal
from harness.screensaver import ScreenSaverChecks
from harness.testcase import DesktopTestCase

PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>麦朵网络电视 直播</title>
<style>html, body { margin: 0; height: 100%; background: #263238; }</style></head><body>
<script>""" + TELL_SCRIPT + """var sentinel = null;
function take() {
  navigator.wakeLock.request('screen').then(function (s) {
    sentinel = s;
    s.addEventListener('release', function () {
      tell('released', {state: document.visibilityState, released: s.released ? 1 : 0});
    });
    tell('lock', {ok: 1, sentinel: s instanceof WakeLockSentinel ? 1 : 0, type: s.type});
  }, function (e) { tell('lock', {ok: 0, error: e.name}); });
}
take();
document.addEventListener('keydown', function (e) {
  if (e.key === 'r') sentinel.release();
  if (e.key === 'w') take();
  if (e.key === 'n') location.href = '/elsewhere';
});
</script></body></html>"""
# Where the page goes: no lock there.
ELSEWHERE = "<!DOCTYPE html><html><body style='background:#37474f'><script>" \
            "fetch('/_portal/event?name=elsewhere')</script></body></html>"


class WakeLockTest(ScreenSaverChecks, DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # a secure page, as the wake lock needs: the portal over https
        cls.portal.stop()
        cls.portal = Portal(cls.hosts, secure=True).start()
        cls.portal.serve(cls.hosts.main, "/secure", PAGE)
        cls.portal.serve(cls.hosts.main, "/elsewhere", ELSEWHERE)
        cls.portal.publish("<script>location.replace('https://' + location.host + '/secure')</script>")

    def setUp(self):
        super().setUp()
        self.program = self.start_program_run(wait=False)
        self.program.wait_main_window(shown=True)
        self.granted(1)

    def granted(self, count):
        lock = self.portal.wait_event("lock", where=lambda e: len(self.portal.events("lock")) >= count)
        self.assertEqual(lock, {"name": "lock", "ok": "1", "sentinel": "1", "type": "screen"},
                         "the page was refused its wake lock")

    def test_held_until_the_page_releases_it(self):
        self.assertHeldOff()
        self.desktop.key("r")
        released = self.portal.wait_event("released")
        self.assertEqual(released["released"], "1")
        self.assertComesOn()

    def test_let_go_when_the_window_hides_and_when_the_page_goes(self):
        self.assertHeldOff()
        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)
        self.assertEqual(self.portal.wait_event("released")["state"], "hidden")
        self.assertComesOn()
        # shown again the page asks again, and holds it until it goes
        self.program.click_icon(1)
        self.program.wait_main_window(shown=True)
        self.desktop.key("w")
        self.granted(2)
        self.assertHeldOff()
        self.desktop.key("n")
        self.portal.wait_event("elsewhere")
        self.assertComesOn()


if __name__ == "__main__":
    unittest.main()
