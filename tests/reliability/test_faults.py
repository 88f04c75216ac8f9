"""Faults of the world around the program, each survived with nothing lost: the portal not
reachable at start, the tray host restarting, the window manager restarting, and the
screen's resolution changing while the window is hidden."""

import os
import socket
import subprocess
import unittest

from harness import procs
from harness.testcase import DesktopTestCase

ABOVE = "_NET_WM_STATE_ABOVE"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class FaultTestCase(DesktopTestCase):
    def usable(self, label, keep_on_top=True):
        """A person's round through the program: menu, hide, show, keep on top on and off."""
        program = self.program
        program.open_menu()
        self.desktop.key("Escape")
        program.wait_menu_closed()
        program.choose("最小化")
        program.wait_main_window(shown=False)
        program.click_icon(button=1)
        program.wait_main_window(shown=True)
        wid = program.main_window()
        for above in (True, False) if keep_on_top else ():
            program.choose("窗体前端显示")
            self.desktop.wait(lambda: (ABOVE in self.desktop.wm_state(wid)) == above,
                              message=f"keep on top did not turn {above} ({label})")
        self.assertShown()

    def exit_cleanly(self):
        program = self.program
        program.choose("退出")
        self.assertEqual(program.wait_exit(timeout=60), 0, program.log()[-3000:])
        self.desktop.wait(lambda: not self.desktop.docked_icons(program.pid),
                          message="the icon stayed in the tray")


class PortalUnreachableTest(FaultTestCase):
    start_program = False

    def test_error_page_and_usable(self):
        port = free_port()  # nothing listens there yet
        self.program = self.start_program_run(wait=False, env={
            "QTWEBENGINE_CHROMIUM_FLAGS": self.portal.chromium_flags().replace(
                self.portal.proxy_url, f"http://127.0.0.1:{port}")})
        program = self.program
        program.wait_main_window(shown=True)
        program.wait_tray_icon()

        # The browser's own error page: something is drawn, and it is not the TV page.
        def error_page():
            image = program.grab_main()
            colours = {image.pixel(x, y) for y in range(0, image.height, 7)
                       for x in range(0, image.width, 7)}
            return image if len(colours) > 3 and program.page_mismatches(image) else None
        self.desktop.wait(error_page, timeout=60, interval=0.5,
                          message="no error page in the main window")
        self.shot("error page")
        self.usable("portal unreachable")

        self.exit_cleanly()


class TrayRestartTest(FaultTestCase):
    def restart_tray(self, while_hidden):
        program = self.program
        if while_hidden:
            program.choose("最小化")
            program.wait_main_window(shown=False)
        self.session.tray_child.stop(grace=2.0)
        self.desktop.wait(lambda: not self.session.tray_owner(), timeout=20,
                          message="the tray did not go away")
        self.assertTrue(program.alive(), "the program ended with the tray")
        self.assertEqual(program.main_shown(), not while_hidden)
        self.session._start_tray()
        program.wait_tray_icon(timeout=30)
        self.shot("icon back in the new tray")
        if while_hidden:
            program.click_icon(button=1)
            program.wait_main_window(shown=True)
        self.assertClickCountsOnRelease()
        self.usable("after the tray came back")

    def assertClickCountsOnRelease(self):
        """The icon in the new tray still answers the release, not the press."""
        program, desktop = self.program, self.desktop
        icon = program.wait_tray_icon()
        desktop.move(icon.x + icon.width // 2, icon.y + icon.height // 2)
        desktop.press(3)
        try:
            self.assertStays(lambda: not program.menus(), 1.0,
                             "the menu opened on the press of the button")
        finally:
            desktop.release(3)
        program.wait_until_menu()
        desktop.key("Escape")
        program.wait_menu_closed()

    def test_icon_comes_back_while_shown(self):
        self.restart_tray(while_hidden=False)
        self.exit_cleanly()

    def test_icon_comes_back_while_hidden(self):
        self.restart_tray(while_hidden=True)
        self.restart_tray(while_hidden=True)  # and once more: nothing piles up
        self.assertEqual(len(self.desktop.docked_icons(self.program.pid)), 1)
        self.exit_cleanly()


class TrayLaterTest(FaultTestCase):
    start_program = False

    def test_started_before_any_tray(self):
        self.session.tray_child.stop(grace=2.0)
        self.desktop.wait(lambda: not self.session.tray_owner(), timeout=20,
                          message="the tray did not go away")
        program = self.program = self.start_program_run(wait=False)
        program.wait_page()
        self.assertEqual(self.desktop.docked_icons(program.pid), [])
        self.session._start_tray()
        program.wait_tray_icon(timeout=30)
        self.shot("icon docked in the tray that came later")
        TrayRestartTest.assertClickCountsOnRelease(self)
        self.usable("with the tray that came later")
        self.exit_cleanly()


class WindowManagerRestartTest(FaultTestCase):
    def manager_running(self):
        # The check window names itself while its manager runs (window ids may be reused by
        # the next manager, so they tell nothing).
        x = self.session.x
        check = x.cardinals(x.root, "_NET_SUPPORTING_WM_CHECK")
        if not check or x.cardinals(check[0], "_NET_SUPPORTING_WM_CHECK") != check:
            return False
        # As the session waits at its start: the client list and work area come later.
        return (x.property(x.root, "_NET_CLIENT_LIST") is not None
                and x.property(x.root, "_NET_WORKAREA") is not None)

    def openbox(self):
        return [c for c in self.session._children if c.name.startswith("openbox") and c.alive()]

    def wait_new_manager(self, old):
        self.desktop.wait(lambda: not old.alive() and self.manager_running(), timeout=30,
                          message="the new window manager did not come up")

    def test_replaced_while_on_top(self):
        program = self.program
        program.choose("窗体前端显示")
        wid = program.main_window()
        self.desktop.wait(lambda: ABOVE in self.desktop.wm_state(wid))
        old = self.openbox()[0]
        self.session.spawn("openbox-replacing", ["openbox", "--replace", "--sm-disable"])
        self.wait_new_manager(old)
        self.desktop.wait(lambda: wid in self.desktop.client_list(), timeout=20,
                          message="the new window manager does not manage the main window")
        self.assertShown()
        self.assertIn(ABOVE, self.desktop.wm_state(wid), "keep on top was lost")
        self.shot("after the window manager was replaced")
        program.choose("窗体前端显示")  # off again, so usable() starts from off
        self.desktop.wait(lambda: ABOVE not in self.desktop.wm_state(wid))
        self.usable("after the window manager was replaced")
        self.exit_cleanly()

    def test_gone_for_a_while_then_started(self):
        program = self.program
        old = self.openbox()[0]
        old.stop(grace=2.0)
        self.desktop.wait(lambda: not self.manager_running(), timeout=20)
        # Without a window manager the window still hides and comes back.
        program.choose("最小化")
        program.wait_main_window(shown=False)
        program.click_icon(button=1)
        program.wait_main_window(shown=True)
        self.session.spawn("openbox-again", ["openbox", "--sm-disable"])
        self.wait_new_manager(old)
        self.usable("after the window manager came back")
        self.exit_cleanly()


class ScreenChangeTest(FaultTestCase):
    SMALL = (800, 600)

    def xrandr(self, *args):
        subprocess.run(["xrandr", *args], env=self.session.env(), check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def set_screen(self, width, height):
        """Resizes the X screen as a display change would (Xvfb takes a new mode)."""
        name = f"{width}x{height}"
        output = "screen"
        try:
            self.xrandr("--newmode", name, "0", str(width), str(width), str(width), str(width),
                        str(height), str(height), str(height), str(height))
        except subprocess.CalledProcessError:
            pass  # made by an earlier test
        try:
            self.xrandr("--addmode", output, name)
        except subprocess.CalledProcessError:
            pass
        self.xrandr("--output", output, "--mode", name, "--fb", name)
        self.desktop.wait(lambda: self.root_size() == (width, height), timeout=10)

    def root_size(self):
        info = self.session.x.info(self.session.x.root)
        return (info.width, info.height)

    def tearDown(self):
        try:
            self.set_screen(*self.session.screen)
        finally:
            super().tearDown()

    def on_screen(self):
        """The whole window is on screen (or, larger than the screen, its top-left corner)."""
        x, y, w, h = self.desktop.outer_rect(self.program.main_window())
        sw, sh = self.root_size()
        return (x >= 0 and y >= 0 and (x + w <= sw or x == 0) and (y + h <= sh or y == 0))

    def test_window_comes_back_on_a_smaller_screen(self):
        program = self.program
        wid = program.main_window()
        # Near the bottom-right corner of the large screen, all of it still on screen.
        x, y, w, h = self.desktop.outer_rect(wid)
        sw, sh = self.session.screen
        subprocess.run(["xdotool", "windowmove", str(wid), str(sw - w - 10), str(sh - h - 40)],
                       env=self.session.env(), check=True, timeout=30)
        self.desktop.wait(lambda: self.desktop.outer_rect(wid)[0] > self.SMALL[0] - 400,
                          message="the window did not move")
        program.choose("最小化")
        program.wait_main_window(shown=False)
        try:
            self.set_screen(*self.SMALL)
        except (subprocess.CalledProcessError, TimeoutError) as e:
            self.skipTest(f"the X server does not change its resolution: {e}")
        # trayer keeps its old place; a panel of a real desktop lays itself out anew.
        self.session.tray_child.stop(grace=2.0)
        self.session._start_tray()
        program.click_icon(button=1)
        program.wait_main_window(shown=True)
        self.shot("shown on the smaller screen")
        self.desktop.wait(self.on_screen, timeout=10,
                          message=f"the window came back off screen: {self.desktop.outer_rect(wid)} "
                                  f"on {self.root_size()}")
        # On top, the window would cover the icon here: this tray reserves no room for itself.
        self.usable("on the smaller screen", keep_on_top=False)
        self.exit_cleanly()


if __name__ == "__main__":
    unittest.main()
