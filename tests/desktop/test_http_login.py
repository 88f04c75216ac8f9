"""A frame of the TV page behind HTTP Basic authentication: the program's own login dialog asks,
naming the host and the server's realm; what the viewer types reaches the server and the frame
shows, and 取消 leaves the frame the server's 401 page."""

import base64
import unittest

from harness.image import hex_colour
from harness.program import TITLE
from harness.testcase import DesktopTestCase

HOST = "members.example.net"
PORT = 8081
REALM = "麦朵会员专区"
USER, PASSWORD = "viewer", "s3cret"
INSIDE, REFUSED = "#2e7d32", "#c62828"

TV_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body {{ margin: 0; height: 100%; background: #455a64; }}
iframe {{ display: block; width: 100%; height: 100%; border: 0; }}
</style></head><body><iframe src="http://{host}:{port}/members"></iframe></body></html>"""


def page(colour, text):
    return (f'<!DOCTYPE html><html><head><meta charset="utf-8"></head>'
            f'<body style="margin:0;background:{colour};font-size:24px">{text}</body></html>').encode()


def members(request):
    """The members' page for the right user and password, else the server's question."""
    given = next((v for k, v in request.headers.items() if k.lower() == "authorization"), "")
    wanted = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
    if given == wanted:
        return 200, "text/html; charset=utf-8", page(INSIDE, "会员节目"), []
    return (401, "text/html; charset=utf-8", page(REFUSED, "401 需要登录"),
            # http.server writes headers as Latin-1: these are the realm's UTF-8 bytes
            [("WWW-Authenticate", f'Basic realm="{REALM}"'.encode().decode("latin-1"))])


class HttpLoginTest(DesktopTestCase):
    start_program = False

    def setUp(self):
        super().setUp()
        self.portal.publish(TV_PAGE.format(host=HOST, port=PORT))
        self.portal.serve(HOST, "/members", members)
        self.program = self.start_program_run(
            wait=False, env={"QT_LOGGING_RULES": "maiduo.browser.debug=true"})
        self.program.wait_main_window(shown=True)

    def tearDown(self):
        super().tearDown()
        self.portal.unserve()

    def assertFrameShows(self, colour, what):
        self.desktop.wait(lambda: self.program.grab_main().find_run(hex_colour(colour), 200),
                          message=f"the frame does not show {what}")

    def test_login_reaches_the_server_and_the_frame_shows(self):
        box = self.wait_dialog("no login dialog", timeout=60)
        self.shot("login dialog")
        # what the dialog says: the frame's host with its port, the realm in quotes
        self.desktop.wait(lambda: "login asked" in self.program.log(), message="nothing logged")
        asked = [line for line in self.program.log().splitlines() if "login asked" in line][0]
        self.assertIn(f"{HOST}:{PORT} 要求登录", asked)
        self.assertIn(f"“{REALM}”", asked)
        self.answer_dialog(box, *USER, "Tab", *PASSWORD, "Return")  # 登录 is the default
        self.assertFrameShows(INSIDE, "the members' page")
        sent = self.portal.requests(HOST, "/members")[-1]
        self.assertEqual(sent.headers.get("Authorization"),
                         "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode())
        self.assertStays(lambda: not self.program.dialogs(TITLE), 1.0, "asked again")
        self.shot("members' page")

    def test_cancel_gives_the_frame_the_401(self):
        box = self.wait_dialog("no login dialog", timeout=60)
        self.answer_dialog(box, *"someone", "Escape")             # 取消, whatever was typed
        self.assertFrameShows(REFUSED, "the server's 401 page")
        self.shot("401 page")
        tried = [r.headers.get("Authorization") for r in self.portal.requests(HOST, "/members")]
        self.assertEqual(tried, [None], "credentials were sent after 取消")
        self.assertStays(lambda: not self.program.dialogs(TITLE), 1.0, "asked again")


if __name__ == "__main__":
    unittest.main()
