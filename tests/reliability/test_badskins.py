"""Every bad skin file fed to the running program through its skin command: a damaged file
brings the older-skin-file message, one that cannot be opened the error box, a missing one
(or a folder) nothing; the skin in force stays, and nothing is written anywhere. Files that
only look odd (member names with paths, "..", empty or control characters, as other tools
may write them) load without a word, like the shipped file itself.

The corpus is made from a shipped skin by maiduo-badskins (tests/unit/badskins). CI feeds a
sample of the truncated files; MAIDUO_BADSKINS_ALL=1 feeds every one.

Its skin with every size at the bound the description allows is also worn on a 1024x768
screen, the smallest the program is made for: the main window with its page and the whole
tray menu stay on the screen.
"""

import functools
import os
import unittest

from harness.image import close
from harness.session import Session
from harness.testcase import DesktopTestCase
from reliability import GOOD_SKIN, ProgramCopy
import reliability
from test_skins import Skin, skin_mismatch

BAND = 24  # rows at the top of the main window: the skin's title bar




class BadSkinFilesTest(DesktopTestCase):
    start_program = False

    def setUp(self):
        super().setUp()
        self.copy = ProgramCopy(os.path.join(self.session.dir, self._testMethodName))
        corpus = reliability.bad_corpus(os.path.join(self.session.dir, "badskins"))
        if os.environ.get("MAIDUO_BADSKINS_ALL") != "1":
            cuts = [c for c in corpus if c[0].startswith("truncated-")]
            corpus = [c for c in corpus if not c[0].startswith("truncated-")] + cuts[::8]
        self.corpus = corpus

    def choose_skin(self):
        self.program.choose("更换皮肤", GOOD_SKIN)

    def outcome(self, expected_box, label):
        box = reliability.wait_box(self.program, timeout=30.0 if expected_box else 1.0)
        if expected_box is None:
            self.assertIsNone(box, f"{label}: a box came up")
            return
        self.assertIsNotNone(box, f"{label}: no {expected_box} box")
        seen = reliability.box_kind(self.session, box)
        if seen != expected_box:
            self.shot(f"{label} wrong box")
        self.assertEqual(seen, expected_box, f"{label}: the wrong box")
        reliability.dismiss(self.session, self.program, box)
        self.assertTrue(self.program.alive(), f"{label}: the program ended")

    def title_band(self):
        info = self.program.main_info()
        x, y, w, h = info.geometry
        return self.desktop.grab((x, y, w, BAND))

    def wait_worn(self, skin):
        """Activates the main window and waits until it wears skin; returns its title band.

        A skin that loads is taken a moment after the command."""
        self.desktop.activate(self.program.main_window())
        last = []

        def worn():
            info = self.program.main_info()
            last[:] = [skin_mismatch(skin, info, self.desktop.grab(info.geometry))]
            return last[0] is None and self.title_band()
        try:
            return self.desktop.wait(worn, 30.0, interval=0.2)
        except TimeoutError:
            self.fail(f"the main window does not wear {skin.folder}: {last[0]}")

    def same(self, a, b):
        return all(close(a.pixel(x, y), b.pixel(x, y), 8)
                   for y in range(a.height) for x in range(0, a.width, 3))

    def test_every_bad_file(self):
        self.program = self.start_program_run(program_dir=self.copy.dir)
        # A file that cannot be opened brings the error box: the program reads skin files.
        self.copy.place(GOOD_SKIN, "socket")
        self.choose_skin()
        self.outcome("error", "a skin file that cannot be opened")

        watched = (self.copy.dir, self.session.home)
        skip = (self.copy.skins,)
        before = reliability.listing(*watched, skip=skip)
        builtin = Skin("builtin")
        band = self.wait_worn(builtin)

        outcomes = {}
        kinds = [("missing", None), ("folder", None), ("socket", "error"),
                 ("link-loop", "error"), ("fifo", "message")]
        for kind, box in kinds:
            self.copy.place(GOOD_SKIN, kind)
            self.choose_skin()
            self.outcome(box, kind)
            outcomes[kind] = box or "nothing"
        loads = []
        # The shipped file itself comes last, so the skin worn at the end is its look.
        corpus = sorted(self.corpus, key=lambda c: c[0] == "good-as-shipped")
        for name, data, expected in corpus:
            if expected == "Loaded":
                loads.append((name, data))
                continue
            self.copy.place(GOOD_SKIN, "bytes", data)
            self.choose_skin()
            self.outcome("message", name)
            outcomes[name] = "message"
        # A skin would be taken a moment after its command: the built-in one stays a while.
        self.wait_worn(builtin)
        self.assertStays(lambda: self.same(band, self.title_band()), 1.0,
                         "the skin in force changed after the bad files")
        self.shot("built-in skin still in force")

        for name, data in loads:
            self.copy.place(GOOD_SKIN, "bytes", data)
            self.choose_skin()
            self.outcome(None, name)
            outcomes[name] = "loaded"
        self.assertFalse(self.same(band, self.wait_worn(Skin(GOOD_SKIN))))
        self.shot("the shipped skin loaded")

        after = reliability.listing(*watched, skip=skip)
        # The browser engine keeps its own profile files (the program's profile under
        # maiduo-tv/browser); the skin commands write nothing.
        def engine(p):
            return "QtWebEngine" in p or os.path.join("maiduo-tv", "browser") in p
        new = sorted(p for p in set(after) - set(before) if not engine(p))
        changed = sorted(p for p in set(after) & set(before) if after[p] != before[p] and not engine(p))
        self.assertEqual(new, [], "files appeared")
        self.assertEqual(changed, [], "files changed")
        print(f"{len(outcomes)} files: " + ", ".join(
            f"{v} {sum(1 for o in outcomes.values() if o == v)}" for v in sorted(set(outcomes.values()))))


# The largest sizes a description allows (src/skin/format/SkinDescription.h).
MAX_TITLE_BAR, MAX_BORDER = 128, 64
PAGE = (760, 543)  # the main window's client area, as the form gives it
TRAY_ITEMS = 9  # the tray menu's items, separators not counted


class LargestSkinTest(DesktopTestCase):
    start_program = False
    session_class = functools.partial(Session, screen=(1024, 768))

    def test_every_size_at_its_bound_still_fits_the_screen(self):
        copy = ProgramCopy(os.path.join(self.session.dir, self._testMethodName))
        corpus = {name: data for name, data, _ in
                  reliability.bad_corpus(os.path.join(self.session.dir, "badskins"))}
        program = self.program = self.start_program_run(program_dir=copy.dir)
        copy.place(GOOD_SKIN, "bytes", corpus["sizes-at-their-bounds"])
        program.choose("更换皮肤", GOOD_SKIN)
        self.assertIsNone(reliability.wait_box(program, timeout=1.0), "a box came up")

        size = (PAGE[0] + 2 * MAX_BORDER, PAGE[1] + MAX_TITLE_BAR + MAX_BORDER)
        self.desktop.wait(lambda: program.main_info().geometry[2:] == size, 30.0,
                          message=f"the main window never took the skin's frame ({size})")
        program.wait_page()
        screen_w, screen_h = self.session.screen
        x, y, w, h = program.main_info().geometry
        self.assertTrue(x >= 0 and y >= 0 and x + w <= screen_w and y + h <= screen_h,
                        f"the main window {(x, y, w, h)} runs off the {screen_w}x{screen_h} screen")
        self.shot("the largest skin")

        menu = program.open_menu()
        self.assertTrue(menu.x >= 0 and menu.y >= 0 and menu.x + menu.width <= screen_w
                        and menu.y + menu.height <= screen_h,
                        f"the tray menu {menu.geometry} runs off the screen")
        self.shot("its tray menu")
        # Pointing down the menu lights every item in turn, the last one included.
        program.item_centre(menu, TRAY_ITEMS - 1)
        self.desktop.key("Escape")
        program.wait_menu_closed()


if __name__ == "__main__":
    unittest.main()
