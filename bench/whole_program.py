"""Whole-program figures of the real program against a baseline browser window, headless in
the desktop harness's private X session. Run through bench/run.sh; prints a Markdown table.

    python3 bench/whole_program.py BUILD_DIR [RUNS]
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

from harness import memory, procs  # noqa: E402
from harness.portal import Hosts, Portal  # noqa: E402
from harness.program import SKIN_MENU, Program  # noqa: E402
from harness.session import Session  # noqa: E402
from xevents import Line  # noqa: E402


def group_mib(pgid, field="Pss"):
    return memory.group_pss_kb(pgid, field) / 1024


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def context_switches(pid):
    """Voluntary + involuntary context switches of the GUI thread (the main thread)."""
    total = 0
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


class Baseline(Program):
    """The baseline browser window, seen through the same questions as the program."""

    def start(self):
        executable = os.path.join(self.program_dir, "maiduo-bench-baseline")
        self.child = self.session.spawn(self.name, [executable, self.portal.hosts.start_page],
                                        env=self.environment(), cwd=self.program_dir)
        return self

    def main_window(self):
        for wid, title in self._toplevels():
            if title == "baseline":
                info = self.x.info(wid)
                if info is not None and not info.override_redirect:
                    return wid
        return None


def timed_start(kind, session, folder, portal, name):
    started = time.monotonic()
    program = kind(session, folder, portal, name=name).start()
    procs.wait_until(program.main_shown, 120, interval=0.02)
    mapped = time.monotonic() - started
    procs.wait_until(lambda: not program.page_mismatches(), 120, interval=0.05)
    loaded = time.monotonic() - started
    return program, mapped, loaded


def median(values):
    return statistics.median(values) if values else float("nan")


# The skin engine takes a loaded skin this long after the skin command (TSkinEngine's apply
# delay); the skin switch figure is the time beyond it.
APPLY_DELAY_S = 0.250
ABOUT = "关于我们"


class Table:
    def __init__(self):
        self.rows = []

    def add(self, name, program, baseline=None, unit="", digits=0):
        def show(value):
            return "–" if value is None else f"{value:.{digits}f} {unit}".strip()
        ratio = "–"
        if program is not None and baseline:
            ratio = f"{program / baseline:.2f}"
        self.rows.append((name, show(program), show(baseline), ratio))

    def print(self):
        print("| figure | program | baseline | ratio |")
        print("|---|---|---|---|")
        for row in self.rows:
            print("| " + " | ".join(row) + " |")


def start_ups(session, portal, program_dir, bench_dir, runs):
    """Start-ups of the program and of the baseline, taken in turns so that the machine's load
    weighs on both alike: {label: (mapped, loaded, pss, pss_anon)}."""
    figures = {"program": ([], [], [], []), "baseline": ([], [], [], [])}
    for run in range(runs):
        for label, kind, folder in (("program", Program, program_dir),
                                    ("baseline", Baseline, bench_dir)):
            program, m, l = timed_start(kind, session, folder, portal, f"{label}-{run}")
            time.sleep(3)  # the engine settles after the first paint
            mapped, loaded, pss, anon = figures[label]
            mapped.append(m)
            loaded.append(l)
            pss.append(group_mib(program.pid))
            anon.append(group_mib(program.pid, "Pss_Anon"))
            program.stop()
    return figures


def tray_menu_times(program, line, session, count=10):
    """From the right button's release over the docked icon (reaching the X server) until the
    menu shows on the screen (its first pixels drawn), in seconds."""
    menu = program.open_menu()
    rect = menu.geometry
    session.desktop.key("Escape")
    program.wait_menu_closed()
    icon = program.wait_tray_icon()
    session.desktop.move(icon.x + icon.width // 2, icon.y + icon.height // 2)
    times = []
    for _ in range(count):
        time.sleep(0.3)
        before = [line.picture(rect)]
        released = line.click(3)
        (first, _last), = line.wait_change([rect], before, 10, settle=0.1)
        if first is not None:
            times.append(first - released)
        session.desktop.key("Escape")
        program.wait_menu_closed()
    return times


def title_band(info):
    x, y, width, _ = info.geometry
    return (x, y, width, 24)


def skin_switch_times(program, line, session, count=10):
    """With the main window and one about window open: from the Return that picks a skin
    item (reaching the X server) until the title bars of both windows show the new skin and
    hold still, less the engine's apply delay; in seconds."""
    program.choose(ABOUT)
    about = procs.wait_until(lambda: program.dialogs(ABOUT), 10)[0]
    time.sleep(1)
    times = []
    for i in range(count):
        skin = SKIN_MENU[i % len(SKIN_MENU)]
        rects = [title_band(program.main_info()), title_band(session.x.info(about))]
        program.open_menu()
        session.desktop.key("Down", "Down", "Right")
        submenu = procs.wait_until(lambda: program._menu_at_depth(1), 30)
        program.wait_painted(submenu)
        index = SKIN_MENU.index(skin)
        if index:
            session.desktop.key(*(["Down"] * index))
        time.sleep(0.3)
        before = [line.picture(rect) for rect in rects]
        chosen = line.key("Return")
        changes = line.wait_change(rects, before, 10)
        if all(last is not None for _first, last in changes):
            times.append(max(last for _first, last in changes) - chosen - APPLY_DELAY_S)
        program.wait_menu_closed()
        time.sleep(0.5)
    session.desktop.activate(about)
    session.desktop.key("Return")
    procs.wait_until(lambda: not program.dialogs(ABOUT), 10)
    return times


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    program_dir = os.path.join(build, "program")
    bench_dir = os.path.join(build, "bench")
    hosts = Hosts.from_cmake_cache(build)
    table = Table()
    load_before = os.getloadavg()[0]
    with Session() as session, Portal(hosts) as portal, Line(session.display) as line:
        figures = start_ups(session, portal, program_dir, bench_dir, runs)
        ours, base = figures["program"], figures["baseline"]
        table.add(f"start → window mapped, median of {runs}", median(ours[0]), median(base[0]),
                  "s", 2)
        table.add(f"start → start page shown, median of {runs}", median(ours[1]),
                  median(base[1]), "s", 2)
        table.add("PSS with the engine's processes after load, median", median(ours[2]),
                  median(base[2]), "MiB")
        table.add("of which anonymous (not shared with other programs)", median(ours[3]),
                  median(base[3]), "MiB")

        # The program alone: menus, skins, about windows, idling hidden.
        program, _, _ = timed_start(Program, session, program_dir, portal, "program-work")
        time.sleep(2)
        opened = tray_menu_times(program, line, session)
        table.add(f"tray right click → menu on screen, median of {len(opened)}",
                  median(opened) * 1000 if opened else None, unit="ms")
        switches = skin_switch_times(program, line, session)
        table.add(f"skin command → main and about window repainted, less the "
                  f"{APPLY_DELAY_S * 1000:.0f} ms apply delay, median of {len(switches)}",
                  median(switches) * 1000 if switches else None, unit="ms")
        for _ in range(9):  # ten about windows with the one of the skin switches
            program.choose(ABOUT)
            try:
                box = procs.wait_until(lambda: program.dialogs(ABOUT), 10)[0]
            except TimeoutError:
                break
            session.desktop.activate(box)
            session.desktop.key("Return")
            procs.wait_until(lambda: not program.dialogs(ABOUT), 10)
        time.sleep(3)
        table.add("PSS after 10 skin changes and 10 about windows", group_mib(program.pid),
                  median(base[2]), "MiB")
        table.add("of which anonymous", group_mib(program.pid, "Pss_Anon"), median(base[3]),
                  "MiB")

        program.choose("最小化")
        program.wait_main_window(shown=False)
        time.sleep(3)
        cpu0, cs0 = cpu_seconds(program.pid), context_switches(program.pid)
        time.sleep(30)
        cpu1, cs1 = cpu_seconds(program.pid), context_switches(program.pid)
        table.add("idle 30 s hidden: GUI thread wake-ups (context switches)", cs1 - cs0)
        table.add("idle 30 s hidden: CPU time of the process", (cpu1 - cpu0) * 1000, unit="ms")
        program.stop()

    table.print()
    print()
    print(f"Load average (1 min) at the start {load_before:.2f}, at the end "
          f"{os.getloadavg()[0]:.2f}; {os.cpu_count()} cores.")


if __name__ == "__main__":
    main()
