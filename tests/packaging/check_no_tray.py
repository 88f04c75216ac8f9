#!/usr/bin/env python3
"""A desktop without any tray (plain GNOME): closing the main window must not leave a program
that nothing on screen can reach. The window is minimised instead of hidden, stays a managed
window, and comes back when activated; once a tray comes up, the icon docks and closing hides
to it as usual."""

import argparse
import os
import sys

TITLE = "麦朵网络电视"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program-dir", required=True)
    ap.add_argument("--harness", required=True)
    ap.add_argument("--log-dir", required=True)
    args = ap.parse_args()
    sys.path.insert(0, args.harness)
    from harness.session import Session  # noqa: E402

    class NoTraySession(Session):
        """The session without its tray until start_tray() is called."""

        def _start_tray(self):
            pass

        def start_tray(self):
            Session._start_tray(self)

    os.makedirs(args.log_dir, exist_ok=True)
    with NoTraySession(log_dir=args.log_dir) as session:
        desk = session.desktop
        env = session.env(
            QTWEBENGINE_DISABLE_SANDBOX="1" if os.geteuid() == 0 else None,
            QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=http://127.0.0.1:9")
        program = session.spawn("maiduo-tv", ["./maiduo-tv"], env=env, cwd=args.program_dir)

        def main_window():
            if not program.alive():
                raise AssertionError("the program ended:\n" + program.log_text())
            found = desk.windows(pid=program.pid, title=TITLE, viewable=True)
            return found[0] if found else None

        window = desk.wait(main_window, 90, "the main window did not appear")
        if desk.docked_icons(pid=program.pid):
            raise AssertionError("a tray icon docked although the session has no tray")

        # Close: with no tray the window is minimised, still managed, not withdrawn.
        desk.request_close(window)
        desk.wait(lambda: "_NET_WM_STATE_HIDDEN" in desk.wm_state(window), 10,
                  "closing without a tray did not minimise the main window")
        if window not in desk.client_list():
            raise AssertionError("the minimised window is no longer a managed window")
        if not program.alive():
            raise AssertionError("closing the main window ended the program")
        desk.screenshot(os.path.join(args.log_dir, "no-tray-closed.png"))

        # Activated from the taskbar (here: as a taskbar does it), it is back.
        desk.activate(window)
        desk.wait(lambda: "_NET_WM_STATE_HIDDEN" not in desk.wm_state(window)
                  and session.x.info(window).viewable, 10, "the window did not come back")

        # A tray comes up later: the icon docks, and closing hides to the tray again.
        session.start_tray()
        desk.wait(lambda: desk.docked_icons(pid=program.pid), 30,
                  "the tray icon did not dock once a tray came up")
        desk.request_close(window)
        desk.wait(lambda: not (session.x.info(window) and session.x.info(window).viewable), 10,
                  "with a tray, closing did not hide the main window")
        if not program.alive():
            raise AssertionError("closing the main window ended the program")
    print("ok: no tray -> minimised; tray later -> icon docked, close hides")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (AssertionError, TimeoutError) as e:
        print("FAIL:", e)
        sys.exit(1)
