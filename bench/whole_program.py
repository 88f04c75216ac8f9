"""Whole-program figures of the real program against a baseline browser window and against
`chromium --app` on the same page, headless in the desktop harness's private X session. Run
through bench/run.sh; prints a Markdown table.

    python3 bench/whole_program.py BUILD_DIR [RUNS]
"""

import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

from harness import memory, procs  # noqa: E402
from harness.portal import CHANNEL_LAYOUT, Hosts, Portal  # noqa: E402
from harness.program import SKIN_MENU, Program  # noqa: E402
from harness.session import Session  # noqa: E402
from xevents import Line  # noqa: E402


def group_mib(pgid, field="Pss"):
    return memory.group_pss_kb(pgid, field) / 1024


def _stat(pid):
    """(ppid, pgrp, utime + stime in seconds) of a process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return int(fields[1]), int(fields[2]), \
        (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of one process (all its threads)."""
    return _stat(pid)[2]


def group_cpu_seconds(pid):
    """CPU time of a program with every helper it started: its process group and every
    descendant (a browser's zygote may start processes of its own group)."""
    stats = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            stat = _stat(int(name))
            if stat is not None:
                stats[int(name)] = stat
    children = {}
    for child, (ppid, _, _) in stats.items():
        children.setdefault(ppid, []).append(child)
    members = {p for p, (_, pgrp, _) in stats.items() if pgrp == pid}
    todo = [pid]
    while todo:
        p = todo.pop()
        members.add(p)
        todo.extend(c for c in children.get(p, []) if c not in members)
    return sum(stats[p][2] for p in members if p in stats)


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

    executable = "maiduo-bench-baseline"
    title = "baseline"  # the window's title, by which it is found

    def start(self):
        executable = os.path.join(self.program_dir, self.executable)
        self.child = self.session.spawn(self.name, [executable, self.portal.hosts.start_page],
                                        env=self.environment(), cwd=self.program_dir)
        return self

    def main_window(self):
        for wid, title in self._toplevels():
            if title == self.title:
                info = self.x.info(wid)
                if info is not None and not info.override_redirect:
                    return wid
        return None


class Chromium(Program):
    """`chromium --app=URL` as a user would run it instead, with a fresh profile, the same
    proxy and the main window's client size."""

    def start(self):
        self.profile = tempfile.mkdtemp(prefix="maiduo-bench-chromium-")
        # A user who watches a Chinese portal has turned the translation offer off: its
        # bubble would sit over the page.
        os.makedirs(os.path.join(self.profile, "Default"))
        with open(os.path.join(self.profile, "Default", "Preferences"), "w") as f:
            f.write('{"translate": {"enabled": false}}')
        argv = ["chromium", f"--app={self.portal.hosts.start_page}",
                f"--user-data-dir={self.profile}", "--window-size=760,543",
                "--password-store=basic", *self.portal.chromium_flags().split(),
                "--lang=zh-CN"]  # the program's language
        if os.geteuid() == 0:
            # chromium refuses to run as root with its sandbox; --test-type keeps the
            # warning bar about that switch off the page
            argv += ["--no-sandbox", "--test-type"]
        self.child = self.session.spawn(self.name, argv, env=self.session.env(),
                                        cwd=self.profile)
        return self

    def stop(self):
        try:
            return super().stop()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def main_window(self):
        for wid, _title in self._toplevels():
            info = self.x.info(wid)
            if info is not None and not info.override_redirect and info.width > 300:
                return wid
        return None


def drawn(line, geometry):
    """Whether the top rows of a window show a picture: its title bar (a skinned or a managed
    window's) or the page's header, not one flat colour."""
    x, y, w, _h = geometry
    picture = line.picture((x, y, w, 20))
    return picture is not None and len({picture[i:i + 4] for i in range(0, len(picture), 4)}) > 3


def timed_start(kind, session, folder, portal, name, line=None):
    """Starts a program; (program, mapped, loaded, drawn): seconds from the start until its
    window is viewable, until the start page shows, and (with line) until the window's top
    rows are drawn."""
    started = time.monotonic()
    program = kind(session, folder, portal, name=name).start()
    procs.wait_until(program.main_shown, 120, interval=0.005)
    mapped = time.monotonic() - started
    painted = None
    if line is not None:
        procs.wait_until(lambda: drawn(line, program.main_info().geometry), 120, interval=0.005)
        painted = time.monotonic() - started
    procs.wait_until(lambda: not program.page_mismatches(), 120, interval=0.05)
    loaded = time.monotonic() - started
    return program, mapped, loaded, painted


def median(values):
    return statistics.median(values) if values else float("nan")


# The skin engine takes a loaded skin this long after the skin command (TSkinEngine's apply
# delay); the skin switch figure is the time beyond it.
APPLY_DELAY_S = 0.250
ABOUT = "关于我们"


class Table:
    def __init__(self):
        self.rows = []

    def add(self, name, program, baseline=None, unit="", digits=0, chromium=None):
        def show(value):
            return "–" if value is None else f"{value:.{digits}f} {unit}".strip()

        def ratio(other):
            return f"{program / other:.2f}" if program is not None and other else "–"
        self.rows.append((name, show(program), show(baseline), ratio(baseline), show(chromium),
                          ratio(chromium)))

    def print(self):
        print("| figure | program | baseline | ratio | chromium --app | ratio |")
        print("|---|---|---|---|---|---|")
        for row in self.rows:
            print("| " + " | ".join(row) + " |")


def start_ups(session, portal, program_dir, bench_dir, runs, line):
    """Start-ups of the program and of the baseline, taken in turns so that the machine's load
    weighs on both alike: {label: (mapped, loaded, pss, pss_anon, idle, drawn)}."""
    figures = {label: ([], [], [], [], [], []) for label, _, _ in kinds(program_dir, bench_dir)}
    for run in range(runs):
        for label, kind, folder in kinds(program_dir, bench_dir):
            program, m, l, d = timed_start(kind, session, folder, portal, f"{label}-{run}", line)
            time.sleep(3)  # the engine settles after the first paint
            mapped, loaded, pss, anon, idle, painted = figures[label]
            mapped.append(m)
            loaded.append(l)
            painted.append(d)
            pss.append(group_mib(program.pid))
            anon.append(group_mib(program.pid, "Pss_Anon"))
            if run < 3:
                before = group_cpu_seconds(program.pid)
                time.sleep(30)
                idle.append(group_cpu_seconds(program.pid) - before)
            program.stop()
    return figures


def kinds(program_dir, bench_dir):
    found = [("program", Program, program_dir), ("baseline", Baseline, bench_dir)]
    if shutil.which("chromium"):
        found.append(("chromium", Chromium, bench_dir))
    return found


def quality(portal, after):
    """(total, dropped) frames of the newest report the page sent after event number
    `after`, waiting for one."""
    reports = procs.wait_until(lambda: portal.events("quality")[after:], 30)
    return int(reports[-1]["total"]), int(reports[-1]["dropped"])


def playing_figures(program, portal, seconds=30):
    """CPU time of the whole program and the frames shown and dropped over `seconds` of
    playback, after the player has played for a while."""
    time.sleep(5)
    mark = len(portal.events("quality"))
    frames0 = quality(portal, mark)
    cpu0 = group_cpu_seconds(program.pid)
    time.sleep(seconds)
    cpu1 = group_cpu_seconds(program.pid)
    frames1 = quality(portal, len(portal.events("quality")))
    return cpu1 - cpu0, frames1[0] - frames0[0], frames1[1] - frames0[1]


def full_screen(program, portal, session):
    """Clicks the page's full-screen button; True once the page says it is full screen."""
    before = len(portal.events("fullscreen"))
    origin = program.page_origin()
    x, y, w, h = CHANNEL_LAYOUT["fullscreen"]
    session.desktop.click(origin[0] + x + w // 2, origin[1] + y + h // 2)
    try:
        procs.wait_until(lambda: [e for e in portal.events("fullscreen")[before:]
                                  if e["on"] == "1"], 15)
        return True
    except TimeoutError:
        return False


def video_runs(session, portal, program_dir, bench_dir, runs):
    """30 s of 720p30 H.264 playing in the window, then full screen, each kind in turns:
    {label: {"window"|"full": [(cpu, shown, dropped)]}}."""
    figures = {label: {"window": [], "full": []} for label, _, _ in kinds(program_dir, bench_dir)}
    for run in range(runs):
        for label, kind, folder in kinds(program_dir, bench_dir):
            mark = len(portal.events("playing"))
            program, _, _, _ = timed_start(kind, session, folder, portal, f"{label}-video-{run}")
            procs.wait_until(lambda: portal.events("playing")[mark:], 60)
            figures[label]["window"].append(playing_figures(program, portal))
            if full_screen(program, portal, session):
                figures[label]["full"].append(playing_figures(program, portal))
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
        figures = start_ups(session, portal, program_dir, bench_dir, runs, line)
        ours, base = figures["program"], figures["baseline"]
        peer = figures.get("chromium", ([], [], [], [], [], []))

        def add(name, index, unit, digits=0, scale=1):
            values = [median(f[index]) * scale if f[index] else None
                      for f in (ours, base, peer)]
            table.add(name, values[0], values[1], unit, digits, values[2])
        add(f"start → window mapped, median of {runs}", 0, "s", 2)
        add(f"start → window drawn (its top rows), median of {runs}", 5, "s", 2)
        table.add("start → window drawn, against the baseline's window mapped",
                  median(ours[5]), median(base[0]), "s", 2)
        add(f"start → start page shown, median of {runs}", 1, "s", 2)
        add("PSS with the engine's processes after load, median", 2, "MiB")
        add("of which anonymous (not shared with other programs)", 3, "MiB")
        add("idle 30 s shown, static page: CPU of the process group, median of 3", 4, "ms",
            scale=1000)

        # The program alone: menus, skins, about windows, idling hidden.
        program, _, _, _ = timed_start(Program, session, program_dir, portal, "program-work")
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

        # Watching TV: a 720p30 H.264 channel made now, played through MSE.
        portal.start_channel(size=(1280, 720), rate=30, report_quality=True)
        video_count = 3
        video = video_runs(session, portal, program_dir, bench_dir, video_count)
        for where, what in (("window", "in the window"), ("full", "full screen")):
            def figure(label, index, where=where):
                values = [v[index] for v in video.get(label, {}).get(where, [])]
                return median(values) if values else None
            table.add(f"CPU of the process group, 30 s of 720p30 H.264 {what}, median of "
                      f"{video_count}", figure("program", 0), figure("baseline", 0), "s", 1,
                      figure("chromium", 0))
            table.add(f"frames shown in those 30 s {what}",
                      figure("program", 1), figure("baseline", 1), "", 0, figure("chromium", 1))
            table.add(f"dropped frames in those 30 s {what}",
                      figure("program", 2), figure("baseline", 2), "", 0, figure("chromium", 2))

    table.print()
    print()
    print(f"Load average (1 min) at the start {load_before:.2f}, at the end "
          f"{os.getloadavg()[0]:.2f}; {os.cpu_count()} cores.")


if __name__ == "__main__":
    main()
