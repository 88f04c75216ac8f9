"""Desktop test harness: the real program in a private X session, as a person uses it.

Parts (each module says more):
    session   Session: Xvfb (free display), session bus, openbox, trayer; stop() ends all
    desktop   Desktop (session.desktop): pointer, keys, screenshots, window questions
    portal    Portal: local portal server that is also the browser engine's proxy; Hosts
    browser   BrowserStandIn: records the addresses the desktop browser is asked to open
    program   Program: the program in the session; main window, page, tray icon, menu
    image     Image: pixels of screenshots, PNG reading and writing
    testcase  DesktopTestCase: unittest base wiring all of it together
    procs     process groups that never outlive the tests; wait_until
    memory    a program's memory (PSS) summed over its process group
Standard library only.
"""

from .browser import BrowserStandIn
from .desktop import Desktop
from .image import Image, close, hex_colour
from .portal import Hosts, Portal
from .procs import wait_until
from .program import MENU, SKIN_MENU, TITLE, Program
from .session import Session

__all__ = ["BrowserStandIn", "Desktop", "Hosts", "Image", "MENU", "Portal", "Program",
           "SKIN_MENU", "Session", "TITLE", "close", "hex_colour", "wait_until"]
