"""XFCE's panel, up before the program as at a usual login: its tray speaks StatusNotifierItem
and draws the program's menu itself from what the program exports over D-Bus. Every command of
the tray menu is reached there as the panel reaches it, and the windows behave as owned windows
on this window manager."""

import unittest

from harness.desktops import XfceLaterPanelSession, XfceSession
from harness.program import MENU, SKIN_MENU, TITLE
from harness.sni import entries, find
from harness.testcase import DesktopTestCase

ABOVE = "_NET_WM_STATE_ABOVE"


class XfceTrayMenuTest(DesktopTestCase):
    session_class = XfceSession

    def layout(self):
        return self.session.sni.layout(self.program.sni_item)

    def choose(self, *path):
        """Chooses an entry of the exported menu, as a click in the panel's menu does."""
        self.session.sni.click(self.program.sni_item, find(self.layout(), *path)["id"])

    def state_of(self, *path):
        return find(self.layout(), *path)["props"].get("toggle-state")

    def test_the_panel_gets_the_tray_menu(self):
        self.assertNotEqual(self.session.sni.menu_path(self.program.sni_item), "/NO_DBUSMENU")
        top = self.layout()
        self.assertEqual([label for label, _, _ in entries(top)], MENU)
        skins = find(top, "更换皮肤")
        self.assertEqual(skins["props"].get("children-display"), "submenu")
        self.assertEqual([label for label, _, _ in entries(skins)], SKIN_MENU)
        # The items with an on/off state carry it as the panel's own check mark, all off.
        for path in [("窗体前端显示",)] + [("更换皮肤", name) for name in SKIN_MENU]:
            props = find(top, *path)["props"]
            self.assertEqual(props.get("toggle-type"), "checkmark", path)
            self.assertEqual(props.get("toggle-state"), 0, path)
        # xfwm4 keeps windows above others: the command is offered.
        self.assertNotEqual(find(top, "窗体前端显示")["props"].get("enabled"), False)
        # The pictures of the items that have one.
        for caption in ("官方主页", "用户帮助", "最小化", "退出"):
            self.assertTrue(find(top, caption)["props"].get("icon-data"), caption)

    def test_the_item_is_named_by_the_title(self):
        # Where the panel names the program: Qt gives the item's title and id the application
        # name, which is the program's title, not its id.
        self.assertEqual(self.session.sni.names(self.program.sni_item),
                         {"title": TITLE, "id": TITLE, "tooltip": ["", ""]})
        # What the program id names stays: the window class the desktop groups windows by.
        self.assertEqual(self.session.x.wm_class(self.program.main_window()),
                         ("maiduo-tv", "maiduo-tv"))

    def test_keep_on_top_and_skins_from_the_panel(self):
        main = self.program.main_window()
        self.choose("窗体前端显示")
        self.desktop.wait(lambda: ABOVE in self.desktop.wm_state(main),
                          message="keep on top from the panel's menu did not reach the window")
        self.assertEqual(self.state_of("窗体前端显示"), 1)
        self.choose("窗体前端显示")
        self.desktop.wait(lambda: ABOVE not in self.desktop.wm_state(main))
        self.assertEqual(self.state_of("窗体前端显示"), 0)

        before = self.program.grab_main()
        self.choose("更换皮肤", "水晶眩蓝")
        self.desktop.wait(lambda: self.state_of("更换皮肤", "水晶眩蓝") == 1)
        def restyled():
            after = self.program.grab_main()
            if (after.width, after.height) != (before.width, before.height):
                return True
            return before.difference(after) > 0.001
        self.desktop.wait(restyled, message="the skin chosen in the panel's menu did not change the window")
        self.choose("更换皮肤", "极速快车")
        self.desktop.wait(lambda: self.state_of("更换皮肤", "极速快车") == 1)
        self.assertEqual([self.state_of("更换皮肤", name) for name in SKIN_MENU], [1, 0, 0, 0, 0])
        self.shot("skin chosen from the panel")

    def test_pages_hide_show_and_about(self):
        for caption in ("官方主页", "用户帮助", "软件说明", "软件论坛"):
            self.choose(caption)
        self.assertEqual(self.browser.wait_for(4), list(self.hosts.link_pages().values()))

        self.choose("最小化")
        self.desktop.wait(lambda: not self.program.main_shown(), message="最小化 did not hide")
        # Hidden to the panel, which drew the icon, not minimised as where no tray shows it.
        self.desktop.wait(lambda: not self.program.in_taskbar(),
                          message="最小化 minimised the window as if no tray showed the icon")
        self.session.sni.activate(self.program.sni_item, "Activate")
        self.desktop.wait(self.program.main_shown, message="a click on the icon did not show it")
        self.choose("最小化")
        self.desktop.wait(lambda: not self.program.main_shown())
        self.session.sni.activate(self.program.sni_item, "SecondaryActivate")
        self.desktop.wait(self.program.main_shown, message="a middle click did not show it")

        self.choose("关于我们")
        about = self.desktop.wait(lambda: self.program.dialogs("关于我们"))[0]
        self.shot("about window")
        owner = self.session.x.cardinals(about, "WM_TRANSIENT_FOR")
        self.assertEqual(len(owner), 1, "the about window is transient for no window")
        self.assertEqual(self.session.x.title(owner[0]), TITLE)
        self.assertEqual(self.session.x.pid(owner[0]), self.program.pid)
        state = self.desktop.wm_state(about)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        self.assertIn("_NET_WM_STATE_MODAL", state)
        # The tray stays live while it is open.
        self.assertEqual([label for label, _, _ in entries(self.layout())], MENU)
        self.desktop.request_close(about)
        self.desktop.wait(lambda: not self.program.dialogs("关于我们"))

    def test_exit_from_the_panel(self):
        self.choose("退出")
        self.assertEqual(self.program.wait_exit(), 0)
        self.desktop.wait(lambda: self.session.sni.item_of(self.program.pid) is None,
                          message="the icon stayed in the panel after 退出")


class XfcePanelAfterTheProgramTest(DesktopTestCase):
    """The program starts before any tray: its icon, with the menu, comes with the panel."""
    session_class = XfceLaterPanelSession
    start_program = False

    def test_icon_and_menu_come_with_the_panel(self):
        program = self.start_program_run(wait=False)
        program.wait_page()
        self.assertIsNone(self.session.sni.item_of(program.pid))
        self.assertIsNone(program.tray_icon())
        self.session.start_panel()

        # The panel claims its XEmbed tray and registers its StatusNotifierItem host in either
        # order (on a busy machine the tray often comes first), and the toolkit speaks one
        # protocol for the whole run, the one of the first tray it meets. Either way the icon
        # and its whole menu are in the panel; each kind excludes the other.
        def icon():
            item = self.session.sni.item_of(program.pid)
            if item:
                return ("StatusNotifierItem", item)
            return ("XEmbed", None) if program.tray_icon() else None

        kind, item = self.desktop.wait(icon, timeout=60.0,
                                       message="the program's icon never came to the panel")
        if item:
            self.assertIsNone(program.tray_icon(), "an XEmbed icon besides the item")
            self.assertEqual([label for label, _, _ in entries(self.session.sni.layout(item))], MENU)
            self.shot(f"panel after the program, {kind}")
            self.session.sni.click(item, find(self.session.sni.layout(item), "退出")["id"])
        else:
            self.assertIsNone(self.session.sni.item_of(program.pid), "an item besides the icon")
            # The skinned menu at the docked icon, walked down to its last command.
            program.open_menu()
            self.shot(f"panel after the program, {kind}")
            program.choose("退出", open_menu=False)
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
