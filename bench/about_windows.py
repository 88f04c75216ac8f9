"""What a closed about window costs: the real program in the desktop harness's private X
session, the about window opened from the tray menu and closed with its button, again and
again (each command makes a fresh window, which stays hidden until exit so that a later skin
change re-skins it). Prints a Markdown table of the program process's memory (PSS from
/proc/PID/smaps_rollup, its anonymous part and its shared memory: the backing stores the X
server reads) after load and after each mark of windows, the growth per window between the
marks, and the memory after one skin change with all of them hidden. Figures only: nothing
passes or fails.

    python3 bench/about_windows.py BUILD_DIR [MARK,MARK...]        (default marks: 10,100)
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

from harness import memory, procs  # noqa: E402
from harness.portal import Hosts, Portal  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.session import Session  # noqa: E402

ABOUT = "关于我们"
# PSS is read once the program has been idle this long: freed pages and the X server's
# answers have settled by then.
SETTLE_S = 3


def figures(pid):
    values = memory.smaps_kb(pid, ("Pss", "Pss_Anon", "Pss_Shmem"))
    return values["Pss"] / 1024, values["Pss_Anon"] / 1024, values["Pss_Shmem"] / 1024


def about_once(program, session):
    program.choose(ABOUT)
    box = procs.wait_until(lambda: program.dialogs(ABOUT), 20, interval=0.02)[0]
    session.desktop.activate(box)
    session.desktop.key("Return")
    procs.wait_until(lambda: not program.dialogs(ABOUT), 20, interval=0.02)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    marks = [int(m) for m in (sys.argv[2] if len(sys.argv) > 2 else "10,100").split(",")]
    hosts = Hosts.from_cmake_cache(build)
    rows = []
    with Session() as session, Portal(hosts) as portal:
        program = Program(session, os.path.join(build, "program"), portal).start()
        procs.wait_until(program.main_shown, 120)
        procs.wait_until(lambda: not program.page_mismatches(), 120, interval=0.05)
        time.sleep(SETTLE_S)
        base = figures(program.pid)
        rows.append(("after load, no about window", base, None))
        opened, last = 0, (0, base)
        for mark in marks:
            while opened < mark:
                about_once(program, session)
                opened += 1
            time.sleep(SETTLE_S)
            now = figures(program.pid)
            per = [(n - b) * 1024 / (opened - last[0]) for n, b in zip(now, last[1])]
            rows.append((f"after {opened} about windows", now, per))
            last = (opened, now)
        # The hidden windows are re-skinned in the skin command's pass; what it leaves
        # behind is read once the program is idle again.
        program.choose("更换皮肤", "简约生活")
        time.sleep(2 * SETTLE_S)
        rows.append((f"after a skin change with {opened} hidden", figures(program.pid), None))
        program.stop()
    print("| program process | PSS | anonymous | shared memory | growth per window since the "
          "row above: PSS, anonymous, shared memory |")
    print("|---|---|---|---|---|")
    for name, (pss, anon, shmem), per in rows:
        growth = " / ".join(f"{p:.0f}" for p in per) + " KiB" if per else "–"
        print(f"| {name} | {pss:.1f} MiB | {anon:.1f} MiB | {shmem:.1f} MiB | {growth} |")


if __name__ == "__main__":
    main()
