"""The keyboard alone, with the main window focused and no mouse: F10 opens the tray menu at
the window, walked with the arrow keys as from the tray, and Escape gives the keys back to the
page; F11 shows the whole page on the screen and brings it back; Ctrl+Q ends the program as
退出 does. The keys are the program's: the page never sees them, and a page that keeps every
key for itself, in a text field, keeps none of these."""

import re
import unittest

from harness.desktops import XfceSession
from harness.image import hex_colour
from harness.portal import TELL_SCRIPT
from harness.testcase import DesktopTestCase

ABOVE = "_NET_WM_STATE_ABOVE"
PROGRAM_KEYS = {"F10", "F11", "q", "Q"}
CRASH_SIGNS = re.compile(r"Received signal|Segmentation fault|core dumped|Aborted|"
                         r"terminate called|Fatal error", re.IGNORECASE)

# A page that wants every key: a text field with the focus, and every key press stopped and
# its default prevented before anything else in the page sees it.
KEEPER_COLOUR = "#5d4037"
KEEPER_PAGE = ("""<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: @COLOUR@; }
input { position: absolute; left: 40px; top: 40px; width: 400px; height: 40px; font-size: 20px; }
</style></head><body><input id="field" autofocus><script>""" + TELL_SCRIPT + """['keydown', 'keypress', 'keyup'].forEach(function (type) {
  window.addEventListener(type, function (e) {
    e.preventDefault();
    e.stopImmediatePropagation();
    if (type === 'keydown') tell('keydown', {key: e.key, focus: document.activeElement.id});
  }, true);
});
window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = ''; });
document.getElementById('field').focus();
tell('load', {focus: document.activeElement.id});
</script></body></html>""").replace("@COLOUR@", KEEPER_COLOUR)


class KeysCase(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.start_channel()  # its page tells every key it is given

    def start(self):
        self.program = self.start_program_run()
        self.portal.wait_event("load")
        self.wait_focused()

    def wait_focused(self):
        """The main window has the keyboard: nothing is clicked to give it."""
        self.desktop.wait(lambda: self.desktop.active_window() == self.program.main_window(),
                          message="the main window is not the active one")

    def page_keys(self):
        return [e["key"] for e in self.portal.events("keydown")]

    def assertKeyReachesThePage(self, key):
        before = len(self.portal.events("keydown"))
        self.desktop.key(key)
        self.desktop.wait(lambda: key in self.page_keys()[before:],
                          message=f"the page did not get the key {key}")

    def assertPageGotNoProgramKey(self):
        seen = [k for k in self.page_keys() if k in PROGRAM_KEYS]
        self.assertEqual(seen, [], "the page saw the program's keys")

    def open_menu_by_key(self):
        self.desktop.key("F10")
        menu = self.program.wait_until_menu()
        self.program.wait_painted(menu)
        return menu


class MenuKey:
    def test_f10_opens_the_tray_menu_at_the_window(self):
        self.start()
        program = self.program
        corner = program.page_origin()  # the page fills the window's client area
        wid = program.main_window()
        for above in (True, False):
            with self.subTest(above=above):
                menu = self.open_menu_by_key()
                # at the client area's corner, a panel's border off the page's
                self.assertLessEqual(max(abs(menu.x - corner[0]), abs(menu.y - corner[1])), 2,
                                     f"the menu is at {(menu.x, menu.y)}, not at the page's "
                                     f"top-left corner {corner}")
                self.shot(f"menu by F10, on top {not above}")
                program.choose("窗体前端显示", open_menu=False)
                program.wait_menu_closed()
                self.desktop.wait(lambda: (ABOVE in self.desktop.wm_state(wid)) == above,
                                  message=f"keep on top did not turn {'on' if above else 'off'}")
        # Escape closes it, and the keys are the page's again
        self.open_menu_by_key()
        self.desktop.key("Escape")
        program.wait_menu_closed()
        self.assertKeyReachesThePage("j")
        self.assertPageGotNoProgramKey()
        self.assertTrue(program.main_shown())


class KeysTest(MenuKey, KeysCase):
    def assertPageOnTheWholeScreen(self):
        wrong = []

        def whole():
            image = self.desktop.grab()
            wrong[:] = ([f"the page starts at {self.program.page_origin(image)}, not (0, 0)"]
                        if self.program.page_origin(image) != (0, 0)
                        else self.program.page_mismatches(image))
            return not wrong
        try:
            self.desktop.wait(whole, interval=0.3)
        except TimeoutError:
            self.fail("the screen does not show the page: " + "; ".join(wrong))

    def test_f11_shows_the_whole_page_on_the_screen_and_back(self):
        self.start()
        for way_out in ("F11", "Escape"):
            with self.subTest(way_out=way_out):
                self.desktop.key("F11")
                window = self.desktop.wait(self.program.full_screen_windows,
                                           message="F11 did not take the screen")[0]
                self.assertPageOnTheWholeScreen()
                self.assertEqual(self.desktop.frame_extents(window), (0, 0, 0, 0))
                self.shot("the page on the whole screen")
                # the viewer's full screen, not an element's: the page takes keys as ever
                self.assertKeyReachesThePage("k")
                self.assertEqual(self.portal.events("keydown")[-1]["full"], "0")
                self.desktop.key(way_out)
                self.desktop.wait(lambda: not self.program.full_screen_windows(),
                                  message=f"{way_out} did not leave full screen")
                self.assertShown()
                self.assertPageShown()
                self.assertKeyReachesThePage("j")
        self.assertNotIn("Escape", self.page_keys())
        self.assertPageGotNoProgramKey()

    def test_ctrl_q_ends_the_program_from_the_whole_screen(self):
        self.start()
        self.desktop.key("F11")
        self.desktop.wait(self.program.full_screen_windows, message="F11 did not take the screen")
        self.desktop.key("ctrl+q")
        status = self.program.wait_exit(timeout=60)
        log = self.program.log()
        self.assertEqual(status, 0, "exit status\n" + log[-3000:])
        self.assertIsNone(CRASH_SIGNS.search(log), log[-3000:])
        self.program.wait_helpers_gone()
        self.assertPageGotNoProgramKey()

    def test_a_page_that_keeps_every_key_keeps_none_of_these(self):
        self.portal.serve(self.hosts.main, "/tv", KEEPER_PAGE)
        self.addCleanup(self.portal.unserve)
        self.program = self.start_program_run(wait=False)
        self.program.wait_main_window()
        self.assertEqual(self.portal.wait_event("load")["focus"], "field")
        self.program.wait_tray_icon()
        self.wait_focused()
        self.open_menu_by_key()
        self.desktop.key("Escape")
        self.program.wait_menu_closed()
        self.desktop.key("F11")
        self.desktop.wait(self.program.full_screen_windows, message="F11 did not take the screen")
        self.desktop.wait(lambda: self.desktop.grab().fraction(hex_colour(KEEPER_COLOUR), 8) > 0.8,
                          message="the page is not on the whole screen")
        self.desktop.key("F11")
        self.desktop.wait(lambda: not self.program.full_screen_windows(),
                          message="F11 did not bring the page back")
        # The page had the keyboard all along: it gets the keys that are not the program's.
        # (Not before: the engine drops keys typed in the first moments of a new page.)
        self.desktop.key("x")
        self.portal.wait_event("keydown", where=lambda e: e["key"] == "x" and e["focus"] == "field")
        self.desktop.key("ctrl+q")
        self.assertEqual(self.program.wait_exit(timeout=60), 0, self.program.log()[-3000:])
        self.assertPageGotNoProgramKey()


class XfceMenuKeyTest(MenuKey, KeysCase):
    """XFCE's panel draws the tray menu itself and takes no keys: F10 still opens the
    program's own."""
    session_class = XfceSession


if __name__ == "__main__":
    unittest.main()
