"""Soak: the real program driven through the tray for a bounded time, as a long-running tray
program is used: hide and show, keep on top, every skin command with good, missing,
unopenable and damaged skin files, about windows, the page reloaded by the portal, menus
opened and dismissed. After every step the program answers, its icon is docked, the right
windows are shown and no unexpected box is up. Memory is sampled as it goes; the run ends
with the exit command.

MAIDUO_SOAK_SECONDS sets the length (CTest passes the build's default); MAIDUO_SOAK_SEED
the order of the steps. A summary goes to MAIDUO_REPORT_DIR/soak.json.
"""

import json
import os
import random
import re
import statistics
import time
import unittest

from harness import procs
from harness.program import SKIN_MENU, TITLE
from harness.testcase import DesktopTestCase

import reliability
from reliability import ABOUT_TITLE, ProgramCopy

ABOVE = "_NET_WM_STATE_ABOVE"
CRASH_SIGNS = re.compile(r"Received signal|Segmentation fault|core dumped|Aborted|"
                         r"terminate called|Fatal error|ERROR: AddressSanitizer|"
                         r"runtime error:", re.IGNORECASE)
# Memory an about window may keep after it closed (it stays hidden until exit), KiB. A closed
# one keeps its widgets and frame (bench/about_windows.py: about 40 KiB anonymous, under 100 KiB
# of PSS each from the 10th to the 100th window); the picture is shared and the native window
# with its backing store given back. Memory does not wait on a busy machine, so the margin is
# for another desktop's or Qt's costs; a window keeping its own picture and backing store
# again (near 500 KiB) shows as growth in a longer run.
ABOUT_ALLOWANCE_KB = 256
# Growth beyond the hidden about windows that counts as unbounded: the larger of these.
GROWTH_LIMIT_KB = 32 * 1024
GROWTH_LIMIT_FRACTION = 0.25


class SoakTest(DesktopTestCase):
    live = True            # the TV page reloads itself when the portal publishes a new one
    start_program = False

    def setUp(self):
        super().setUp()
        self.copy = ProgramCopy(os.path.join(self.session.dir, self._testMethodName))
        try:
            self.corpus = [(n, d) for n, d, e in reliability.bad_corpus(
                os.path.join(self.session.dir, "badskins")) if e == "Damaged"]
        except unittest.SkipTest:
            # Without the corpus tool: the shipped skin cut short at a few places.
            good = self.copy.originals[reliability.GOOD_SKIN]
            self.corpus = [(f"cut-{n}", good[:n]) for n in (0, 3, 100, len(good) // 2)]
        self.rng = random.Random(int(os.environ.get("MAIDUO_SOAK_SEED", "20071215")))
        self.seconds = float(os.environ.get("MAIDUO_SOAK_SECONDS", "300"))
        self.counts = {}
        self.shown = True
        self.on_top = False
        self.skins_work = None  # found out by the first unopenable skin file
        self.about_works = None
        self.about_windows = 0
        self.samples = []
        self.timing = {}

    # -- the steps ------------------------------------------------------------------------

    def hide(self):
        program = self.program
        way = self.rng.choice(["menu", "alt+F4", "close request"])
        if way == "menu":
            program.choose("最小化")
        elif way == "alt+F4":
            self.desktop.activate(program.main_window())
            self.desktop.key("alt+F4")
        else:
            self.desktop.request_close(program.main_window())
        program.wait_main_window(shown=False, timeout=20)
        self.shown = False
        self.count(f"hide ({way})")

    def show(self):
        self.program.click_icon(button=1)
        self.program.wait_main_window(shown=True, timeout=20)
        self.shown = True
        self.count("show")

    def step_hide_show(self):
        # A few round trips at a time, as a tray program is hidden and called back all day;
        # half of the time it stays hidden for the steps that follow.
        for _ in range(self.rng.randint(1, 5)):
            if self.shown:
                self.hide()
                self.check("a hide")
            self.show()
            self.check("a show")
        if self.rng.random() < 0.5:
            self.hide()

    def step_keep_on_top(self):
        self.program.choose("窗体前端显示")
        self.on_top = not self.on_top
        wid = self.program.main_window()
        self.desktop.wait(lambda: (ABOVE in self.desktop.wm_state(wid)) == self.on_top or
                          not self.shown, timeout=20,
                          message=f"keep on top did not turn {'on' if self.on_top else 'off'}")
        self.count("keep on top")

    def step_skin(self):
        skin = self.rng.choice(SKIN_MENU)
        kind = self.rng.choice(["good", "good", "missing", "folder", "socket", "damaged"])
        data = None
        if kind == "damaged":
            name, data = self.rng.choice(self.corpus)
            self.copy.place(skin, "bytes", data)
        else:
            self.copy.place(skin, kind)
        self.program.choose("更换皮肤", skin)
        expected = {"socket": "error", "damaged": "message"}.get(kind)
        if self.skins_work is False:
            expected = None
        box = reliability.wait_box(self.program, timeout=10.0 if expected else 0.6)
        if expected and box is None and self.skins_work is None:
            # The program reads no skin files yet: the commands only move their marks.
            self.skins_work = False
            print("note: the skin commands load no files in this build")
        elif box is not None:
            if expected is None:
                self.fail(f"a box came up for a {kind} skin file")
            self.skins_work = True
            seen = reliability.box_kind(self.session, box)
            if seen != expected:
                self.shot(f"wrong box for {kind}")
                self.fail(f"a {kind} skin file gave the {seen} box, not the {expected} box")
            reliability.dismiss(self.session, self.program, box)
        self.count(f"skin {kind}")

    def step_about(self):
        self.program.choose("关于我们")
        box = reliability.wait_box(self.program, ABOUT_TITLE,
                                   timeout=0.6 if self.about_works is False else 10.0)
        if box is None:
            if self.about_works:
                self.fail("the about window did not open")
            self.about_works = False
            self.count("about (none in this build)")
            return
        self.about_works = True
        self.about_windows += 1
        reliability.dismiss(self.session, self.program, box)
        self.count("about")

    def step_reload(self):
        before = self.portal.count(self.hosts.main, "/tv")
        self.portal.publish()
        self.portal.wait_for(self.hosts.main, "/tv", timeout=20, count=before + 1)
        if self.shown:
            self.desktop.wait(lambda: not self.program.page_mismatches(), timeout=20,
                              interval=0.3, message="the reloaded page did not show")
        self.count("page reloaded")

    def step_menu(self):
        self.program.open_menu()
        if self.rng.random() < 0.5:
            self.desktop.key("Down", "Down", "Right")
            procs.wait_until(lambda: len(self.program.menus()) >= 2, 10,
                             message="the skin submenu did not open")
            self.desktop.key("Escape")
        self.desktop.key("Escape")
        self.program.wait_menu_closed(timeout=10)
        self.count("menu dismissed")

    STEPS = [(step_hide_show, 6), (step_keep_on_top, 2), (step_skin, 5), (step_about, 2),
             (step_reload, 1), (step_menu, 2)]

    # -- checks ---------------------------------------------------------------------------

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    def check(self, step):
        program = self.program
        self.assertTrue(program.alive(), f"the program ended after {step}:\n" + program.log()[-3000:])
        self.assertIsNotNone(program.tray_icon(), f"the icon left the tray after {step}")
        self.assertEqual(program.main_shown(), self.shown, f"main window shown state after {step}")
        self.assertEqual(program.in_taskbar(), self.shown, f"taskbar entry after {step}")
        boxes = program.dialogs()
        if boxes:
            self.shot("unexpected box")
            self.fail(f"a box is up after {step}: {[self.session.x.title(b) for b in boxes]}")
        self.assertFalse(program.menus(), f"a menu stayed open after {step}")

    def sample(self, steps):
        self.samples.append({"step": steps, "seconds": round(time.monotonic() - self.started, 1),
                             "pss_kb": reliability.pss_kb(self.program.pid),
                             "group_pss_kb": reliability.group_pss_kb(self.program.pid),
                             "about_windows": self.about_windows})

    # -- the run --------------------------------------------------------------------------

    def test_soak(self):
        self.program = self.start_program_run(program_dir=self.copy.dir)
        program = self.program
        steps, weights = zip(*self.STEPS)
        self.started = time.monotonic()
        done = 0
        self.sample(0)
        while time.monotonic() - self.started < self.seconds:
            step = self.rng.choices(steps, weights)[0]
            begun = time.monotonic()
            step(self)
            self.timing[step.__name__] = self.timing.get(step.__name__, 0.0) + time.monotonic() - begun
            done += 1
            self.check(f"step {done} ({step.__name__})")
            if done % 10 == 0:
                self.sample(done)
        self.sample(done)
        self.shot("before exit")

        program.choose("退出")
        status = program.wait_exit(timeout=60)
        self.assertEqual(status, 0, "exit status\n" + program.log()[-3000:])
        self.desktop.wait(lambda: not self.desktop.docked_icons(program.pid),
                          message="the icon stayed in the tray after exit")
        self.assertIsNone(CRASH_SIGNS.search(program.log()), program.log()[-3000:])
        program.wait_helpers_gone()

        report = self.report(done)
        self.check_memory(report)

    def report(self, done):
        elapsed = time.monotonic() - self.started
        report = {"seconds": round(elapsed, 1), "steps": done, "counts": self.counts,
                  "step_seconds": {k: round(v, 1) for k, v in self.timing.items()},
                  "about_windows": self.about_windows, "skin_files_read": self.skins_work,
                  "samples": self.samples}
        with open(os.path.join(reliability.report_dir(), "soak.json"), "w") as f:
            json.dump(report, f, indent=1, ensure_ascii=False)
        first, last = self.samples[0], self.samples[-1]
        print(f"soak: {done} steps in {elapsed:.0f} s; " +
              ", ".join(f"{k} {v}" for k, v in sorted(self.counts.items())))
        print("time per kind of step (s): " + ", ".join(
            f"{k[5:]} {v:.1f}" for k, v in sorted(self.timing.items())))
        print(f"memory (PSS, MiB): program {first['pss_kb'] / 1024:.1f} -> {last['pss_kb'] / 1024:.1f}, "
              f"with the browser engine's processes {first['group_pss_kb'] / 1024:.1f} -> "
              f"{last['group_pss_kb'] / 1024:.1f}; {self.about_windows} about windows kept")
        return report

    def check_memory(self, report):
        samples = report["samples"]
        if len(samples) < 6:
            return  # too short a run to tell growth from warming up
        # The first third warms up (caches, the skins seen once, the engine's helpers).
        settled = samples[len(samples) // 3:]
        base = statistics.median(s["pss_kb"] for s in settled[:3])
        end = statistics.median(s["pss_kb"] for s in settled[-3:])
        abouts = settled[-1]["about_windows"] - settled[0]["about_windows"]
        growth = end - base - abouts * ABOUT_ALLOWANCE_KB
        limit = max(GROWTH_LIMIT_KB, GROWTH_LIMIT_FRACTION * base)
        print(f"memory after warming up: {base / 1024:.1f} -> {end / 1024:.1f} MiB, "
              f"{abouts} about windows; growth beyond them {growth / 1024:.1f} MiB "
              f"(limit {limit / 1024:.0f} MiB)")
        self.assertLess(growth, limit, "the program's memory keeps growing")


if __name__ == "__main__":
    unittest.main()
