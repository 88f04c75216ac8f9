"""What a screen reader costs the program and what it hears, in the desktop harness's private X
session. Figures only; tests/desktop/test_screen_reader.py holds the program to what it must
expose.

1. Cost: the program started with no accessibility bus, with the bus but no assistive
   technology at work (as most desktops run it), and with one at work (the bus's IsEnabled
   and ScreenReaderEnabled on, as with orca): start → window mapped, start → start page shown,
   PSS of the process group after load, and how many objects a screen reader finds.
2. What orca (Debian's, speech off, its speech taken from its debug log) says at each key, for
   the program and for `chromium --app` on the same page: the heading key of its browse mode
   twice, then Tab through the links, the three fields and the button; and, for the program,
   what it says as the about window opens.

    python3 bench/screenreader.py BUILD_DIR [RUNS]
"""

import contextlib
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

from harness import atspi, memory, procs  # noqa: E402
from harness.portal import Hosts, Portal  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.session import Session  # noqa: E402
from test_screen_reader import PAGE  # noqa: E402
from whole_program import Chromium  # noqa: E402

CONDITIONS = [("no accessibility bus", None), ("bus, no assistive technology", False),
              ("an assistive technology at work", True)]
KEYS = ["h", "h"] + ["Tab"] * 6
ABOUT = "关于我们"
# orca's debug log is written in blocks; line by line, what it says shows as it says it
ORCA_CUSTOMIZATIONS = """
try:
    from orca import debug
    debug.debugFile.reconfigure(line_buffering=True)
except Exception:
    pass
"""


def count(node):
    return 1 + sum(count(c) for c in node.get("children", []))


def cost(build, hosts, runs):
    """{condition: (mapped, loaded, pss, pss_anon, objects)}: one session per condition, the
    start-ups taken in turns so that the machine's load weighs on all alike."""
    figures = {label: ([], [], [], [], []) for label, _ in CONDITIONS}
    with contextlib.ExitStack() as stack:
        places = []
        for label, enabled in CONDITIONS:
            session = stack.enter_context(Session())
            portal = stack.enter_context(Portal(hosts))
            bus = None
            if enabled is not None:
                bus = atspi.AccessibilityBus(session).start(enabled=enabled)
            places.append((label, session, portal, bus))
        for run in range(runs):
            for label, session, portal, bus in places:
                mapped, loaded, pss, anon, objects = figures[label]
                started = time.monotonic()
                program = Program(session, os.path.join(build, "program"), portal,
                                  env=bus.env() if bus else {}, name=f"program-{run}").start()
                procs.wait_until(program.main_shown, 120, interval=0.005)
                mapped.append(time.monotonic() - started)
                procs.wait_until(lambda: not program.page_mismatches(), 120, interval=0.05)
                loaded.append(time.monotonic() - started)
                time.sleep(3)  # the engine settles after the first paint
                pss.append(memory.group_pss_kb(program.pid) / 1024)
                anon.append(memory.group_pss_kb(program.pid, "Pss_Anon") / 1024)
                if bus is not None:
                    tree = bus.tree(program.pid)
                    objects.append(count(tree) if tree else 0)
                program.stop()
    return figures


def print_cost(figures, runs):
    def med(values, digits, unit=""):
        return f"{statistics.median(values):.{digits}f} {unit}".strip() if values else "–"

    labels = [label for label, _ in CONDITIONS]
    print("| figure | " + " | ".join(labels) + " |")
    print("|---|" + "---|" * len(labels))
    rows = [(f"start → window mapped, median of {runs}", 0, 2, "s"),
            (f"start → start page shown, median of {runs}", 1, 2, "s"),
            ("PSS with the engine's processes after load, median", 2, 0, "MiB"),
            ("of which anonymous", 3, 0, "MiB"),
            ("objects a screen reader finds in the program", 4, 0, "")]
    for name, index, digits, unit in rows:
        print(f"| {name} | " + " | ".join(med(figures[l][index], digits, unit) for l in labels)
              + " |")


class Orca:
    """orca in the session, speech off, what it would say read from its debug log."""

    def __init__(self, session):
        self.session = session
        self.dir = tempfile.mkdtemp(prefix="maiduo-bench-orca-")
        with open(os.path.join(self.dir, "orca-customizations.py"), "w") as f:
            f.write(ORCA_CUSTOMIZATIONS)
        self.log = os.path.join(self.dir, "debug.log")
        self.child = session.spawn("orca", ["orca", "--replace", "-u", self.dir, "-d", "speech",
                                            "-d", "braille", "--debug-file", self.log])
        procs.wait_until(lambda: self.said(0), 60, message="orca did not start")

    def size(self):
        return os.path.getsize(self.log) if os.path.exists(self.log) else 0

    def said(self, since):
        """What orca said after that point of its log."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            f.seek(since)
            text = f.read()
        return [m.group(1) for m in re.finditer(r"SPEECH OUTPUT: '(.*?)'", text, re.S)]

    def quiet(self, seconds=1.5, limit=15.0):
        """Waits until orca has written nothing for a while (it has said what it will)."""
        deadline = time.monotonic() + limit
        last, since = self.size(), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.size()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= seconds:
                return

    def stop(self):
        self.child.stop(grace=5.0)
        shutil.rmtree(self.dir, ignore_errors=True)


def hear(kind, build, hosts):
    """[(key, what orca said)] for one program on the page."""
    with Session() as session, Portal(hosts) as portal:
        portal.serve(hosts.main, "/tv", PAGE)
        bus = atspi.AccessibilityBus(session).start(enabled=True)
        folder = os.path.join(build, "program")
        program = kind(session, folder, portal, env=bus.env(), name=kind.__name__.lower()).start()
        procs.wait_until(program.main_window, 120)
        procs.wait_until(program.main_shown, 120)
        time.sleep(3)  # the page has loaded
        orca = Orca(session)
        try:
            session.desktop.activate(program.main_window())
            orca.quiet()
            heard = []
            for key in KEYS:
                mark = orca.size()
                session.desktop.key(key)
                orca.quiet()
                spoken = [s for s in orca.said(mark) if s.strip().lower() not in (key.lower(), "")]
                heard.append((key, " / ".join(s.strip() for s in spoken) or "(nothing)"))
            if kind is Program:
                # the about window, opened from the tray menu by the keyboard
                mark = orca.size()
                program.choose(ABOUT)
                procs.wait_until(lambda: program.dialogs(ABOUT), 30)
                orca.quiet()
                heard.append(("about window opens", " / ".join(s.strip() for s in orca.said(mark)
                                                                if s.strip())))
            return heard
        finally:
            orca.stop()
            program.stop()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    hosts = Hosts.from_cmake_cache(build)
    if not atspi.available():
        print("no accessibility bus or pyatspi here (sh scripts/setup-deps.sh installs them)")
        return
    print_cost(cost(build, hosts, runs), runs)
    print()
    if not shutil.which("orca"):
        print("orca is not installed: nothing heard")
        return
    subjects = [("program", Program)] + ([("chromium --app", Chromium)]
                                         if shutil.which("chromium") else [])
    heard = {label: hear(kind, build, hosts) for label, kind in subjects}
    print("| key | " + " | ".join(f"orca hears, {label}" for label, _ in subjects) + " |")
    print("|---|" + "---|" * len(subjects))
    steps = [key for key, _ in heard["program"]]
    for i, step in enumerate(steps):
        cells = [heard[label][i][1] if i < len(heard[label]) else "–" for label, _ in subjects]
        print(f"| {step} | " + " | ".join(c.replace("|", "\\|").replace("\n", " ") for c in cells)
              + " |")


if __name__ == "__main__":
    main()
