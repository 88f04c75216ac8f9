"""GNOME's compositor on Wayland (mutter, headless, with XWayland and a tray as GNOME's
AppIndicator extension is one), with a pointer and a keyboard through mutter's remote desktop
interface, as users of GNOME's Wayland session meet the program.

As it starts by itself there, through XWayland: a covered window comes to the front from the
tray icon's activation, a later start and the media controls' Raise. mutter guards the focus
by time there too; a request that carried the time of the program's last X event was refused
and the window only marked as wanting attention ("… is ready").

As a Wayland client (the viewer chose QT_QPA_PLATFORM=wayland): the page's full screen stays
until Escape, and the window menu's 移动 and 大小 use the compositor's own move and size, which
only a press can start: the next press on the window after the menu starts it, and the drag
moves or sizes the window.

No picture of the screen can be had without a screen cast: the page tells where presses land
in it (harness.portal), which shows where its window is and how large; the program's own
Wayland messages (WAYLAND_DEBUG) show which of its surfaces has the keyboard."""

import re
import shutil
import subprocess
import unittest

from harness import procs
from harness.desktops import MutterWaylandSession
from harness.portal import CHANNEL_LAYOUT
from harness.program import Program, raise_by_media_controls
from harness.sni import SYSTEM_PYTHON
from harness.testcase import DesktopClassCase, program_dir

DEMANDS_ATTENTION = "_NET_WM_STATE_DEMANDS_ATTENTION"
SCREEN = (1280, 800)
# Where on the page a press does nothing (the channel's picture): page pixels.
QUIET = (380, 200)
# The default skin's title bar is 28 pixels high, above the page.
TITLE_ABOVE_PAGE = 14
# mutter's virtual pointer lands within a pixel or two of where it is sent.
SLACK = 3


def why_not():
    for tool in ("mutter", "xhost", "xmessage", "dbus-daemon", "dbus-send"):
        if not shutil.which(tool):
            return f"{tool} is not installed (scripts/setup-deps.sh installs it)"
    done = subprocess.run([SYSTEM_PYTHON, "-c", "import gi"], capture_output=True)
    if done.returncode != 0:
        return "the system's Python has no GObject bindings (python3-gi)"
    return None


WHY_NOT = why_not()


@unittest.skipIf(WHY_NOT, WHY_NOT)
class MutterWaylandCase(DesktopClassCase):
    session_class = MutterWaylandSession
    channel = True

    def setUp(self):
        self.portal.reset()

    def start_program(self, name=None, **env):
        program = Program(self.session, program_dir(), self.portal, env=env,
                          name=name or self._testMethodName).start()
        self.addCleanup(program.stop)
        return program

    def wait_playing(self, program):
        def playing():
            if not program.alive():
                raise AssertionError("the program ended:\n" + program.log()[-3000:])
            return self.portal.events("playing")
        procs.wait_until(playing, 90, message="the channel never played")

    def probe(self, x, y):
        """Presses at (x, y) on the screen: (where the page is on the screen, its size), from
        where the press landed in it."""
        before = len(self.portal.events("pointerdown"))
        self.session.click(x, y)
        landed = procs.wait_until(lambda: self.portal.events("pointerdown")[before:], 30,
                                  message=f"a press at ({x}, {y}) did not land on the page")[0]
        origin = (x - int(landed["x"]), y - int(landed["y"]))
        return origin, (int(landed["width"]), int(landed["height"]))


class NativeWaylandTest(MutterWaylandCase):
    def start_native(self):
        program = self.start_program(QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
        self.wait_playing(program)
        procs.wait_until(lambda: self.keyboard_surfaces(program), 30,
                         message="the main window never had the keyboard")
        # mutter places a new window in the middle of the screen.
        origin, size = self.probe(SCREEN[0] // 2, SCREEN[1] // 2)
        return program, origin, size

    def keyboard_surfaces(self, program):
        """The program's surfaces that have had the keyboard, in order (its own messages; newer
        Wayland libraries write "#" for "@")."""
        return re.findall(r"wl_keyboard[@#]\d+\.enter\(\d+, wl_surface[@#](\d+),", program.child.log_text(1 << 30))

    def test_full_screen_stays_until_escape(self):
        _, origin, _ = self.start_native()
        x, y, w, h = CHANNEL_LAYOUT["fullscreen"]
        self.session.click(origin[0] + x + w // 2, origin[1] + y + h // 2)
        procs.wait_until(lambda: self.portal.events("fullscreen"), 30,
                         message="the page did not go full screen")
        self.assertEqual(self.portal.events("fullscreen")[-1]["on"], "1")

        def still_full():
            return [e["on"] for e in self.portal.events("fullscreen")] == ["1"]
        self.assertStays(still_full, 3.0, "the page left full screen by itself")
        full_origin, full_size = self.probe(SCREEN[0] // 2, SCREEN[1] // 2)
        self.assertEqual((full_origin, full_size), ((0, 0), SCREEN), "the page does not fill the screen")

        self.session.key("Escape")
        procs.wait_until(lambda: self.portal.events("fullscreen")[-1]["on"] == "0", 30,
                         message="Escape did not leave full screen")
        _, back_size = self.probe(origin[0] + QUIET[0], origin[1] + QUIET[1])
        self.assertNotEqual(back_size, SCREEN, "the page is not back in its window")

    def keyboard_leaves(self, program):
        return len(re.findall(r"wl_keyboard[@#]\d+\.leave\(", program.child.log_text(1 << 30)))

    def drag_after_menu(self, program, start, by):
        """Presses at start and, once the compositor has begun its move or size (which takes
        the keyboard from the window), moves by `by` and lets go: what the pointer does before
        then is not part of it. Returns once it has ended (the keyboard is back): input sent
        before then may be lost."""
        left = self.keyboard_leaves(program)
        self.session.move(*start)
        self.session.button(1, True)
        procs.wait_until(lambda: self.keyboard_leaves(program) > left, 30,
                         message="the press after the window menu started no move or size")
        entered = len(self.keyboard_surfaces(program))
        self.session.move(start[0] + by[0], start[1] + by[1])
        self.session.button(1, False)
        procs.wait_until(lambda: len(self.keyboard_surfaces(program)) > entered, 30,
                         message="the move or size did not end when the button was let go")

    def choose_in_window_menu(self, program, origin, letter):
        """Opens the window menu by a right click on the title bar and chooses by the letter."""
        main = self.keyboard_surfaces(program)[-1]
        self.session.click(origin[0] + 200, origin[1] - TITLE_ABOVE_PAGE, button=3)
        procs.wait_until(lambda: self.keyboard_surfaces(program)[-1] != main, 30,
                         message="the window menu did not open (it never had the keyboard)")
        self.session.key(letter)
        procs.wait_until(lambda: self.keyboard_surfaces(program)[-1] == main, 30,
                         message="the window menu did not close")

    def test_window_menu_move_then_a_drag_moves_the_window(self):
        program, origin, size = self.start_native()
        self.choose_in_window_menu(program, origin, "m")  # 移动(&M)
        self.drag_after_menu(program, (origin[0] + 300, origin[1] + 30), (120, 60))
        moved = (origin[0] + 120, origin[1] + 60)
        now, now_size = self.probe(moved[0] + QUIET[0], moved[1] + QUIET[1])
        self.assertAbout(now, moved, "the drag after 移动 did not move the window with it")
        self.assertEqual(now_size, size, "the drag after 移动 sized the window")
        self.assertNotIn("m", [e["key"] for e in self.portal.events("keydown")])

    def test_window_menu_size_then_a_drag_sizes_the_window(self):
        program, origin, size = self.start_native()
        self.choose_in_window_menu(program, origin, "s")  # 大小(&S)
        # Near the lower right corner: the window is sized from there.
        self.drag_after_menu(program, (origin[0] + size[0] - 20, origin[1] + size[1] - 20), (120, 60))
        now, now_size = self.probe(origin[0] + QUIET[0], origin[1] + QUIET[1])
        self.assertAbout(now, origin, "the drag after 大小 moved the window")
        self.assertAbout(now_size, (size[0] + 120, size[1] + 60),
                         "the drag after 大小 did not size the window with it")
        self.assertNotIn("s", [e["key"] for e in self.portal.events("keydown")])

    def assertAbout(self, seen, wanted, msg):
        if any(abs(a - b) > SLACK for a, b in zip(seen, wanted)):
            self.fail(f"{msg}: {seen}, not {wanted}")

    def assertStays(self, condition, seconds, msg):
        try:
            procs.wait_until(lambda: not condition(), seconds, interval=0.1)
        except TimeoutError:
            return
        self.fail(msg)


class XWaylandRaiseTest(MutterWaylandCase):
    def windows_in_stacking(self):
        return self.session.x.cardinals(self.session.x.root, "_NET_CLIENT_LIST_STACKING")

    def in_front(self, wid):
        stacking = self.windows_in_stacking()
        return bool(stacking) and stacking[-1] == wid and self.session.desktop.active_window() == wid

    def cover(self, program):
        """Another application's window over the main window, picked and clicked by the viewer."""
        desktop = self.session.desktop
        if getattr(self, "other", None) is None:
            info = program.main_info()
            child = self.session.spawn(
                f"{self._testMethodName}-xmessage",
                ["xmessage", "-geometry", f"{info.width}x{info.height}+{info.x}+{info.y}",
                 "-name", "other-application", "another application"])
            self.addCleanup(child.stop)
            self.other = desktop.wait(lambda: next(iter(
                desktop.windows(wm_class="other-application", viewable=True)), None))
            self.addCleanup(setattr, self, "other", None)
        desktop.activate(self.other)
        desktop.wait(lambda: self.in_front(self.other),
                     message="the other application did not come to the front")
        rect = desktop.outer_rect(self.other)
        self.session.click(rect[0] + rect[2] // 2, rect[1] + rect[3] // 3)

    def start_again(self):
        second = self.start_program(name=f"{self._testMethodName}-again")
        self.assertEqual(second.wait_exit(timeout=60), 0, second.log()[-3000:])

    def raise_by_media_controls(self):
        done = raise_by_media_controls(self.session.env())
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_each_way_brings_a_covered_window_forward(self):
        program = self.start_program()
        self.wait_playing(program)
        item = self.session.sni.wait_item(program.pid)
        wid = program.wait_main_window(True)
        ways = [
            ("the tray icon's activation", lambda: self.session.sni.activate(item)),
            ("a later start", self.start_again),
            ("the media controls' Raise", self.raise_by_media_controls),
        ]
        for how, bring in ways:
            with self.subTest(how):
                self.cover(program)
                bring()
                try:
                    self.session.desktop.wait(lambda: self.in_front(wid), 30.0)
                except TimeoutError:
                    self.fail(f"{how} did not bring the window forward: state "
                              f"{self.session.desktop.wm_state(wid)}, stacking "
                              f"{[hex(w) for w in self.windows_in_stacking()]}, main 0x{wid:x}, "
                              f"active 0x{self.session.desktop.active_window():x}")
                self.assertNotIn(DEMANDS_ATTENTION, self.session.desktop.wm_state(wid))


if __name__ == "__main__":
    unittest.main()
