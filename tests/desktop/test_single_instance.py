"""Starting the program again while it runs: the running one comes to the front, as a left
click on its tray icon brings it (shown, raised and active, from hidden, covered or
minimised), and the second start ends without a window or an icon of its own.

The second start is seen while it can still go wrong: the running program is held still
(SIGSTOP) until the second has connected to it and waits for its answer; only then is it let
go on. A second start that made its window or icon before it handed over has them then."""

import os
import signal
import unittest

from harness.program import Program
from harness.testcase import DesktopTestCase, program_dir

HIDDEN = "_NET_WM_STATE_HIDDEN"


class SingleInstanceTest(DesktopTestCase):
    def listening_at(self):
        """Where the running program listens for later starts, as the kernel names it.

        The toolkit makes the socket in a private folder of the runtime folder and moves it
        into place, so the kernel names it by where it was made."""
        pid = self.program.pid
        mine = set()
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                mine.add(os.readlink(f"/proc/{pid}/fd/{fd}"))
            except OSError:
                pass
        found = []
        for fields in self.unix_sockets():
            listening = int(fields[3], 16) & 0x10000
            if (listening and f"socket:[{fields[6]}]" in mine and len(fields) > 7
                    and fields[7].startswith(self.session.runtime_dir + "/")):
                found.append(fields[7])
        self.assertEqual(len(found), 1, f"the running program's listening sockets: {found}")
        return found[0]

    def unix_sockets(self):
        """The fields of each line of /proc/net/unix as the running program sees it."""
        with open(f"/proc/{self.program.pid}/net/unix") as table:
            return [line.split() for line in table.readlines()[1:]]

    def unanswered(self, address):
        """Connections to address that its listener has not taken yet."""
        # Not yet taken, the listener's end of a connection is in state 02 with its address.
        return sum(1 for fields in self.unix_sockets()
                   if len(fields) > 7 and fields[7] == address and fields[5] == "02")

    def start_again(self, name):
        """Starts the program a second time; returns once it has ended with status 0.

        A later start waits 10 s for the running program's answer before it gives up on it;
        the checks made meanwhile take a small part of that, even on a busy machine."""
        first = self.program.pid
        address = self.listening_at()
        os.kill(first, signal.SIGSTOP)
        held = [True]

        def let_go():
            if held[0]:
                held[0] = False
                os.kill(first, signal.SIGCONT)
        self.addCleanup(let_go)
        second = Program(self.session, program_dir(), self.portal, self.browser, name=name).start()
        self.addCleanup(second.stop)
        try:
            self.desktop.wait(lambda: self.unanswered(address) or not second.alive(), 60.0,
                              message="the second start never asked the running one")
            self.assertTrue(second.alive(), "the second start ended before the running one "
                            "answered:\n" + second.log()[-3000:])
            # Waiting for the answer: no window of its own, and no second icon, so far.
            self.assertEqual(self.desktop.windows(pid=second.pid), [],
                             "the second start made a window")
            self.assertEqual(len(self.desktop.docked_icons()), 1, "a second icon came")
        finally:
            let_go()
        self.assertEqual(second.wait_exit(timeout=60), 0, second.log()[-3000:])
        return second

    def on_top(self, wid):
        """True when no window but docks (the tray's panel) is stacked above wid."""
        stacking = self.desktop.stacking()
        if wid not in stacking:
            return False
        above = stacking[stacking.index(wid) + 1:]
        return all("_NET_WM_WINDOW_TYPE_DOCK" in self.session.x.atom_names(w, "_NET_WM_WINDOW_TYPE")
                   for w in above)

    def assertInFront(self):
        """The main window shown, not minimised, on top of the others and active."""
        wid = self.program.wait_main_window(shown=True)

        def in_front():
            return (HIDDEN not in self.desktop.wm_state(wid) and self.on_top(wid)
                    and self.desktop.active_window() == wid)
        try:
            self.desktop.wait(in_front, 30.0)
        except TimeoutError:
            self.fail(f"the main window is not in front: state {self.desktop.wm_state(wid)}, "
                      f"stacking {self.desktop.stacking()}, main 0x{wid:x}, active "
                      f"0x{self.desktop.active_window():x}")
        self.assertShown()
        self.assertPageShown()

    # -- how the running window may be found when the program is started again ----------

    def hide(self):
        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)

    def cover(self):
        """Another application's window over the main window, and active."""
        info = self.program.main_info()
        other = self.session.spawn(
            f"{self._testMethodName}-xmessage",
            ["xmessage", "-geometry", f"{info.width}x{info.height}+{info.x}+{info.y}",
             "-name", "other-application", "another application"])
        self.addCleanup(other.stop)
        window = self.desktop.wait(lambda: next(iter(
            self.desktop.windows(wm_class="other-application", viewable=True)), None))
        self.desktop.activate(window)
        self.desktop.wait(lambda: self.desktop.active_window() == window and self.on_top(window),
                          message="the other application did not come to the front")

    def minimise(self):
        # What a taskbar's or a title bar's minimise asks of the window manager.
        wid = self.program.main_window()
        self.session.x.send_root_message(wid, "WM_CHANGE_STATE", 3)  # IconicState
        self.desktop.wait(lambda: HIDDEN in self.desktop.wm_state(wid)
                          and not self.program.main_shown(), message="not minimised")

    def test_second_start_brings_the_running_window_to_the_front_and_ends(self):
        for state, put in (("hidden", self.hide), ("covered", self.cover),
                           ("minimised", self.minimise), ("in front", lambda: None)):
            with self.subTest(state):
                put()
                self.shot(f"{state} before the second start")
                self.start_again(f"second-while-{state.replace(' ', '-')}")
                self.assertInFront()
                self.shot(f"after the second start while {state}")
                self.assertStartPageRequestedOnce()


if __name__ == "__main__":
    unittest.main()
