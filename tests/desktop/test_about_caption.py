"""The about window's caption and window menu under the window managers whose own rules
differ here: openbox, xfwm4 and mutter (which will not minimise a modal window itself).

Minimising it: it has no taskbar entry and the main window takes no input while it is up, so
the program's windows are minimised together, and restoring the main window as a taskbar does
brings the about window back on top, active. Maximising it: being of fixed size, it offers
neither maximising nor sizing."""

import unittest

from harness.desktops import XfceSession
from harness.sni import find
from harness.testcase import DesktopTestCase, MutterTestCase
from test_about import ABOUT, wait_new_about

HIDDEN = "_NET_WM_STATE_HIDDEN"


class AboutCaption:
    def open_about(self):
        before = set(self.program.dialogs(ABOUT))
        if getattr(self.session, "sni", None) is not None:
            # XFCE's panel draws the menu itself, from what the program exports.
            item = self.program.sni_item
            self.session.sni.click(item, find(self.session.sni.layout(item), ABOUT)["id"])
        else:
            self.program.choose(ABOUT)
        return wait_new_about(self, before)

    def open_window_menu(self, wid):
        info = self.session.x.info(wid)
        self.desktop.click(info.x + 60, info.y + 10, button=3)  # its title bar
        self.program.wait_until_menu()
        return self.program.menus()[0]

    def minimise_by_its_window_menu(self, wid):
        self.open_window_menu(wid)
        self.desktop.key("n")  # 最小化(&N)
        self.program.wait_menu_closed()

    def test_offers_no_maximising(self):
        main_menu = self.open_window_menu(self.program.main_window())
        self.desktop.key("Escape")
        self.program.wait_menu_closed()
        about = self.open_about()
        info = self.session.x.info(about)
        # Its window menu lacks 大小 and 最大化: two entries shorter than the main window's.
        about_menu = self.open_window_menu(about)
        self.shot("the about window's menu")
        self.desktop.key("x")  # 最大化(&X) where a window has it
        self.desktop.key("Escape")
        self.program.wait_menu_closed()
        self.assertEqual(about_menu.width, main_menu.width)
        self.assertLess(about_menu.height, main_menu.height - 30,
                        f"menu {about_menu.height} px high, the main window's {main_menu.height} px")
        # A double click on its title bar maximises a window that can be maximised.
        self.desktop.click(info.x + 60, info.y + 10, repeat=2)
        self.assertStays(lambda: self.session.x.info(about).geometry == info.geometry, 1.0,
                         f"the about window went from {info.geometry} to "
                         f"{self.session.x.info(about).geometry}")
        self.desktop.key("Return")
        self.desktop.wait(lambda: about not in self.program.dialogs(ABOUT),
                          message="the about window stayed open")

    def test_minimised_together_and_restored_on_top(self):
        main = self.program.main_window()
        about = self.open_about()
        self.minimise_by_its_window_menu(about)
        self.desktop.wait(lambda: HIDDEN in self.desktop.wm_state(main)
                          and not self.session.x.info(about).viewable,
                          message=f"not minimised together: main {self.desktop.wm_state(main)}, "
                                  f"about {self.session.x.info(about)}")
        self.assertIn(main, self.desktop.client_list(), "the main window left the taskbar")
        self.shot("both minimised")

        # A taskbar click on the main window's entry.
        spy = self.desktop.spy(main, "_NET_WM_STATE")
        self.session.x.send_root_message(main, "_NET_ACTIVE_WINDOW", 2, 0, 0)

        def about_on_top():
            stacking = self.desktop.stacking()
            return (self.session.x.info(about).viewable and self.program.main_shown()
                    and HIDDEN not in self.desktop.wm_state(main)
                    and about in stacking and main in stacking
                    and stacking.index(about) > stacking.index(main)
                    and self.desktop.active_window() == about)
        self.desktop.wait(about_on_top, message=(
            f"the about window did not come back on top: active 0x{self.desktop.active_window():x}, "
            f"about {self.session.x.info(about)}, main {self.desktop.wm_state(main)}, "
            f"stacking {[hex(w) for w in self.desktop.stacking()]}"))
        self.shot("restored with the about window on top")
        # Restored once for good: the about window coming back never took it down again.
        states = spy.stop()
        restored = next((i for i, value in enumerate(states) if HIDDEN not in value), len(states))
        self.assertFalse([value for value in states[restored:] if HIDDEN in value],
                         f"the main window was minimised again after its restore: {states}")

        # Still the same modal window: its button has the keyboard and closes it.
        self.desktop.key("Return")
        self.desktop.wait(lambda: about not in self.program.dialogs(ABOUT),
                          message="the about window stayed open")
        self.assertTrue(self.program.main_shown(), "the main window went with it")
        self.assertNotIn(HIDDEN, self.desktop.wm_state(main))


class OpenboxAboutCaptionTest(AboutCaption, DesktopTestCase):
    pass


class XfwmAboutCaptionTest(AboutCaption, DesktopTestCase):
    session_class = XfceSession


class MutterAboutCaptionTest(AboutCaption, MutterTestCase):
    pass


if __name__ == "__main__":
    unittest.main()
