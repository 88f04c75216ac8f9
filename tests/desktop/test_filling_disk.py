"""The disk under the browser's data fills up: before the program starts, or while it runs
(seen at the next page load, or as the window hides to the tray). The viewer is told once a
run, in the program's own dialog, as when the folder cannot be written at all; a download
that does not fit is said to have failed, and leaves nothing behind.

The disk is a small tmpfs of its own (mounting needs root, as in CI; elsewhere the tests are
skipped), which the test fills while the program runs."""

import os
import shutil
import subprocess
import unittest

from harness.portal import TELL_SCRIPT
from harness.program import TITLE
from harness.testcase import DesktopTestCase

MiB = 1024 * 1024
# The program tells once less than this is left for the browser's data.
ENOUGH = 16 * MiB
DISK = 48 * MiB
NEARLY_FULL = 64 * 1024
BIG_NAME = "maiduo-recording.ts"
BIG_BODY = b"\x5a" * (2 * MiB)
DOWNLOAD = "#00838f"

# The page keeps what the portal's pages keep (a cookie, local storage) and tells what it finds.
TV_PAGE = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>麦朵电视</title><style>
html, body {{ margin: 0; height: 100%; background: #263238; }}
a {{ display: block; height: 80px; background: {DOWNLOAD}; color: #fff; font-size: 20px; }}
</style></head><body><a href="/_portal/{BIG_NAME}">download</a><script>
{TELL_SCRIPT}if (!localStorage.getItem('maiduo_first')) localStorage.setItem('maiduo_first', String(Date.now()));
tell('load', {{cookie: document.cookie, first: localStorage.getItem('maiduo_first')}});
</script></body></html>"""


class FillingDiskTest(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.serve(cls.hosts.main, "/_portal/" + BIG_NAME, BIG_BODY, "application/octet-stream",
                         headers=[("Content-Disposition", f'attachment; filename="{BIG_NAME}"')])
        cls.portal.publish(TV_PAGE)

    def setUp(self):
        super().setUp()
        self.portal.login(None)
        self.disk = self.mount()
        self.data = os.path.join(self.disk, "data")
        self.saved = os.path.join(self.disk, "Downloads")
        # Downloads go to the same disk (the desktop's folder names, as xdg-user-dirs writes them).
        config = os.path.join(self.session.dir, f"{self._testMethodName}-config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as f:
            f.write(f'XDG_DOWNLOAD_DIR="{self.saved}"\n')
        self.env = {"XDG_DATA_HOME": self.data, "XDG_CONFIG_HOME": config}
        self.runs = 0

    # -- the disk -----------------------------------------------------------------------

    def mount(self):
        if not shutil.which("mount"):
            self.skipTest("no mount command here")
        folder = os.path.join(self.session.dir, f"{self._testMethodName}-disk")
        os.makedirs(folder, exist_ok=True)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={DISK},mode=0755", "tmpfs", folder],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest(f"cannot mount a small file system here: {done.stderr.strip()}")
        # Registered before any program starts, so that it runs after every program stopped.
        self.addCleanup(subprocess.run, ["umount", "--lazy", folder], check=False)
        return folder

    def free(self):
        st = os.statvfs(self.disk)
        return st.f_bavail * st.f_frsize

    def fill(self, leave):
        """Takes all the disk's room but leave bytes."""
        with open(os.path.join(self.disk, f"filler-{self.free()}"), "wb") as f:
            os.posix_fallocate(f.fileno(), 0, self.free() - leave)
        self.assertLessEqual(self.free(), leave + 64 * 1024)

    def unfill(self):
        for name in os.listdir(self.disk):
            if name.startswith("filler-"):
                os.remove(os.path.join(self.disk, name))

    # -- the program --------------------------------------------------------------------

    def run_program(self):
        self.runs += 1
        self.portal.reset()
        self.program = self.start_program_run(wait=False, env=self.env,
                                              name=f"{self._testMethodName}-{self.runs}")
        self.program.wait_main_window(shown=True)
        self.program.wait_tray_icon()
        return self.portal.wait_event("load")

    def told(self):
        return self.program.log().count("cannot keep the browser's data")

    def assertToldOnce(self, box):
        """box is the message: said once, naming the data folder; answered."""
        self.assertRegex(self.program.log(), f"cannot keep the browser's data in \"{self.data}/")
        self.shot("told")
        self.answer_dialog(box, "Return")
        self.assertEqual(self.told(), 1)

    def reload(self):
        before = len(self.portal.events("load"))
        main = self.program.main_window()
        self.desktop.wait(lambda: self.desktop.active_window() == main,
                          message="the main window is not the active one")
        self.desktop.key("F5")
        self.desktop.wait(lambda: len(self.portal.events("load")) > before,
                          message="the page did not load again")

    def hide_and_show(self):
        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)
        self.program.click_icon(button=1)
        self.program.wait_main_window(shown=True)

    def assertNotToldAgain(self):
        self.assertStays(lambda: not self.program.dialogs(TITLE), 2.0, "the viewer was told again")
        self.assertEqual(self.told(), 1)

    # -- tests --------------------------------------------------------------------------

    def test_a_disk_that_fills_is_told_once_a_run(self):
        # before the start, or while the program runs: seen as a page loads or the window hides
        for when in ("start", "page load", "hide"):
            with self.subTest(when=when):
                self.unfill()
                if when == "start":
                    self.fill(NEARLY_FULL)
                self.run_program()
                try:
                    if when != "start":
                        self.assertStays(lambda: not self.program.dialogs(TITLE), 1.0,
                                         "the viewer was told with room to spare")
                        # a disk filling, with room yet
                        self.fill(ENOUGH + 8 * MiB)
                        self.reload()
                        self.hide_and_show()
                        self.assertStays(lambda: not self.program.dialogs(TITLE), 1.0,
                                         "the viewer was told with room to spare")
                        self.assertEqual(self.told(), 0)
                        self.fill(NEARLY_FULL)
                    if when == "page load":
                        self.reload()
                    elif when == "hide":
                        self.program.choose("最小化")
                        self.program.wait_main_window(shown=False)
                    self.assertToldOnce(self.wait_dialog(f"a full disk was not told ({when})"))
                    if when == "hide":
                        self.program.click_icon(button=1)
                        self.program.wait_main_window(shown=True)
                    # every moment of looking again: nothing more
                    self.reload()
                    self.hide_and_show()
                    self.reload()
                    self.assertNotToldAgain()
                    self.assertTrue(self.program.alive())
                finally:
                    self.program.stop()

    def test_a_download_that_does_not_fit_is_said_to_have_failed(self):
        self.run_program()
        self.fill(NEARLY_FULL)
        self.reload()
        self.assertToldOnce(self.wait_dialog("a full disk was not told"))
        self.click_colour(DOWNLOAD, "the download link")
        failed = self.wait_dialog("a download that did not fit vanished without a word")
        self.shot("download failed")
        self.answer_dialog(failed, "Return")
        self.assertRegex(self.program.log(), f"download failed: .*/{BIG_NAME} - FileNoSpace")
        self.assertEqual(self.told(), 1)
        left = []

        def cleared():
            left[:] = os.listdir(self.saved) if os.path.isdir(self.saved) else []
            return not left
        try:
            self.desktop.wait(cleared)
        except TimeoutError:
            self.fail(f"the part that did not fit stayed: {left}")
        self.assertTrue(self.program.alive())


if __name__ == "__main__":
    unittest.main()
