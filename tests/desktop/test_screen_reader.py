"""What a screen reader reads of the program, over the session's accessibility bus (AT-SPI), with
a desktop that runs one: the bus with its status on, QT_ACCESSIBILITY set. The page's objects
as the engine gives them, the program's own objects by name and role (the window and its
title bar, the title icon as the window menu's button, the caption buttons, the about window
as a modal dialog that carries its text, the version message as a whole, as the desktop's own
message box is read), and the tray menu's
items with their on/off state. Pressing an object through the bus does what a click does."""

import os
import shutil
import struct
import unittest

from harness import atspi
from harness.program import TITLE
from harness.testcase import DesktopTestCase, program_dir

ABOUT = "关于我们"
# A page a screen reader has something to read on: headings, links, three labelled fields.
PAGE = """<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>节目与登录</title></head>
<body style="font-family: 'WenQuanYi Micro Hei', sans-serif">
<h1>麦朵网络电视</h1>
<h2>频道</h2>
<p><a href="/c1">麦朵综合</a> <a href="/c2">麦朵体育</a></p>
<h2>登录</h2>
<form onsubmit="return false">
<p><label>用户名 <input type="text" name="user"></label></p>
<p><label for="pw">密码</label> <input id="pw" type="password"></p>
<p><input type="search" aria-label="搜索节目" placeholder="搜索节目"></p>
<p><button type="button">登录</button></p>
</form></body></html>
"""
# The about window's text as the eye reads it, top to bottom; the line of dashes is left out.
ABOUT_TEXT = ["RUDAVA网络电视(RUDAVA 2007) Build 2.12", "Copyright (C) 2007 麦朵网络 版权所有",
              "官方网站：http://{main}", "软件作者：林晓东 陈默", "界面设计：周小雨",
              "软件推广：王海峰", "形象设计：苏晓晴"]


def walk(node, path=()):
    """Every object below node, with the child indexes that lead to it."""
    yield path, node
    for i, child in enumerate(node.get("children", [])):
        yield from walk(child, path + (i,))


def find(tree, **want):
    """The (path, node) of every object whose fields are as wanted."""
    return [(p, n) for p, n in walk(tree) if all(n.get(k) == v for k, v in want.items())]


def title_bars(window):
    """The window's title bars: Qt's bridge gives the role as text (the caption), holding the
    title icon and the caption buttons."""
    return [((i,), c) for i, c in enumerate(window.get("children", []))
            if c["role"] == "text" and c.get("children")]


def outline(node):
    """(role, name) of each child, for the messages."""
    return [(c["role"], c["name"]) for c in node.get("children", [])]


class ScreenReaderTest(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        if not atspi.available():
            raise AssertionError("the accessibility bus and pyatspi are missing: "
                                 "sh scripts/setup-deps.sh installs at-spi2-core and python3-pyatspi")
        super().setUpClass()
        try:
            cls.a11y = atspi.AccessibilityBus(cls.session).start(enabled=True)
        except BaseException:
            super().tearDownClass()
            raise

    def start(self, **kwargs):
        self.program = self.start_program_run(env=self.a11y.env(), **kwargs)
        return self.program

    def window(self, role, name, skinned=True, timeout=60.0):
        """(path, node) of the program's top-level object of that role and name, once it is
        there; a skinned one once it has its title bar (the skin comes as it is shown)."""
        def there():
            tree = self.a11y.tree(self.program.pid)
            for i, child in enumerate((tree or {}).get("children", [])):
                if child["role"] == role and child["name"] == name and (title_bars(child) or not skinned):
                    return (i,), child
            return None
        try:
            return self.desktop.wait(there, timeout)
        except TimeoutError:
            tree = self.a11y.tree(self.program.pid) or {}
            self.fail(f"no {role} {name!r}{' with a title bar' if skinned else ''} on the bus: "
                      + "; ".join(f"{c['role']} {c['name']!r}: {outline(c)}" for c in tree.get("children", [])))

    def title_bar(self, window):
        found = title_bars(window)
        self.assertEqual(len(found), 1, f"title bars in {outline(window)}")
        return found[0]

    # -- the page ------------------------------------------------------------------------

    def test_the_page_is_read(self):
        self.portal.serve(self.hosts.main, "/tv", PAGE)
        self.addCleanup(self.portal.unserve)
        program = self.start(wait=False)
        program.wait_main_window()
        program.wait_tray_icon()

        def page():
            documents = find(self.a11y.tree(program.pid) or {}, role="document web")
            if documents and documents[0][1]["name"] == "节目与登录" and documents[0][1].get("children"):
                return documents[0][1]
            return None
        # Before, the document was there, named, with nothing in it.
        document = self.desktop.wait(page, 60.0, message="the page's document is empty")
        for role, name in [("heading", "麦朵网络电视"), ("heading", "频道"), ("heading", "登录"),
                           ("link", "麦朵综合"), ("link", "麦朵体育"), ("button", "登录")]:
            self.assertTrue(find(document, role=role, name=name), f"no {role} {name!r} on the page")
        fields = [n for _, n in walk(document) if "editable" in n["states"]]
        self.assertEqual([(n["role"], n["name"]) for n in fields],
                         [("text", "用户名"), ("password text", "密码"), ("text", "搜索节目")])
        self.assertTrue(all("focusable" in n["states"] for n in fields))

    # -- the program's own objects -------------------------------------------------------

    def test_the_window_its_title_bar_and_caption_buttons(self):
        program = self.start()
        path, window = self.window("frame", TITLE)
        bar_path, bar = self.title_bar(window)
        self.assertEqual(bar["name"], TITLE)
        self.assertEqual([(c["role"], c["name"]) for c in bar["children"]],
                         [("button", "窗口菜单"), ("button", "最小化"),
                          ("button", "最大化"), ("button", "关闭")])
        self.assertIn("ShowMenu", bar["children"][0]["actions"])
        self.assertTrue(all("Press" in c["actions"] for c in bar["children"]))

        # The title icon, pressed by the screen reader, opens the window menu under it.
        self.assertEqual(program.menus(), [])
        self.a11y.act(program.pid, list(path + bar_path + (0,)), "Press")
        menu = self.desktop.wait(lambda: program.menus(), 30.0, message="no window menu")[0]
        window = self.session.x.info(program.main_window())
        self.assertLess(abs(menu.x - window.x), 40, f"the menu {menu} is not under the title icon of {window}")
        self.shot("window menu from the title icon")
        self.desktop.key("Escape")
        program.wait_menu_closed()

        # Maximised by its button, the window's middle button is the restore button.
        maximise = list(path + bar_path + (2,))
        self.a11y.act(program.pid, maximise, "Press")

        def named(name):
            return self.title_bar(self.window("frame", TITLE)[1])[1]["children"][2]["name"] == name
        self.desktop.wait(lambda: named("还原"), 30.0, message="the restore button is not named")
        self.a11y.act(program.pid, maximise, "Press")
        self.desktop.wait(lambda: named("最大化"), 30.0, message="the maximise button is not named")

    def test_the_about_window_is_a_modal_dialog_with_its_text(self):
        program = self.start()
        program.choose(ABOUT)
        _, dialog = self.window("dialog", ABOUT)
        self.assertIn("modal", dialog["states"])
        self.assertEqual(dialog["description"].split("\n"),
                         [line.format(main=self.hosts.main) for line in ABOUT_TEXT])
        # the labels stay where they are, for a review of the window line by line
        labels = [n["name"].strip() for _, n in walk(dialog) if n["role"] == "label"]
        self.assertIn("Copyright (C) 2007 麦朵网络 版权所有", labels)
        _, bar = self.title_bar(dialog)
        self.assertEqual(bar["name"], ABOUT)
        self.assertEqual([c["name"] for c in bar["children"]], ["窗口菜单", "最小化", "关闭"])
        self.assertTrue(find(dialog, role="button", name="确认"))
        self.shot("about window")

    def test_the_version_message_is_read_whole(self):
        folder = os.path.join(self.session.dir, "program-with-an-old-skin")
        shutil.copytree(program_dir(), folder, symlinks=True)
        with open(os.path.join(folder, "skins", "水晶眩蓝.skn"), "wb") as f:
            f.write(struct.pack("<i", 16) + b"\xff" * 40)
        program = self.start(program_dir=folder)
        program.choose("更换皮肤", "水晶眩蓝")
        # The desktop's own message box, framed by the window manager: an alert, its text a label
        _, alert = self.window("alert", TITLE, skinned=False)
        self.assertEqual([n["name"] for _, n in walk(alert) if n["role"] == "label" and n["name"]],
                         ["This is Older Skin File\nPlease update to new version !"])
        self.assertTrue(find(alert, role="button", name="OK"))
        box = program.dialogs(TITLE)[0]
        self.desktop.activate(box)
        self.desktop.key("Return")
        self.desktop.wait(lambda: not program.dialogs(TITLE), 20.0, "the message stayed up")

    # -- the tray menu -------------------------------------------------------------------

    def focused_item(self, name, *keys, open_menu=True):
        """The tray menu's item that gets the focus on these keys, with the others beside it."""
        with self.a11y.watch(self.program.pid, name=name) as seen:
            if open_menu:
                self.program.open_menu()
            self.desktop.key(*keys)
        item = seen.result()
        self.assertIsNotNone(item, f"{name} did not get the focus")
        return item

    def assertChecks(self, item, stateful, checked):
        """The items beside the focused one that can be checked, and those checked.

        Qt 6.4's bridge to the bus carries an item's check, not that it can have one (no
        checkable state, no check menu item role): an item that is off reads as any other there.
        Qt 6.8's carries both."""
        states = {s["name"]: {"checkable", "checked"} & set(s["states"])
                  for s in item["siblings"] if s["name"]}
        self.assertEqual({name for name, s in states.items() if "checked" in s}, checked, states)
        if any("checkable" in s for s in states.values()):
            self.assertEqual({name for name, s in states.items() if "checkable" in s}, stateful,
                             states)

    def test_the_tray_menu_says_what_is_on(self):
        program = self.start()
        keep_on_top = {"窗体前端显示"}
        skins = {"极速快车", "简约生活", "可爱苹果", "默认皮肤", "水晶眩蓝"}
        self.assertChecks(self.focused_item("窗体前端显示", "Down"), keep_on_top, set())
        self.desktop.key("Escape")
        program.wait_menu_closed()

        program.choose("窗体前端显示")  # keep on top: the mark shows, and the window is on top
        self.assertChecks(self.focused_item("窗体前端显示", "Down"), keep_on_top, keep_on_top)
        self.desktop.key("Escape")
        program.wait_menu_closed()

        program.choose("更换皮肤", "水晶眩蓝")
        self.assertChecks(self.focused_item("极速快车", "Down", "Down", "Right"), skins, {"水晶眩蓝"})
        self.shot("skin menu")
        self.desktop.key("Escape", "Escape")
        program.wait_menu_closed()

        program.choose("窗体前端显示")  # off again
        self.assertChecks(self.focused_item("窗体前端显示", "Down"), keep_on_top, set())
        self.desktop.key("Escape")
        program.wait_menu_closed()


if __name__ == "__main__":
    unittest.main()
