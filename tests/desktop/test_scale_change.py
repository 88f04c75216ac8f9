"""The desktop's scale changed while the program runs (200 % to 150 % and back), announced as
desktops announce it to X11 programs: XSETTINGS' Xft/DPI (what Plasma and GNOME set for
XWayland and X11 programs; xsettingsd here). After each change the main window takes the size
its frame and page have at the new scale, and shows both at that scale, filling it: no picture
of the old scale clipped by the window, none of the new one in a corner of a window left at
its old size.

Only a toolkit that follows a changed scale while it runs (Qt 6.6 and later) is tested: an
older one keeps the scale the program started with, window and page alike."""

import os
import shutil
import signal
import subprocess
import unittest

from harness.image import close, hex_colour
from harness.session import DESKTOP_COLOUR, Session
from harness.testcase import DesktopTestCase

# Room for the main window at 200 %.
SCREEN = (2560, 1600)


def qt_version():
    """The Qt the program was built with (CTest says), else what qtpaths says; () if unknown."""
    text = os.environ.get("MAIDUO_QT_VERSION", "")
    if not text and shutil.which("qtpaths6"):
        text = subprocess.run(["qtpaths6", "--qt-query", "QT_VERSION"], capture_output=True,
                              text=True).stdout.strip()
    try:
        return tuple(int(part) for part in text.split("."))
    except ValueError:
        return ()


def why_not():
    if not shutil.which("xsettingsd"):
        return "needs xsettingsd (scripts/setup-deps.sh installs it)"
    version = qt_version()
    if not version:
        return "cannot tell which Qt the program uses (MAIDUO_QT_VERSION)"
    if version < (6, 6):
        return f"Qt {'.'.join(map(str, version))} keeps the scale a program started with"
    return None


class ScaledSession(Session):
    """The usual desktop on a larger screen, with an XSETTINGS manager at 200 % from the start."""

    dpi = 192

    def __init__(self, **kwargs):
        super().__init__(screen=SCREEN, **kwargs)

    def _start_wm(self):
        self.xsettings = os.path.join(self.dir, "xsettingsd.conf")
        self._write_dpi(self.dpi)
        self.xsettingsd = self.spawn("xsettingsd", ["xsettingsd", "-c", self.xsettings])
        super()._start_wm()

    def _write_dpi(self, dpi):
        with open(self.xsettings, "w") as f:
            f.write(f"Xft/DPI {dpi * 1024}\n")

    def set_dpi(self, dpi):
        """What a desktop does when the viewer picks another scale."""
        self._write_dpi(dpi)
        self.xsettingsd.signal(signal.SIGHUP)


WHY_NOT = why_not()


@unittest.skipIf(WHY_NOT, WHY_NOT)
class ScaleChangeTest(DesktopTestCase):
    session_class = ScaledSession
    start_program = False

    def mismatches(self, scale):
        """Where the main window does not show the TV page at this scale; [] when it does."""
        image = self.program.grab_main()
        origin = self.program.page_origin(image)
        if origin is None:
            return ["the page header is nowhere in the window"]
        wrong = []
        for px, py, colour in self.portal.tv_points():
            sx, sy = origin[0] + int(px * scale), origin[1] + int(py * scale)
            if not (image.left <= sx < image.left + image.width
                    and image.top <= sy < image.top + image.height):
                wrong.append(f"({px}, {py}) is outside the window")
            elif not close(image.at_screen(sx, sy), colour, 16):
                wrong.append(f"({px}, {py}) shows {image.at_screen(sx, sy)}, not {colour}")
        return wrong

    def assertAtScale(self, scale, size):
        """The main window is `size` (the program's pixels) at this scale, and shows its page
        at this scale."""
        wanted = (round(size[0] * scale), round(size[1] * scale))
        state = {}

        def there():
            info = self.program.main_info()
            state["size"] = (info.width, info.height)
            state["page"] = self.mismatches(scale)
            return (abs(info.width - wanted[0]) <= 1 and abs(info.height - wanted[1]) <= 1
                    and not state["page"])
        try:
            self.desktop.wait(there, interval=0.3)
        except TimeoutError:
            self.fail(f"at {scale:.0%} the main window is {state.get('size')}, not {wanted}; the page: "
                      + ("; ".join(state.get("page") or ["shown at that scale"])))
        # Beside the window, the desktop: nothing left of a larger picture of it.
        info = self.program.main_info()
        beside = self.desktop.grab((info.x + info.width + 8, info.y + info.height // 2, 1, 1))
        self.assertTrue(close(beside.pixel(0, 0), hex_colour(DESKTOP_COLOUR), 16),
                        f"beside the window at {scale:.0%}: {beside.pixel(0, 0)}, not the desktop")
        self.shot(f"at {scale:.0%}")

    def test_scale_changes_while_it_runs(self):
        self.program = self.start_program_run(wait=False)
        self.program.wait_main_window(True)
        self.desktop.wait(lambda: not self.mismatches(2.0), timeout=90, interval=0.5,
                          message="the TV page did not appear at 200 %")
        info = self.program.main_info()
        size = (info.width / 2, info.height / 2)
        self.program.wait_tray_icon()
        for dpi, scale in ((144, 1.5), (192, 2.0), (144, 1.5), (192, 2.0)):
            with self.subTest(f"{scale:.0%}"):
                self.session.set_dpi(dpi)
                self.assertAtScale(scale, size)


if __name__ == "__main__":
    unittest.main()
