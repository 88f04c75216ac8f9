"""The X server's screen saver as the tests read it: a timeout of a few seconds for the session,
and its state and idle time from the screen saver extension.

    class Test(ScreenSaverChecks, DesktopTestCase):
        def test_x(self):
            self.assertHeldOff()     # idle past the timeout, the screen saver stays off
            self.assertComesOn()
"""

import ctypes
import ctypes.util
import subprocess
from ctypes import POINTER, Structure, c_char_p, c_int, c_ulong, c_void_p

TIMEOUT_S = 2          # the X screen saver's timeout set for these tests
SAVER_OFF, SAVER_ON = 0, 1


class _Info(Structure):
    _fields_ = [("window", c_ulong), ("state", c_int), ("kind", c_int),
                ("til_or_since", c_ulong), ("idle", c_ulong), ("event_mask", c_ulong)]


class ScreenSaverState:
    """XScreenSaverQueryInfo on one display: (state, idle ms)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xss = ctypes.CDLL(ctypes.util.find_library("Xss") or "libXss.so.1")
        self.x11.XOpenDisplay.argtypes = [c_char_p]
        self.x11.XOpenDisplay.restype = c_void_p
        self.x11.XDefaultRootWindow.argtypes = [c_void_p]
        self.x11.XDefaultRootWindow.restype = c_ulong
        self.x11.XCloseDisplay.argtypes = [c_void_p]
        self.xss.XScreenSaverAllocInfo.restype = POINTER(_Info)
        self.xss.XScreenSaverQueryInfo.argtypes = [c_void_p, c_ulong, POINTER(_Info)]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        self.info = self.xss.XScreenSaverAllocInfo()

    def query(self):
        self.xss.XScreenSaverQueryInfo(self.display, self.x11.XDefaultRootWindow(self.display),
                                       self.info)
        return self.info.contents.state, self.info.contents.idle

    def close(self):
        self.x11.XCloseDisplay(self.display)


class ScreenSaverChecks:
    """A mixin for a DesktopTestCase: the session's screen saver timeout set to TIMEOUT_S, its
    state read from the X server (self.saver)."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        subprocess.run(["xset", "s", str(TIMEOUT_S), str(TIMEOUT_S)], env=cls.session.env(),
                       check=True)
        cls.saver = ScreenSaverState(cls.session.display)

    @classmethod
    def tearDownClass(cls):
        cls.saver.close()
        super().tearDownClass()

    def assertHeldOff(self):
        """Idle past the timeout (the test's own input counts), the screen saver stays off."""
        idle_enough = (TIMEOUT_S + 1.5) * 1000
        self.desktop.wait(lambda: self.saver.query()[1] >= idle_enough, timeout=30,
                          message="the X server never saw the session idle")
        state, idle = self.saver.query()
        self.assertEqual(state, SAVER_OFF, f"the screen saver came on after {idle} ms idle")

    def assertComesOn(self):
        self.desktop.wait(lambda: self.saver.query()[0] == SAVER_ON, timeout=30,
                          message="the screen saver stayed off")
