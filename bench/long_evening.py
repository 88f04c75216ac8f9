"""A long evening of live TV: a live HLS channel played by hls.js (from npm, see
scripts/setup-players.sh) for MINUTES, in the program and beside it in `chromium --app`; the
memory of each one's process group (PSS) at the marks and its CPU over the whole time. Figures
only: nothing passes or fails.

    python3 bench/long_evening.py BUILD_DIR [MINUTES [MARK,MARK...]]     (default: 60, marks 5,60)

The channel is the demo portal's clip cut into 2-second MPEG-TS segments, served as a live
playlist whose window moves on with the clock (six segments, a discontinuity at each turn of
the clip), as a live channel's is. The program and chromium watch at the same time, each in a
session and portal of its own, so an hour's figure takes an hour and both share one machine's
load.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

from harness import memory, procs  # noqa: E402
from harness.players import Players, page  # noqa: E402
from harness.portal import Hosts, Portal, make_channel_video  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.session import Session  # noqa: E402
from whole_program import Chromium  # noqa: E402

SEGMENT_S = 2
WINDOW = 6

SCRIPT = """
var video = document.getElementById('v');
var hls = new Hls({liveSyncDurationCount: 3});
hls.loadSource('/_hls/live.m3u8');
hls.attachMedia(video);
video.addEventListener('playing', function () { tell('playing'); }, {once: true});
hls.on(Hls.Events.ERROR, function (e, data) { if (data.fatal) tell('fatal', {what: data.details}); });
"""
BODY = '<video id="v" muted autoplay playsinline style="width:100%;height:100%"></video>'
HEAD = '<script src="/_players/hls.min.js"></script>'


def segments():
    """The clip (made twice over, so one turn is several segments) as MPEG-TS segments."""
    clip = make_channel_video()
    with tempfile.TemporaryDirectory(prefix="maiduo-hls-") as folder:
        source = os.path.join(folder, "clip.mp4")
        with open(source, "wb") as f:
            f.write(clip)
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-stream_loop", "2", "-i", source,
                        "-c", "copy", "-f", "segment", "-segment_time", str(SEGMENT_S),
                        "-segment_format", "mpegts", os.path.join(folder, "s%03d.ts")],
                       check=True, timeout=120, stdin=subprocess.DEVNULL)
        names = sorted(n for n in os.listdir(folder) if n.endswith(".ts"))
        result = []
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                result.append(f.read())
        return result


def serve_channel(portal, parts, started):
    host = portal.hosts.main

    def playlist(request):
        now = int((time.monotonic() - started) / SEGMENT_S) + WINDOW
        first = now - WINDOW
        lines = ["#EXTM3U", "#EXT-X-VERSION:3", f"#EXT-X-TARGETDURATION:{SEGMENT_S}",
                 f"#EXT-X-MEDIA-SEQUENCE:{first}",
                 f"#EXT-X-DISCONTINUITY-SEQUENCE:{first // len(parts)}"]
        for n in range(first, now):
            if n % len(parts) == 0 and n != first:
                lines.append("#EXT-X-DISCONTINUITY")
            lines += [f"#EXTINF:{SEGMENT_S:.3f},", f"/_hls/seg{n}.ts"]
        return 200, "application/vnd.apple.mpegurl", "\n".join(lines).encode() + b"\n", []

    portal.serve(host, "/_hls/live.m3u8", playlist)
    # Every segment's path answers with its part of the clip; the portal looks paths up exactly,
    # so the segments of the evening are served as they are asked for.
    original = portal._served

    def served(request):
        if request.host == host and request.path.startswith("/_hls/seg") and request.path.endswith(".ts"):
            n = int(request.path[len("/_hls/seg"):-3])
            return 200, "video/mp2t", parts[n % len(parts)], []
        return original(request)
    portal._served = served


def cpu_seconds(pgid):
    """User and system time of the process group's live members, in seconds."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in procs._group_members(pgid):
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return total / ticks


def kind_of(pid):
    """The part of a browser a process is: the program or browser itself, or the engine's
    --type= (renderer, gpu-process, utility, zygote)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            # The engine's processes retitle themselves: their arguments joined by spaces.
            arguments = f.read().replace(b"\0", b" ").split()
    except OSError:
        return None
    for argument in arguments:
        if argument.startswith(b"--type="):
            return argument[len(b"--type="):].decode(errors="replace")
    return "main"


def parts_mib(pgid):
    """PSS of the process group's members, summed by kind_of(), in MiB."""
    parts = {}
    for pid in procs._group_members(pgid):
        kind = kind_of(pid)
        if kind is not None:
            parts[kind] = parts.get(kind, 0) + memory.pss_kb(pid) / 1024
    return parts


def evening(kind, build, minutes, marks, parts):
    hosts = Hosts.from_cmake_cache(build)
    with Session() as session, Portal(hosts) as portal:
        Players().serve(portal)
        serve_channel(portal, parts, time.monotonic())
        portal.publish(page(HEAD, BODY, SCRIPT))
        start = Program if kind == "program" else Chromium
        program = start(session, os.path.join(build, "program"), portal, name=kind).start()
        try:
            portal.wait_event("playing", timeout=120)
            pgid = program.child.pid
            began, cpu0 = time.monotonic(), cpu_seconds(pgid)
            taken, parts = {}, {}
            for mark in sorted(marks):
                time.sleep(max(0.0, began + mark * 60 - time.monotonic()))
                taken[mark] = memory.group_pss_kb(pgid) / 1024
                parts[mark] = parts_mib(pgid)
            cpu = (cpu_seconds(pgid) - cpu0) / (time.monotonic() - began) * 100
            fatal = portal.events("fatal")
            return taken, parts, cpu, len(portal.requests(hosts.main, "/_hls/live.m3u8")), fatal
        finally:
            program.stop()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    minutes = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    marks = [float(m) for m in sys.argv[3].split(",")] if len(sys.argv) > 3 else [5, min(60, minutes)]
    marks = [m for m in marks if m <= minutes]
    players = Players()
    if not players.installed("hls.js"):
        sys.exit("needs hls.js from npm: sh scripts/setup-players.sh")
    parts = segments()
    kinds = ["program"] + (["chromium"] if shutil.which("chromium") else [])
    print(f"hls.js {players.version('hls.js')}, {minutes:g} minutes of a live HLS channel; "
          f"{os.cpu_count()} cores, load {open('/proc/loadavg').read().split()[0]} at the start")
    print()
    print("| | " + " | ".join(f"memory at {m:g} min (MiB)" for m in marks)
          + " | CPU over the time (% of one core) | playlist loads | fatal errors |")
    print("|---|" + "---|" * (len(marks) + 3))
    results, failures = {}, {}

    def watch(kind):
        try:
            results[kind] = evening(kind, build, minutes, marks, parts)
        except Exception as error:  # noqa: BLE001 - reported beside the other one's figures
            failures[kind] = error

    watchers = [threading.Thread(target=watch, args=(kind,)) for kind in kinds]
    for watcher in watchers:
        watcher.start()
    for watcher in watchers:
        watcher.join()
    for kind in kinds:
        if kind in failures:
            print(f"| {kind} | failed: {failures[kind]} |")
            continue
        taken, parts, cpu, loads, fatal = results[kind]
        name = "this program" if kind == "program" else "`chromium --app`"
        print(f"| {name} | " + " | ".join(f"{taken[m]:.0f}" for m in marks)
              + f" | {cpu:.1f} | {loads} | {len(fatal)} |")
        # Where the memory is, so that a growth can be put down to a process.
        for part in sorted({p for m in marks for p in parts[m]}):
            print(f"| {name}: {part} | " + " | ".join(f"{parts[m].get(part, 0):.0f}" for m in marks)
                  + " | | | |")
    print()
    print(f"load {open('/proc/loadavg').read().split()[0]} at the end")


if __name__ == "__main__":
    main()
