"""Portal page commands and pages that ask for a new window: each address goes to the
desktop's browser (a recording stand-in here), exactly once and exactly as given, while the
page in the main window stays as it was and a hidden main window stays hidden."""

import unittest
import urllib.parse

from harness.image import hex_colour
from harness.portal import TV_LAYOUT
from harness.program import TITLE
from harness.testcase import DesktopTestCase


def normal(url):
    """The address with an empty path written as "/": the same address to a browser."""
    parts = urllib.parse.urlsplit(url)
    return urllib.parse.urlunsplit(parts._replace(path=parts.path or "/"))


class LinksTest(DesktopTestCase):
    def assertOpenedInBrowser(self, url, page_before):
        """The browser got url and nothing else; the main page did not move or reload."""
        launched = self.browser.wait_for(1)
        self.assertEqual(len(launched), 1, f"browser launches: {launched}")
        self.assertEqual(normal(launched[0]), normal(url))
        if launched[0] != url:
            # Both spellings name the same page; say which one arrived.
            print(f"note: {url!r} arrived as {launched[0]!r}")
        # Nothing more happens: no second launch, no new window of the program.
        windows = len(self.program.dialogs())
        self.assertStays(lambda: len(self.browser.urls()) == 1
                         and len(self.program.dialogs()) == windows, 1.5)
        target = urllib.parse.urlsplit(normal(url))
        self.assertEqual(self.portal.requests(target.hostname, target.path), [],
                         "the program loaded the page itself")
        if page_before is not None:
            self.assertLess(page_before.difference(self.program.grab_main()), 0.01,
                            "the page in the main window changed")
        self.assertStartPageRequestedOnce()

    def test_page_commands_open_the_desktop_browser(self):
        program = self.program
        for n, (caption, url) in enumerate(self.hosts.link_pages().items()):
            with self.subTest(command=caption):
                self.browser.clear()
                before = program.grab_main()
                program.choose(caption, via="mouse" if n % 2 else "keys")
                self.assertOpenedInBrowser(url, before)
                self.assertShown()
                self.shot(f"after {caption}")

    def test_page_command_leaves_a_hidden_window_hidden(self):
        program = self.program
        program.choose("最小化")
        program.wait_main_window(shown=False)
        caption, url = "软件论坛", self.hosts.link_pages()["软件论坛"]
        program.choose(caption)
        self.assertOpenedInBrowser(url, None)
        self.assertStays(lambda: not program.main_shown(), 1.5, "the main window came back")
        self.assertHidden()
        program.click_icon(button=1)
        program.wait_main_window(shown=True)
        self.assertPageShown()

    def test_page_asking_for_a_new_window_opens_the_desktop_browser(self):
        program = self.program
        cases = [("blank_link", f"http://{self.hosts.main}/schedule"),
                 ("open_button", f"http://{self.hosts.tv}/popup")]
        for element, url in cases:
            with self.subTest(element=element):
                self.browser.clear()
                before = program.grab_main()
                origin = program.page_origin(before)
                x, y, w, h = TV_LAYOUT[element]
                self.desktop.click(origin[0] + x + w // 2, origin[1] + y + h // 2)
                self.assertOpenedInBrowser(url, None)
                # The click may leave a focus mark or hover look; the page itself is the same.
                self.desktop.move(origin[0] + 5, origin[1] + 300)
                self.assertPageShown()
                self.shot(f"after {element}")

    def test_without_a_desktop_browser_an_error_box_comes_and_the_program_goes_on(self):
        self.program.stop()
        self.portal.reset()
        program = self.program = self.start_program_run(browser=False)
        before = program.grab_main()
        program.choose("官方主页")
        box = self.desktop.wait(lambda: program.dialogs(TITLE), timeout=30,
                                message="no error box")[0]
        program.wait_painted(self.session.x.info(box))
        self.shot("error box")
        # OK, as a person presses it: the box closes and nothing else changed.
        self.desktop.activate(box)
        self.desktop.key("Return")
        self.desktop.wait(lambda: not program.dialogs(TITLE), message="the error box stayed")
        self.assertTrue(program.alive())
        self.assertShown()
        self.assertPageBack(before)
        self.assertStartPageRequestedOnce()
        program.choose("最小化")
        program.wait_main_window(shown=False)



# A page with an address of each kind, as bands of their own colour, top to bottom.
SCHEME_BANDS = [
    ("#c62828", '<a href="sftp://files.example/tv.ts">sftp</a>'),
    ("#2e7d32", '<a href="tel:+8610123456" target="_blank">tel</a>'),
    ("#1565c0", '<button onclick="window.open(\'steam://run/1\')">steam</button>'),
    ("#6a1b9a", '<a href="x-maiduo-launch:run" target="_blank">custom</a>'),
    ("#ef6c00", '<a href="{web}" target="_blank">web</a>'),
    ("#00838f", '<a href="mailto:tv@maiduo.example">mail</a>'),
]
SCHEME_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body {{ margin: 0; height: 100%; }}
body > * {{ display: block; box-sizing: border-box; width: 100%; height: 16%; border: 0;
  margin: 0; font-size: 20px; color: #fff; }}
{styles}
</style></head><body>{bands}</body></html>"""


class LinkSchemesTest(DesktopTestCase):
    """Only web and mail addresses leave the program: every other scheme a page opens (a link,
    a new window, window.open) is refused, and nothing happens for the viewer."""
    start_program = False

    def test_only_web_and_mail_addresses_reach_the_desktop(self):
        web = f"http://{self.hosts.main}/after"
        bands = [(colour, element.format(web=web)) for colour, element in SCHEME_BANDS]
        self.portal.publish(SCHEME_PAGE.format(
            styles="\n".join(f"body > :nth-child({i + 1}) {{ background: {c}; }}"
                             for i, (c, _) in enumerate(bands)),
            bands="".join(element for _, element in bands)))
        self.program = self.start_program_run(wait=False)
        program = self.program
        program.wait_main_window(shown=True)

        def click_band(index):
            colour = hex_colour(bands[index][0])
            found = self.desktop.wait(lambda: program.grab_main().find_run(colour, 40),
                                      message=f"band {index} is not on the page")
            image = program.grab_main()
            self.desktop.click(image.left + found[0] + 20, image.top + found[1] + 10)

        for index in range(4):
            click_band(index)
        # The web address goes out; being last, the refused ones were handled before it.
        click_band(4)
        self.assertEqual(self.browser.wait_for(1), [web])
        click_band(5)
        self.assertEqual(self.browser.wait_for(2), [web, "mailto:tv@maiduo.example"])
        log = program.log()
        for scheme in ("sftp", "tel", "steam", "x-maiduo-launch"):
            self.assertIn(f'refused to hand "{scheme}" address', log)
        self.assertTrue(program.alive())
        self.assertEqual(program.dialogs(TITLE), [], "the viewer was shown something")


if __name__ == "__main__":
    unittest.main()
