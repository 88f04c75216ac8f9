"""A page whose renderer process dies (a crash, a kill, the system out of memory) comes back
by itself while a channel plays, in the window and in full screen; renderers that keep dying
end on the program's own page, from which the viewer reloads."""

import os
import signal
import time
import unittest

from harness.image import hex_colour
from harness.portal import CHANNEL_LAYOUT
from harness.testcase import DesktopTestCase

ABOVE = "_NET_WM_STATE_ABOVE"
# The program's own page after too many crashes: its background, and its text.
CRASH_PAGE = hex_colour("#f4f1ea")
CRASH_TEXT = hex_colour("#333333")


class RendererCrashTest(DesktopTestCase):
    channel = True

    # -- helpers ------------------------------------------------------------------------

    def renderers(self):
        """The program's renderer processes: descendants (the engine's zygote forks them)
        whose command line names them so."""
        parents, argvs = {}, {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", "rb") as f:
                    fields = f.read().rsplit(b")", 1)[1].split()
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    argvs[int(entry)] = f.read()
            except OSError:
                continue
            if fields[0] != b"Z":
                parents[int(entry)] = int(fields[1])

        def descends(pid):
            while pid in parents and pid > 1:
                if parents[pid] == self.program.pid:
                    return True
                pid = parents[pid]
            return False
        return [pid for pid in parents if b"--type=renderer" in argvs.get(pid, b"") and descends(pid)]

    def start_requests(self):
        return self.portal.count(self.hosts.main, "/tv")

    def kill_renderer(self, sig=signal.SIGKILL):
        pids = self.desktop.wait(self.renderers, message="the page has no renderer process")
        for pid in pids:
            os.kill(pid, sig)
        self.desktop.wait(lambda: not set(pids) & set(self.renderers()),
                          message="the renderer did not end")

    def crash_and_come_back(self, sig=signal.SIGKILL):
        """Kills the renderer; the start page is asked for once more and plays again."""
        before = self.start_requests()
        playing = len(self.portal.events("playing"))
        self.kill_renderer(sig)
        killed = time.monotonic()
        self.portal.wait_for(self.hosts.main, "/tv", count=before + 1)
        self.desktop.wait(lambda: len(self.portal.events("playing")) > playing,
                          message="the channel did not play again")
        self.assertPageShown()
        # A figure for the reader, not a verdict.
        print(f"note: playing again {time.monotonic() - killed:.2f} s after the renderer ended")
        return before

    def crash_page_shown(self):
        image = self.program.grab_main()
        return (image.fraction(CRASH_PAGE, 6) > 0.7 and image.fraction(CRASH_TEXT, 24) > 0.001
                and self.program.page_mismatches(image))

    # -- tests --------------------------------------------------------------------------

    def test_killed_renderer_comes_back_in_the_window(self):
        program = self.program
        program.choose("窗体前端显示")
        wid = program.main_window()
        self.desktop.wait(lambda: ABOVE in self.desktop.wm_state(wid),
                          message="keep on top did not turn on")

        before = self.crash_and_come_back(signal.SIGKILL)
        self.shot("back after a kill")
        # Once per crash, and the window as the viewer left it.
        self.assertStays(lambda: self.start_requests() == before + 1, 2.0,
                         "the start page was asked for more than once for one crash")
        self.assertShown()
        self.assertEqual(program.main_window(), wid)
        self.assertIn(ABOVE, self.desktop.wm_state(wid), "keep on top was lost")
        self.assertIn("renderer was killed", program.log())

        # A crash (not a kill) much later is a first crash again: at once, not after a wait.
        self.crash_and_come_back(signal.SIGSEGV)
        self.assertIn("renderer crashed", program.log())

    def test_crash_in_full_screen_comes_back_in_the_window(self):
        origin = self.program.page_origin()
        x, y, w, h = CHANNEL_LAYOUT["fullscreen"]
        self.desktop.click(origin[0] + x + w // 2, origin[1] + y + h // 2)
        self.desktop.wait(self.program.full_screen_windows, message="no full-screen window")

        self.crash_and_come_back(signal.SIGSEGV)
        self.assertFalse(self.program.full_screen_windows(), "the full-screen window stayed")
        self.assertShown()
        self.shot("back in the window")

    def test_repeated_crashes_end_on_a_page_that_reloads(self):
        program = self.program
        # The first crash and the growing waits after the next ones each bring the page back.
        for _ in range(3):
            self.crash_and_come_back()
        before = self.start_requests()
        self.kill_renderer()
        self.desktop.wait(self.crash_page_shown, message="the program's crash page did not show")
        self.shot("crash page")
        self.assertEqual(self.start_requests(), before, "the page was reloaded once too often")
        self.assertIn("showing the crash page", program.log())

        # The viewer's reload (F5 in the page) brings the TV back.
        info = program.main_info()
        self.desktop.click(info.x + info.width // 2, info.y + info.height - 40)
        self.desktop.key("F5")
        self.portal.wait_for(self.hosts.main, "/tv", count=before + 1)
        self.assertPageShown()


if __name__ == "__main__":
    unittest.main()
