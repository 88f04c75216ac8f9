"""Whole-program figures of the real program against a baseline browser window, headless in
the desktop harness's private X session. Run through bench/run.sh; prints a Markdown table.

    python3 bench/whole_program.py BUILD_DIR [RUNS]
"""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

from harness import procs  # noqa: E402
from harness.portal import Hosts, Portal  # noqa: E402
from harness.program import SKIN_MENU, Program  # noqa: E402
from harness.session import Session  # noqa: E402


def pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def group_pss_mib(pgid):
    return sum(pss_kb(p) for p in procs._group_members(pgid)) / 1024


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


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    program_dir = os.path.join(build, "program")
    bench_dir = os.path.join(build, "bench")
    hosts = Hosts.from_cmake_cache(build)
    rows = []
    with Session() as session, Portal(hosts) as portal:
        figures = {}
        for label, kind, folder in (("program", Program, program_dir),
                                    ("baseline", Baseline, bench_dir)):
            mapped, loaded, pss = [], [], []
            for run in range(runs):
                program, m, l = timed_start(kind, session, folder, portal, f"{label}-{run}")
                mapped.append(m)
                loaded.append(l)
                time.sleep(2)  # the engine settles after the first paint
                pss.append(group_pss_mib(program.pid))
                program.stop()
            figures[label] = (mapped, loaded, pss)
            rows.append((f"start → window mapped, median of {runs} ({label})", f"{median(mapped):.2f} s"))
            rows.append((f"start → start page shown, median of {runs} ({label})", f"{median(loaded):.2f} s"))
            rows.append((f"PSS with the engine's processes after load ({label})", f"{median(pss):.0f} MiB"))

        # The program alone: menus, skins, about windows, idling hidden.
        program, _, _ = timed_start(Program, session, program_dir, portal, "program-work")
        opened = []
        for _ in range(10):
            t = time.monotonic()
            program.click_icon(button=3)
            procs.wait_until(program.menu, 30, interval=0.01)
            opened.append(time.monotonic() - t)
            session.desktop.key("Escape")
            program.wait_menu_closed()
        rows.append(("tray right click → menu mapped, median of 10", f"{median(opened) * 1000:.0f} ms"))

        switches = []
        for i in range(10):
            band = program.main_info().geometry
            band = (band[0], band[1], band[2], 24)
            before = session.desktop.grab(band)
            program.choose("更换皮肤", SKIN_MENU[i % len(SKIN_MENU)])
            t = time.monotonic()
            try:
                procs.wait_until(lambda: session.desktop.grab(band).difference(before), 5,
                                 interval=0.02)
                switches.append(time.monotonic() - t)
            except TimeoutError:
                pass
        if switches:
            rows.append((f"skin command → title bar redrawn, median of {len(switches)} "
                         "(includes the engine's 250 ms delay)", f"{median(switches) * 1000:.0f} ms"))
        else:
            rows.append(("skin command → title bar redrawn", "no change seen"))
        for _ in range(10):
            program.choose("关于我们")
            try:
                box = procs.wait_until(lambda: program.dialogs("关于我们"), 10)[0]
            except TimeoutError:
                break
            session.desktop.activate(box)
            session.desktop.key("Return")
            procs.wait_until(lambda: not program.dialogs("关于我们"), 10)
        time.sleep(2)
        rows.append(("PSS with the engine's processes after 10 skin changes and 10 about windows",
                     f"{group_pss_mib(program.pid):.0f} MiB"))

        program.choose("最小化")
        program.wait_main_window(shown=False)
        time.sleep(3)
        cpu0, cs0 = cpu_seconds(program.pid), context_switches(program.pid)
        time.sleep(30)
        cpu1, cs1 = cpu_seconds(program.pid), context_switches(program.pid)
        rows.append(("idle 30 s hidden: GUI thread context switches", f"{cs1 - cs0}"))
        rows.append(("idle 30 s hidden: CPU time of the process", f"{(cpu1 - cpu0) * 1000:.0f} ms"))
        program.stop()

    print("| figure | value |")
    print("|---|---|")
    for name, value in rows:
        print(f"| {name} | {value} |")


if __name__ == "__main__":
    main()
