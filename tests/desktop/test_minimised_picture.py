"""A minimised main window keeps its page's picture. Desktops show a minimised window as it last
looked: GNOME's overview and its window switcher, a taskbar's previews. There the TV window
showed an empty page (the browser engine, told the window was hidden, dropped the picture),
where a browser's window shows its page. mutter keeps a minimised window and its picture, which
is read here as its overview reads it; minimised either way, by the window manager (a taskbar,
a key) or by the skin's own minimise button. The window comes back from the tray with its page."""

import os

from harness.testcase import MutterTestCase, screenshot_dir
from test_restore_from_tray import minimise_button
from test_skins import Skin

HIDDEN = "_NET_WM_STATE_HIDDEN"


class MinimisedPictureTest(MutterTestCase):
    def minimise_by_the_window_manager(self, wid, info):
        self.session.x.send_root_message(wid, "WM_CHANGE_STATE", 3)  # IconicState

    def minimise_by_the_skin(self, wid, info):
        x, y = minimise_button(Skin("builtin"), info.width)
        self.desktop.click(info.x + x, info.y + y)

    def save(self, picture, label):
        """The window's own picture beside the test's screenshots."""
        picture.save_png(os.path.join(screenshot_dir(), f"{self._label()}.{self._testMethodName}-{label}.png"))

    def test_a_minimised_window_keeps_its_page(self):
        for how, minimise in (("by the window manager", self.minimise_by_the_window_manager),
                              ("by the skin's button", self.minimise_by_the_skin)):
            with self.subTest(how):
                wid = self.program.main_window()
                minimise(wid, self.program.main_info())
                self.desktop.wait(lambda: HIDDEN in self.desktop.wm_state(wid),
                                  message="the window was not minimised")
                wrong = []

                def page_kept():
                    picture = self.desktop.grab_window(wid)
                    wrong[:] = self.program.page_mismatches(picture)
                    return not wrong
                label = "minimised " + how.replace(" ", "-").replace("'", "")
                try:
                    # The picture may change once more as the window goes: the last one counts.
                    self.desktop.wait(page_kept, interval=0.3)
                    self.assertStays(page_kept, 2.0)
                except (TimeoutError, AssertionError):
                    self.save(self.desktop.grab_window(wid), label)
                    self.fail(f"minimised {how}, the window shows no page: " + "; ".join(wrong))
                self.save(self.desktop.grab_window(wid), label)

                self.program.click_icon(button=1)
                self.desktop.wait(lambda: HIDDEN not in self.desktop.wm_state(wid),
                                  message="a click on the icon did not restore the window")
                self.assertPageShown()
