"""unittest base for desktop tests: one desktop and portal per test class, one program run
per test.

    class KeepOnTop(DesktopTestCase):
        def test_something(self):
            self.program                # started; main window shown with the TV page
            self.program.choose("窗体前端显示")
            self.shot("after")          # screenshot into the screenshot folder

Configuration comes from the environment (CTest sets it, see CMakeLists.txt):
    MAIDUO_PROGRAM_DIR        the program folder (maiduo-tv with skins/ beside it)
    MAIDUO_MAIN_HOST / _TV_HOST / _FORUM_HOST   the portal hosts the program was built with
    MAIDUO_SCREENSHOT_DIR     where screenshots go (default: a temporary folder)
    MAIDUO_DESKTOP_LOG_DIR    where the processes' output goes (default: discarded)
"""

import os
import re
import shutil
import tempfile
import time
import unittest

from .browser import BrowserStandIn
from .image import hex_colour
from .desktops import MutterSession
from .portal import Hosts, Portal
from .program import TITLE, Program
from .session import Session

HERE = os.path.dirname(os.path.abspath(__file__))


def program_dir():
    folder = os.environ.get("MAIDUO_PROGRAM_DIR")
    if not folder:
        folder = os.path.join(HERE, "..", "..", "..", "build", "program")
    return os.path.abspath(folder)


def screenshot_dir():
    folder = os.environ.get("MAIDUO_SCREENSHOT_DIR")
    if not folder:
        folder = os.path.join(tempfile.gettempdir(), "maiduo-desktop-screenshots")
    os.makedirs(folder, exist_ok=True)
    return folder


class DesktopClassCase(unittest.TestCase):
    """One desktop (cls.session) and one portal (cls.portal) for a whole test class."""
    # Set live = True in a subclass for a TV page that reloads itself when published anew.
    live = False
    # Set channel = True for the channel's page (portal.start_channel()) as the TV page.
    channel = False
    # The desktop: openbox + trayer, or one of harness.desktops.
    session_class = Session

    @classmethod
    def setUpClass(cls):
        log_root = os.environ.get("MAIDUO_DESKTOP_LOG_DIR")
        cls.log_dir = os.path.join(log_root, cls._label()) if log_root else None
        cls.hosts = Hosts.from_env()
        cls.session = cls.session_class(log_dir=cls.log_dir).start()
        portal = None
        try:
            portal_log = os.path.join(cls.session.log_dir, "portal.log")
            cls.portal = portal = Portal(cls.hosts, live=cls.live, log_path=portal_log).start()
            if cls.channel:
                portal.start_channel()
        except BaseException:
            if portal is not None:
                portal.stop()
            cls.session.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.portal.stop()
        cls.session.stop()

    @classmethod
    def _label(cls):
        return f"{cls.__module__}.{cls.__name__}"


class DesktopTestCase(DesktopClassCase):
    # Set start_program = False to start it yourself with self.start_program_run(); with
    # channel, a program started here has played the channel when the test begins.
    start_program = True

    def setUp(self):
        self._shots = 0
        self.desktop = self.session.desktop
        self.browser = BrowserStandIn(os.path.join(self.session.dir, self._testMethodName))
        self.portal.reset()
        self.program = None
        if self.start_program:
            self.program = self.start_program_run()
            if self.channel:
                self.portal.wait_event("playing")

    def tearDown(self):
        try:
            self.shot("end")
        except Exception:  # a picture is a help, not a requirement of the test
            pass
        if self.program is not None:
            self.program.stop()

    def start_program_run(self, wait=True, browser=True, **kwargs):
        """Starts the program; with wait, until the TV page shows and the icon is docked.

        browser=False: the desktop has no browser at all (nothing on PATH opens an address).
        Other keyword arguments go to Program (program_dir, cwd, env, name).
        """
        kwargs.setdefault("name", self._testMethodName)
        if not browser:
            empty = os.path.join(self.session.dir, "empty-path")
            os.makedirs(empty, exist_ok=True)
            kwargs["env"] = dict(kwargs.get("env") or {}, PATH=empty)
        program = Program(self.session, kwargs.pop("program_dir", program_dir()), self.portal,
                          self.browser if browser else None, **kwargs).start()
        self.addCleanup(program.stop)
        if wait:
            program.wait_page()
            sni = getattr(self.session, "sni", None)
            if sni is not None:
                # A tray that draws the icon itself: the program's item registers with it.
                program.sni_item = sni.wait_item(program.pid)
            else:
                program.wait_tray_icon()
        return program

    def shot(self, label, rect=None):
        """Saves a screenshot named after the test and label; returns the Image."""
        self._shots += 1
        name = f"{self._label()}.{self._testMethodName}-{self._shots:02d}-{label}.png"
        name = re.sub(r"[^\w.\-]+", "_", name)
        return self.desktop.screenshot(os.path.join(screenshot_dir(), name), rect)

    # -- what a person does with the page and its dialogs ------------------------------

    def click_colour(self, colour, what):
        """Clicks the main window's page where a run of that colour ("#rrggbb") starts."""
        colour = hex_colour(colour)
        found = self.desktop.wait(lambda: self.program.grab_main().find_run(colour, 40),
                                  message=f"{what} is not on the page")
        image = self.program.grab_main()
        self.desktop.click(image.left + found[0] + 20, image.top + found[1] + 10)

    def wait_dialog(self, message="no dialog", timeout=30.0):
        """The program's dialog (caption TITLE) that is up, painted; its id."""
        box = self.desktop.wait(lambda: self.program.dialogs(TITLE), timeout,
                                message=message)[0]
        self.program.wait_painted(self.session.x.info(box))
        return box

    def answer_dialog(self, box, *keys):
        """Answers the dialog with keys; returns once it is gone."""
        self.desktop.activate(box)
        self.desktop.key(*keys)
        self.desktop.wait(lambda: box not in self.program.dialogs(TITLE),
                          message="the dialog stayed")

    # -- assertions a person would make ---------------------------------------------

    def assertPageShown(self, image=None, msg=None, timeout=30.0):
        """The main window shows the TV page: in image, or on screen within timeout."""
        if image is not None:
            wrong = self.program.page_mismatches(image)
        else:
            wrong = []

            def shown():
                wrong[:] = self.program.page_mismatches()
                return not wrong
            try:
                self.desktop.wait(shown, timeout, interval=0.3)
            except TimeoutError:
                pass
        if wrong:
            self.fail(msg or "the main window does not show the TV page: " + "; ".join(wrong))

    def assertPageBack(self, before, timeout=30.0):
        """The window shows again what the image before showed (within 1 % of the pixels).

        A window shown again is painted anew a moment after it is mapped: this waits for it.
        """
        last = [1.0]

        def same():
            last[0] = before.difference(self.program.grab_main())
            return last[0] < 0.01
        try:
            self.desktop.wait(same, timeout, interval=0.3)
        except TimeoutError:
            self.fail(f"the window does not show what it showed before: {last[0]:.1%} of the "
                      "pixels differ")

    def assertStartPageRequestedOnce(self):
        seen = self.portal.requests(self.hosts.main, "/tv")
        self.assertEqual(len(seen), 1, f"requests for the start page: {seen}")

    def assertStays(self, condition, seconds=2.0, msg=None):
        """condition() holds throughout the next seconds (for things that must not happen)."""
        deadline = time.monotonic() + seconds
        while True:
            if not condition():
                self.fail(msg or f"{getattr(condition, '__name__', 'the condition')} stopped holding")
            if time.monotonic() >= deadline:
                return
            time.sleep(0.1)

    def assertHidden(self):
        """The main window is hidden to the tray: unmapped, no taskbar entry, icon docked."""
        self.assertTrue(self.program.alive(), "the program ended")
        info = self.program.main_info()
        self.assertIsNotNone(info, "the main window was destroyed")
        self.assertFalse(info.viewable, "the main window is still shown")
        self.assertFalse(self.program.in_taskbar(), "the taskbar still lists the main window")
        self.assertIsNotNone(self.program.tray_icon(), "the icon left the tray")

    def assertShown(self):
        """The main window is shown with its taskbar entry, and the icon is docked."""
        info = self.program.main_info()
        self.assertIsNotNone(info, "no main window")
        self.assertTrue(info.viewable, "the main window is not shown")
        self.assertTrue(self.program.in_taskbar(), "the taskbar does not list the main window")
        self.assertIsNotNone(self.program.tray_icon(), "the icon is not docked")


@unittest.skipUnless(shutil.which("mutter"), "needs mutter (scripts/setup-deps.sh installs it)")
class MutterTestCase(DesktopTestCase):
    """A test under GNOME's window manager alone (mutter --x11, trayer for the tray).

    Each test waits for the TV page as ever; the first start in a new session is where mutter
    used to miss what the window drew just after it was mapped, and showed a white view.
    """
    session_class = MutterSession
