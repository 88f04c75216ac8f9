#!/usr/bin/env python3
"""A desktop without any tray (plain GNOME): closing the main window must not leave a program
that nothing on screen can reach. The window is minimised instead of hidden, stays a managed
window, and comes back when activated; once a tray comes up, the icon docks and closing hides
to it as usual."""

import os

import traycheck

def main(args):
    from harness import Portal, Program, Session  # noqa: E402

    class NoTraySession(Session):
        """The session without its tray until start_tray() is called."""

        def _start_tray(self):
            pass

        def start_tray(self):
            Session._start_tray(self)

    with Portal(log_path=os.path.join(args.log_dir, "portal.log")) as portal, \
            NoTraySession(log_dir=args.log_dir) as session:
        desk = session.desktop
        program = Program(session, args.program_dir, portal).start()
        window = program.wait_main_window()
        if program.tray_icon():
            raise AssertionError("a tray icon docked although the session has no tray")

        # Close: with no tray the window is minimised, still managed, not withdrawn.
        desk.request_close(window)
        desk.wait(lambda: "_NET_WM_STATE_HIDDEN" in desk.wm_state(window), 30,
                  "closing without a tray did not minimise the main window")
        if not program.in_taskbar():
            raise AssertionError("the minimised window is no longer a managed window")
        if not program.alive():
            raise AssertionError("closing the main window ended the program")
        desk.screenshot(os.path.join(args.log_dir, "no-tray-closed.png"))

        # Activated from the taskbar (here: as a taskbar does it), it is back.
        desk.activate(window)
        desk.wait(lambda: "_NET_WM_STATE_HIDDEN" not in desk.wm_state(window)
                  and program.main_shown(), 30, "the window did not come back")

        # A tray comes up later: the icon docks, and closing hides to the tray again.
        session.start_tray()
        program.wait_tray_icon(30)
        desk.request_close(program.main_window())
        program.wait_main_window(shown=False, timeout=30)
        if not program.alive():
            raise AssertionError("closing the main window ended the program")
    print("ok: no tray -> minimised; tray later -> icon docked, close hides")
    return 0


if __name__ == "__main__":
    traycheck.run(main)
