"""Skins as a person sees them: each skin command from the tray menu re-draws the main window
and the tray menu from its skin file; started elsewhere the commands only move the mark; a
damaged skin file brings the version message and the program goes on; the skinned frame
moves with its title bar, its close button hides the window to the tray, its title bar opens
the system menu."""

import configparser
import os
import struct
import tempfile
import time
import unittest

from harness.image import close
from harness.program import OLDER_SKIN_FILE, SKIN_MENU, TITLE, program_copy
from harness.testcase import DesktopTestCase, program_dir

SKINS_SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "skins-src")
APPLY_DELAY = 0.25  # the engine applies a loaded skin this long after the command


class Skin:
    """What a skin folder says a skinned window and menu look like."""

    def __init__(self, folder):
        self.folder = os.path.join(SKINS_SRC, folder)
        ini = configparser.ConfigParser(interpolation=None, comment_prefixes=(";", "#"))
        ini.optionxform = str
        with open(os.path.join(self.folder, "skin.ini"), encoding="utf-8-sig") as f:
            ini.read_file(f)
        self.ini = ini
        frame = ini["Frame"]
        self.top, self.left = int(frame["Top"]), int(frame["Left"])
        self.right, self.bottom = int(frame["Right"]), int(frame["Bottom"])
        self.title_left = int(frame.get("TitleLeft", frame["Left"]))
        self.title_right = int(frame.get("TitleRight", frame["Right"]))
        self.frame = self.bitmap(frame["Active"])

    def colour(self, section, key):
        text = self.ini[section][key].lstrip("#")
        return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))

    def bitmap(self, name):
        return read_bmp(os.path.join(self.folder, name))

    def title_pixel(self, window_width, x, y):
        """The frame picture's pixel drawn at (x, y) of the title row, x in the stretched middle."""
        width = len(self.frame[0])
        source = width - self.title_left - self.title_right
        target = window_width - self.title_left - self.title_right
        sx = self.title_left + (x - self.title_left) * source // target
        return [self.frame[y][c] for c in (sx - 1, sx, sx + 1) if 0 <= c < width]

    def close_button(self, window_width):
        """Centre of the close button, in window coordinates."""
        section = self.ini["CloseButton"]
        image = self.bitmap(section["Image"])
        width, height = len(image[0]) // 3, len(image)
        left = window_width - int(section.get("Right", "0")) - width
        return left + width // 2, int(section.get("Top", "0")) + height // 2


def read_bmp(path):
    """Rows of (r, g, b) of an uncompressed 24-bit BMP, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    assert bits == 24, f"{path}: {bits} bits per pixel"
    stride = (width * 3 + 3) & ~3
    rows = []
    for row in range(abs(height)):
        base = offset + row * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x])
                     for x in range(width)])
    return rows[::-1] if height > 0 else rows


def near_any(seen, expected, tolerance=10):
    return any(close(seen, e, tolerance) for e in expected)


def skin_mismatch(skin, info, image):
    """Why a main window (its X window info and picture) does not wear this skin, or None."""
    size = (760 + skin.left + skin.right, 543 + skin.top + skin.bottom)
    if (info.width, info.height) != size:
        return f"window size {info.width}x{info.height}, not {size[0]}x{size[1]}"
    x = info.width // 2 + 101
    for y in (2, skin.top - 2):
        seen = image.pixel(x, y)
        if not near_any(seen, skin.title_pixel(info.width, x, y)):
            return f"title bar ({x}, {y}) shows {seen}"
    light = skin.colour("Panel", "Light")
    if not close(image.pixel(skin.left + 300, skin.top), light):
        return f"the panel's top edge is not {light}"
    return None


def menu_marks(desktop, skin, menu, count):
    """Which of the first count items of an open menu show a dark mark in the image strip."""
    image = desktop.grab(menu.geometry)
    border = int(skin.ini["Menu"].get("BorderWidth", "1"))
    height = int(skin.ini["Menu"].get("ItemHeight", "24"))
    marks = []
    for item in range(count):
        top = border + item * height
        dark = 0
        for y in range(top + 2, top + height - 2):
            for x in range(border + 2, border + height - 2):
                r, g, b = image.pixel(x, y)
                dark += r + g + b < 150
        marks.append(dark > 8)
    return marks


def open_skin_menu(program, desktop):
    """Opens the tray menu and its skin submenu with the keys; returns the submenu."""
    program.open_menu()
    desktop.key("Down", "Down", "Right")
    return desktop.wait(lambda: len(program.menus()) == 2 and program.menus()[0], 10.0,
                        "the skin submenu did not open")


class SkinCommandsTest(DesktopTestCase):
    """Each skin command, run from the program's own folder."""

    def window(self):
        info = self.program.main_info()
        return info, self.desktop.grab(info.geometry)

    def wait_skin(self, skin):
        """Waits until the main window wears the skin; returns its picture."""
        last = {}

        def worn():
            info, image = self.window()
            last["why"] = skin_mismatch(skin, info, image)
            return image if last["why"] is None else None
        try:
            return self.desktop.wait(worn, 10.0, interval=0.2)
        except TimeoutError:
            self.fail(f"the main window does not wear {skin.folder}: {last.get('why')}")

    def test_each_skin_command_redraws_the_window_and_the_menu(self):
        program = self.program
        builtin = Skin("builtin")
        self.assertIsNone(skin_mismatch(builtin, *self.window()), "not in the built-in skin")
        self.shot("built-in skin")

        for caption in SKIN_MENU:
            with self.subTest(skin=caption):
                skin = Skin(caption)
                started = time.monotonic()
                program.choose("更换皮肤", caption)
                program.wait_menu_closed()
                image = self.wait_skin(skin)
                self.assertGreaterEqual(time.monotonic() - started, APPLY_DELAY)
                self.shot(f"skin {caption}")
                # the page keeps its size inside the frame
                self.assertPageShown()

                # the tray menu in the skin's colours, the chosen skin marked
                menu = program.open_menu()
                menu_image = self.desktop.grab(menu.geometry)
                self.shot(f"menu in {caption}", menu.geometry)
                self.assertTrue(close(menu_image.pixel(0, 0), skin.colour("Menu", "Border")),
                                f"menu border {menu_image.pixel(0, 0)}")
                border = int(skin.ini["Menu"].get("BorderWidth", "1"))
                height = int(skin.ini["Menu"].get("ItemHeight", "24"))
                self.assertTrue(close(menu_image.pixel(menu.width - border - 3, border + height // 2 - 8),
                                      skin.colour("Menu", "Background")))
                self.desktop.key("Escape")
                program.wait_menu_closed()
                submenu = open_skin_menu(program, self.desktop)
                marks = menu_marks(self.desktop, skin, submenu, len(SKIN_MENU))
                self.shot(f"skin menu in {caption}", submenu.geometry)
                self.assertEqual(marks, [c == caption for c in SKIN_MENU])
                self.desktop.key("Escape", "Escape")
                program.wait_menu_closed()

        self.assertTrue(program.alive())


class SkinsElsewhereTest(DesktopTestCase):
    """Started from another directory the skin files are not found: only the mark moves."""

    start_program = False

    def test_every_command_moves_only_the_mark(self):
        elsewhere = tempfile.mkdtemp(dir=self.session.dir)
        self.program = program = self.start_program_run(cwd=elsewhere)
        builtin = Skin("builtin")
        info = program.main_info()
        before = self.desktop.grab(info.geometry)
        for caption in SKIN_MENU:
            with self.subTest(skin=caption):
                program.choose("更换皮肤", caption)
                program.wait_menu_closed()
                self.assertStays(lambda: not program.dialogs(), APPLY_DELAY + 0.75,
                                 "a message came up for a missing skin file")
                now = program.main_info()
                self.assertEqual(now.geometry, info.geometry)
                self.assertLess(before.difference(self.desktop.grab(now.geometry)), 0.01)
                submenu = open_skin_menu(program, self.desktop)
                marks = menu_marks(self.desktop, builtin, submenu, len(SKIN_MENU))
                self.assertEqual(marks, [c == caption for c in SKIN_MENU])
                self.desktop.key("Escape", "Escape")
                program.wait_menu_closed()
        self.shot("still the built-in skin")


class DamagedSkinTest(DesktopTestCase):
    """A skin file of another version or damaged: the version message, then business as usual."""

    start_program = False

    def test_version_message_and_the_skin_in_force_stays(self):
        folder = program_copy(os.path.join(self.session.dir, "program-copy"), program_dir(),
                              skin_files={"水晶眩蓝": OLDER_SKIN_FILE})
        self.program = program = self.start_program_run(program_dir=folder)
        builtin = Skin("builtin")
        info = program.main_info()
        before = self.desktop.grab(info.geometry)

        program.choose("更换皮肤", "水晶眩蓝")
        box = self.desktop.wait(lambda: program.dialogs(TITLE) and program.dialogs(TITLE)[0], 20.0,
                                "no version message")
        self.shot("version message")
        # the standard message box: the window manager's own frame, not the skin's
        left, right, top, bottom = self.desktop.frame_extents(box)
        self.assertGreater(top, 0, "the version message is skinned")
        # centred on the screen (the window manager's frame may shift it by its own height)
        x, y, width, height = self.desktop.outer_rect(box)
        screen_w, screen_h = self.session.screen
        self.assertLessEqual(abs(x + width / 2 - screen_w / 2), 2, f"message at {x},{y}")
        self.assertLessEqual(abs(y + height / 2 - screen_h / 2), top, f"message at {x},{y}")
        self.desktop.activate(box)
        self.desktop.key("Return")
        self.desktop.wait(lambda: not program.dialogs(TITLE), 20.0, "the message stayed up")
        self.assertTrue(program.alive())
        self.assertLess(before.difference(self.desktop.grab(program.main_info().geometry)), 0.01)

        # the program goes on: another skin still loads
        program.choose("更换皮肤", "简约生活")
        skin = Skin("简约生活")
        self.desktop.wait(lambda: program.main_info().width == 760 + skin.left + skin.right, 10.0,
                          "the next skin did not load")
        self.shot("next skin")
        self.assertIsNone(skin_mismatch(skin, program.main_info(), program.grab_main()))


class SkinnedFrameTest(DesktopTestCase):
    """The skin's frame works like a frame."""

    def test_title_bar_drag_moves_the_window(self):
        program, desktop = self.program, self.desktop
        info = program.main_info()
        start = (info.x + info.width // 2, info.y + 12)
        desktop.move(*start)
        desktop.press(1)
        for step in range(1, 11):
            desktop.move(start[0] - 12 * step, start[1] + 7 * step)
        desktop.release(1)
        # The window manager takes over once the mouse has left the drag distance; the step in
        # flight while it takes over may be lost, as with any window it moves.
        target = (info.x - 120, info.y + 70)

        def followed():
            now = program.main_info()
            return abs(now.x - target[0]) <= 12 and abs(now.y - target[1]) <= 7
        desktop.wait(followed, 10.0, f"the window did not follow the drag: {program.main_info()}")
        self.assertEqual((program.main_info().width, program.main_info().height),
                         (info.width, info.height))
        self.shot("moved")
        self.assertPageShown()

    def test_close_button_hides_to_the_tray(self):
        program, desktop = self.program, self.desktop
        info = program.main_info()
        page = program.grab_main()
        x, y = Skin("builtin").close_button(info.width)
        desktop.click(info.x + x, info.y + y)
        program.wait_main_window(shown=False, timeout=30)
        self.assertHidden()
        self.assertStays(program.alive, 1.0, "closing ended the program")
        program.click_icon(button=1)
        program.wait_main_window(shown=True, timeout=30)
        self.assertEqual(program.main_info().geometry, info.geometry)
        self.assertPageBack(page)

    def test_right_click_on_the_title_bar_opens_the_system_menu(self):
        program, desktop = self.program, self.desktop
        info = program.main_info()
        desktop.click(info.x + 200, info.y + 12, button=3)
        menu = program.wait_until_menu()
        self.shot("system menu", (menu.x - 10, menu.y - 10, menu.width + 20, menu.height + 20))
        self.assertEqual((menu.x, menu.y), (info.x + 200, info.y + 12))
        desktop.key("Escape")
        program.wait_menu_closed()
        # Maximise from the menu: the window fills the screen, the page grows with it
        desktop.click(info.x + 200, info.y + 12, button=3)
        program.wait_until_menu()
        desktop.key("x")  # Ma&ximize
        desktop.wait(lambda: program.main_info().width > info.width, 10.0, "not maximised")
        self.shot("maximised")
        # a double click on the title bar restores it
        now = program.main_info()
        desktop.click(now.x + now.width // 2, now.y + 12, repeat=2)
        desktop.wait(lambda: program.main_info().geometry == info.geometry, 10.0,
                     f"not restored: {program.main_info()}")


if __name__ == "__main__":
    unittest.main()
