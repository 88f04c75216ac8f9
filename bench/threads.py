"""Where video playback's CPU goes, per process and thread: the program, the frame-path
prototype (maiduo-bench-quickview, when built and its QML module is installed) and
`chromium --app` in turns on the 720p30 H.264 channel, in the window and full screen. Figures
only. Threads are named as the kernel has them (the engine's display compositor is
VizCompositorTh; the program's GUI thread carries the process's name, marked *).

    python3 bench/threads.py BUILD_DIR [SECONDS] [RUNS]
"""

import collections
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole_program as wp  # noqa: E402
from harness import procs  # noqa: E402  (whole_program put the harness on the path)
from harness.portal import Hosts, Portal  # noqa: E402
from harness.session import Session  # noqa: E402


class QuickView(wp.Baseline):
    """The prototype: the page in the engine's Qt Quick view in a Qt Quick window."""

    executable = "maiduo-bench-quickview"
    title = "quickview"


def quick_view_runs():
    """Whether the prototype's QML module is installed (the prototype needs it to show a page)."""
    return any(os.path.exists(os.path.join(d, "qt6", "qml", "QtWebEngine"))
               for d in ("/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"))


def thread_times(root):
    """{(process, thread): CPU seconds} of every process of the group `root`."""
    tick = os.sysconf("SC_CLK_TCK")
    times = collections.Counter()
    for name in os.listdir("/proc"):
        if not name.isdigit() or (wp._stat(int(name)) or (0, None))[1] != root:
            continue
        try:
            with open(f"/proc/{name}/cmdline") as f:
                argv = f.read().replace("\0", " ").split()  # some rewrite their title
            with open(f"/proc/{name}/comm") as f:
                process = f.read().strip()
            kind = [a.split("=", 1)[1] for a in argv if a.startswith("--type=")]
            process += f" ({kind[0]})" if kind else ""
            for tid in os.listdir(f"/proc/{name}/task"):
                with open(f"/proc/{name}/task/{tid}/stat") as f:
                    head, tail = f.read().rsplit(")", 1)
                thread = head.split("(", 1)[1] + ("*" if tid == name else "")
                fields = tail.split()
                times[(process, thread)] += (int(fields[11]) + int(fields[12])) / tick
        except OSError:
            continue  # a process or thread that ended meanwhile
    return times


def playing(program, portal, seconds):
    """Per-thread CPU and (shown, dropped) frames over `seconds` of playback."""
    time.sleep(5)
    frames0 = wp.quality(portal, len(portal.events("quality")))
    before = thread_times(program.pid)
    time.sleep(seconds)
    after = thread_times(program.pid)
    frames1 = wp.quality(portal, len(portal.events("quality")))
    return ({k: v - before.get(k, 0) for k, v in after.items()},
            frames1[0] - frames0[0], frames1[1] - frames0[1])


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    bench_dir = os.path.join(build, "bench")
    kinds = [("program", wp.Program, os.path.join(build, "program"))]
    if os.path.exists(os.path.join(bench_dir, "maiduo-bench-quickview")) and quick_view_runs():
        kinds.append(("quick view", QuickView, bench_dir))
    if shutil.which("chromium"):
        kinds.append(("chromium", wp.Chromium, bench_dir))
    results = {label: {"window": [], "full": []} for label, _, _ in kinds}
    load = os.getloadavg()[0]
    with Session() as session, Portal(Hosts.from_cmake_cache(build)) as portal:
        portal.start_channel(size=(1280, 720), rate=30, report_quality=True)
        for run in range(runs):
            for label, kind, folder in kinds:
                mark = len(portal.events("playing"))
                program, _, _, _ = wp.timed_start(kind, session, folder, portal,
                                                  f"{label.replace(' ', '-')}-threads-{run}")
                procs.wait_until(lambda: portal.events("playing")[mark:], 60)
                results[label]["window"].append(playing(program, portal, seconds))
                if wp.full_screen(program, portal, session):
                    results[label]["full"].append(playing(program, portal, seconds))
                program.stop()
    print(f"## CPU seconds per thread over {seconds} s of 720p30 H.264 ({runs} run(s) each, "
          f"in turns; load {load:.2f} at the start, {os.getloadavg()[0]:.2f} at the end)")
    for where in ("window", "full"):
        for label, _, _ in kinds:
            for times, shown, dropped in results[label][where]:
                print(f"\n### {label}, {'in the window' if where == 'window' else 'full screen'}: "
                      f"{sum(times.values()):.2f} s, {shown} frames shown, {dropped} dropped")
                for (process, thread), cpu in sorted(times.items(), key=lambda kv: -kv[1]):
                    if cpu >= 0.05:
                        print(f"- {cpu:5.2f}  {process} / {thread}")


if __name__ == "__main__":
    main()
