"""Starting the program again while it runs: the running one comes to the front, as a left
click on its tray icon brings it (shown, raised and active, from hidden, covered or
minimised), and the second start ends without a window or an icon of its own.

The second start is seen while it can still go wrong: the running program is held still
(SIGSTOP) until the second has connected to it and waits for its answer; only then is it let
go on. A second start that made its window or icon before it handed over has them then."""

import os
import pwd
import shutil
import signal
import sys
import tempfile
import unittest

from harness.program import Program
from harness.testcase import DesktopTestCase, program_dir

HIDDEN = "_NET_WM_STATE_HIDDEN"


class SingleInstanceTest(DesktopTestCase):
    def listening_at(self):
        """Where the running program listens for later starts, as the kernel names it.

        The program binds the socket under a name of its own in the runtime folder and moves
        it into place, so the kernel names it by where it was made."""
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


# Another user's program, as it would sit in the shared temporary folder: it holds the lock and
# answers at the socket where a start without XDG_RUNTIME_DIR used to look (the temporary
# folder, and a runtime folder made there in the victim's name), and says "asked" each time
# anyone speaks to it.
_ANOTHER_USERS_PROGRAM = r"""
import fcntl, os, selectors, socket, sys
folder, victim, name = sys.argv[1:4]
places = [folder, os.path.join(folder, "runtime-" + victim)]
os.makedirs(places[1], exist_ok=True)
os.chmod(places[1], 0o777)
selector, kept = selectors.DefaultSelector(), []
for place in places:
    lock = open(os.path.join(place, name + ".lock"), "a")
    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    path = os.path.join(place, name + ".socket")
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(path)
    os.chmod(path, 0o777)
    listener.listen()
    kept += [lock, listener]
    selector.register(listener, selectors.EVENT_READ)
print("ready", flush=True)
while True:
    for key, _ in selector.select():
        if key.fileobj in kept:
            selector.register(key.fileobj.accept()[0], selectors.EVENT_READ)
            continue
        data = key.fileobj.recv(64)
        if not data:
            selector.unregister(key.fileobj)
            key.fileobj.close()
            continue
        print("asked", flush=True)
        key.fileobj.sendall(b"ok\n")
"""


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                     "only root can run another user's program (setpriv)")
class AnotherUsersProgramTest(DesktopTestCase):
    """Without XDG_RUNTIME_DIR, another user's program in the shared temporary folder that
    holds the lock and answers as the running program does: the program starts all the same,
    with its window and its icon, asks that process nothing, and a second start reaches it."""

    start_program = False

    def test_starts_as_the_running_program(self):
        # As /tmp is: every user's, sticky (the session's own folder is closed to others).
        shared = tempfile.mkdtemp(prefix="maiduo-shared-tmp-")
        self.addCleanup(shutil.rmtree, shared, ignore_errors=True)
        os.chmod(shared, 0o1777)
        other = self.session.spawn("another-users-program", [
            "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
            sys.executable, "-c", _ANOTHER_USERS_PROGRAM, shared,
            pwd.getpwuid(os.geteuid()).pw_name, "maiduo-tv"])
        self.addCleanup(other.stop)
        self.desktop.wait(lambda: "ready" in other.log_text() or not other.alive(), 30.0,
                          message="the other user's program did not start")
        self.assertTrue(other.alive(), other.log_text())

        env = {"XDG_RUNTIME_DIR": "", "TMPDIR": shared}
        self.program = self.start_program_run(env=env)
        self.assertShown()
        self.assertPageShown()
        self.shot("started beside another user's program")

        second = Program(self.session, program_dir(), self.portal, self.browser, env=env,
                         name="second-start").start()
        self.addCleanup(second.stop)
        self.assertEqual(second.wait_exit(timeout=60), 0, second.log()[-3000:])
        self.assertEqual(self.desktop.windows(pid=second.pid), [], "the second start made a window")
        self.assertEqual(len(self.desktop.docked_icons()), 1)
        self.assertTrue(self.program.alive())
        self.assertNotIn("asked", other.log_text(), "the other user's program was asked")
        self.assertIn("XDG_RUNTIME_DIR is not set: the single instance is kept in "
                      f"{self.session.home}/.cache/maiduo-tv/instance", self.program.log())


if __name__ == "__main__":
    unittest.main()
