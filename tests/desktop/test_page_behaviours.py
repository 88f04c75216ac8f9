"""What a TV page relies on in its browser, used as a viewer uses it: the page's dialogs (the
program's own, in Chinese, with the tray live), downloads, printing, a portal outage that
heals by itself, the reload, back and zoom keys, a permission the page asks for, and a login
and local storage that outlast a restart and a kill."""

import os
import signal
import unittest

from harness.portal import CHANNEL_LAYOUT, DOWNLOAD_BODY, DOWNLOAD_NAME, TV_LAYOUT
from harness.program import TITLE
from harness.testcase import DesktopTestCase


class PageBehavioursTest(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.start_channel()

    def setUp(self):
        self.portal.login(None)
        self.portal.outage(False)
        super().setUp()
        self.portal.wait_event("load")

    # -- helpers ------------------------------------------------------------------------

    def click_page(self, x, y):
        origin = self.program.page_origin()
        self.desktop.click(origin[0] + x, origin[1] + y)

    def click_control(self, name):
        x, y, w, h = CHANNEL_LAYOUT[name]
        self.click_page(x + w // 2, y + h // 2)

    def tv_requests(self, query=None):
        return [r for r in self.portal.requests(self.hosts.main, "/tv")
                if query is None or r.query == query]

    def downloads(self):
        return os.path.join(self.session.home, "Downloads")

    # -- tests --------------------------------------------------------------------------

    def test_page_dialogs_are_the_programs_own_and_the_tray_stays_live(self):
        self.click_control("dialog")
        box = self.wait_dialog()
        self.shot("confirm")
        # the page waits for its answer; the tray menu still opens and closes
        self.program.open_menu()
        self.desktop.key("Escape")
        self.program.wait_menu_closed()
        self.answer_dialog(box, "Return")               # confirm: 确定
        box = self.wait_dialog()
        self.shot("prompt")
        self.answer_dialog(box, "ctrl+a", "M", "i", "n", "g", "Return")
        box = self.wait_dialog()
        self.answer_dialog(box, "Escape")               # alert
        told = self.portal.wait_event("dialogs")
        self.assertEqual((told["confirm"], told["prompt"]), ("1", "Ming"))
        self.assertShown()

    def test_page_dialog_hides_and_comes_back_with_its_window(self):
        self.click_control("dialog")
        box = self.wait_dialog()
        info = self.session.x.info(box)
        self.assertGreaterEqual(info.width, 240, "the dialog is too narrow for its title")
        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)
        self.desktop.wait(lambda: not self.program.dialogs(TITLE),
                          message="the page's dialog stayed on the desktop alone")
        self.program.click_icon(button=1)
        self.program.wait_main_window(shown=True)
        box = self.wait_dialog()
        main = self.program.main_window()
        self.desktop.wait(lambda: self.desktop.stacking().index(box)
                          > self.desktop.stacking().index(main),
                          message="the dialog came back under its window")
        self.shot("dialog back with its window")
        # still the same question, answered as before
        self.answer_dialog(box, "Return")
        self.answer_dialog(self.wait_dialog(), "Return")
        self.answer_dialog(self.wait_dialog(), "Return")
        self.portal.wait_event("dialogs")

    def test_download_is_saved_and_said(self):
        self.click_control("download")
        box = self.wait_dialog()
        self.shot("download message")
        path = os.path.join(self.downloads(), DOWNLOAD_NAME)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), DOWNLOAD_BODY)
        self.answer_dialog(box, "Return")
        self.assertPageShown()

    def test_print_saves_the_page_as_pdf(self):
        self.click_control("print")
        box = self.wait_dialog()
        self.shot("printed message")
        path = os.path.join(self.downloads(), "麦朵网络电视 直播.pdf")
        with open(path, "rb") as f:
            self.assertEqual(f.read(5), b"%PDF-")
        self.answer_dialog(box, "Return")
        self.portal.wait_event("printed")

    def test_outage_heals_by_itself_and_reload_keys(self):
        self.portal.outage(True)
        before = len(self.tv_requests())
        self.desktop.key("F5")
        # the failed load is tried again by itself, more than once, while the portal is down
        self.desktop.wait(lambda: len(self.tv_requests()) >= before + 3, timeout=30,
                          message="the failed page was not loaded again")
        self.shot("outage")
        self.portal.outage(False)
        self.assertPageShown(timeout=60)
        self.portal.wait_event("playing")
        before = len(self.tv_requests())
        self.desktop.key("ctrl+r")
        self.desktop.wait(lambda: len(self.tv_requests()) > before, message="Ctrl+R did nothing")
        self.assertPageShown()

    def test_back_key_and_zoom_reset(self):
        first = len(self.tv_requests(""))
        x, y, w, h = TV_LAYOUT["channels"]
        self.click_page(x + 60, y + 8 + 34 + 17)       # the second channel
        self.desktop.wait(lambda: self.tv_requests("channel=2"), message="no channel 2")
        self.portal.wait_event("load")
        self.assertPageShown()
        self.desktop.key("alt+Left")
        self.desktop.wait(lambda: len(self.tv_requests("")) > first, message="Alt+Left did nothing")
        self.assertPageShown()
        # Ctrl+wheel zooms the page; Ctrl+0 puts it back
        origin = self.program.page_origin()
        self.desktop.move(origin[0] + 400, origin[1] + 200)
        self.desktop._tool(["xdotool", "keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl"])
        self.desktop.wait(lambda: self.program.page_mismatches(), message="the page did not zoom")
        self.shot("zoomed")
        self.desktop.key("ctrl+0")
        self.assertPageShown()
        # The keys of a browser's zoom, each undone by Ctrl+0
        for key in ("ctrl+plus", "ctrl+equal", "ctrl+minus"):
            self.desktop.key(key)
            self.desktop.wait(lambda: self.program.page_mismatches(), message=f"{key} did not zoom")
            self.desktop.key("ctrl+0")
            self.assertPageShown()

    def test_notification_permission_is_answered(self):
        # No notification service on this desktop (and the page is not a secure one): settled at
        # once, unasked (test_notifications has a service and a secure page).
        self.assertEqual(self.portal.wait_event("notification")["answer"], "denied")
        self.assertEqual(self.program.dialogs(TITLE), [], "the viewer was asked")

    def test_login_and_storage_outlast_a_restart_and_a_kill(self):
        self.portal.login("viewer42")
        self.desktop.key("F5")
        seen = self.portal.wait_event("load", where=lambda e: "viewer42" in e["cookie"])
        first = seen["first"]
        self.portal.login(None)
        self.program.choose("退出")
        self.assertEqual(self.program.wait_exit(), 0)

        self.portal.reset()
        self.program = self.start_program_run(name="second")
        cookie = self.tv_requests()[0].cookie
        self.assertIn("maiduo_login=viewer42", cookie)
        self.assertIn("maiduo_session=s-viewer42", cookie)     # a session cookie too
        self.assertEqual(self.portal.wait_event("load")["first"], first)

        # killed once the engine has written the cookie down: nothing is lost
        cookies = os.path.join(self.session.home, ".local", "share", "maiduo-tv", "browser",
                               "Cookies")
        self.desktop.wait(lambda: os.path.exists(cookies)
                          and b"maiduo_session" in open(cookies, "rb").read(),
                          timeout=90, message="the cookies were never written to disk")
        os.kill(self.program.pid, signal.SIGKILL)
        self.program.wait_exit()
        self.program.stop()
        self.portal.reset()
        self.program = self.start_program_run(name="third")
        self.assertIn("maiduo_login=viewer42", self.tv_requests()[0].cookie)
        self.assertEqual(self.portal.wait_event("load")["first"], first)


if __name__ == "__main__":
    unittest.main()
