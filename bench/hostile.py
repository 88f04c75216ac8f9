"""The program and `chromium --app` on the same hostile page: an ad in a cross-origin frame of
the TV page that opens windows on its own, one click's worth of windows, and blank windows
kept where nobody sees them, load after load. Figures only; tests/desktop/test_hostile_frames.py
holds the program to what it must do.

    python3 bench/hostile.py BUILD_DIR
"""

import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))

from harness import memory  # noqa: E402
from harness.browser import BrowserStandIn  # noqa: E402
from harness.image import hex_colour  # noqa: E402
from harness.portal import Hosts, Portal  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.session import Session  # noqa: E402
from test_hostile_frames import AD, AD_BANDS, AD_HOST, TV_PAGE, ad_page  # noqa: E402
from whole_program import Chromium  # noqa: E402

LOADS = 6
# Blank windows written into at every load, each with a running script holding memory.
BLANK_AD = """<!DOCTYPE html><html><body><script>
for (var i = 0; i < 20; ++i) {
  try {
    window.open('').document.write('<script>var big = []; for (var k = 0; k < 200; ++k)'
      + ' big.push(new Array(10000).fill(k)); setInterval(function () {'
      + ' try { opener.document.title; } catch (x) {} }, 500);<\\/script>');
  } catch (x) {}
}
</script></body></html>"""
BLANK_TV = f"""<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<iframe src="{AD}/blank" style="width:100%;height:300px;border:0"></iframe>
<script>
var n = +(sessionStorage.n || 0); sessionStorage.n = n + 1;
fetch('/_portal/event?name=load&n=' + n);
if (n < {LOADS - 1}) setTimeout(function () {{ location.reload(); }}, 4000);
</script></body></html>"""


def opened(portal, browser, prefix):
    """Windows the ad opened: loaded by chromium itself, or handed to the desktop's browser."""
    loaded = [r for r in portal.requests(AD_HOST) if r.path.startswith(prefix)]
    handed = [u for u in browser.urls() if u.startswith(f"{AD}{prefix}")]
    return len(loaded) + len(handed)


def click_band(session, program, name):
    colour = hex_colour(next(c for c, n, _ in AD_BANDS if n == name))
    found = session.desktop.wait(lambda: program.grab_main().find_run(colour, 40), 60,
                                 message=f"no {name} band")
    image = program.grab_main()
    session.desktop.click(image.left + found[0] + 20, image.top + found[1] + 10)


def measure(kind, build):
    hosts = Hosts.from_cmake_cache(build)
    with Session() as session, Portal(hosts) as portal:
        browser = BrowserStandIn(os.path.join(session.dir, "browser"))
        portal.serve(AD_HOST, "/ad", ad_page())
        portal.serve(AD_HOST, "/blank", BLANK_AD)
        for path in ["/tried", "/armed"] + [f"/pop{i}" for i in range(3)] + [f"/auto{i}" for i in range(20)]:
            portal.serve(AD_HOST, path, "ok", "text/plain")
        portal.publish(TV_PAGE)
        start = Program if kind == "program" else Chromium
        program = start(session, os.path.join(build, "program"), portal, browser, name=kind).start()
        try:
            session.desktop.wait(program.main_window, 60, message="no window")
            portal.wait_for(AD_HOST, "/tried")
            time.sleep(3)  # what the ad opened at load has arrived by now
            at_load = opened(portal, browser, "/auto")
            click_band(session, program, "three")
            time.sleep(3)
            per_click = opened(portal, browser, "/pop")
        finally:
            program.stop()

        portal.reset()
        portal.publish(BLANK_TV)
        program = start(session, os.path.join(build, "program"), portal, browser, name=kind + "-blank").start()
        try:
            portal.wait_event("load", 60, where=lambda f: f.get("n") == "0")
            time.sleep(3)
            first = memory.group_pss_kb(program.pid) / 1024
            portal.wait_event("load", 120, where=lambda f: f.get("n") == str(LOADS - 1))
            time.sleep(4)
            last = memory.group_pss_kb(program.pid) / 1024
        finally:
            program.stop()
    return at_load, per_click, first, last


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    kinds = ["program"] + (["chromium"] if shutil.which("chromium") else [])
    print("| | windows the ad opened at load, no click (of 20) | windows on one click (of 3) | "
          f"memory after the first load / after {LOADS} loads of 20 blank windows each (MiB) |")
    print("|---|---|---|---|")
    for kind in kinds:
        at_load, per_click, first, last = measure(kind, build)
        name = "this program" if kind == "program" else "`chromium --app`"
        print(f"| {name} | {at_load} | {per_click} | {first:.0f} / {last:.0f} |")


if __name__ == "__main__":
    main()
