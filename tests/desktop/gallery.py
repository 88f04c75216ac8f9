#!/usr/bin/env python3
"""Takes the README's gallery: in every skin, the main window with the about window and the
open tray menu.

    python3 tests/desktop/gallery.py build/program docs/gallery

Runs the program in a private virtual desktop against the local demo portal, as demo.py does.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import BrowserStandIn, Hosts, Portal, Program, Session  # noqa: E402

SKINS = ["极速快车", "简约生活", "可爱苹果", "默认皮肤", "水晶眩蓝"]
FILES = {"内置皮肤": "builtin", "极速快车": "speed", "简约生活": "simple",
         "可爱苹果": "apple", "默认皮肤": "classic", "水晶眩蓝": "crystal"}


def main(argv):
    program_dir = os.path.abspath(argv[1])
    out = os.path.abspath(argv[2])
    os.makedirs(out, exist_ok=True)
    hosts = Hosts.from_cmake_cache(os.path.dirname(program_dir))
    with Session(log_dir=os.path.join(out, ".logs")) as session, Portal(hosts) as portal:
        desktop = session.desktop
        program = Program(session, program_dir, portal, BrowserStandIn(session.dir)).start()
        try:
            program.wait_page()
            program.wait_tray_icon()
            for skin in ["内置皮肤"] + SKINS:
                if skin in SKINS:
                    program.choose("更换皮肤", skin)
                    program.wait_menu_closed()
                    time.sleep(1.5)  # the engine applies a loaded skin after 250 ms
                program.choose("关于我们")
                desktop.wait(lambda: program.dialogs("关于我们"), 30.0)
                time.sleep(1.0)
                program.open_menu()
                time.sleep(0.5)
                path = os.path.join(out, FILES[skin] + ".png")
                desktop.screenshot(path, (200, 60, 1080, 740))
                print(path, flush=True)
                desktop.key("Escape")
                program.wait_menu_closed()
                about = program.dialogs("关于我们")[0]
                desktop.activate(about)
                desktop.key("Return")
                desktop.wait(lambda: not program.dialogs("关于我们"), 30.0)
        finally:
            program.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
