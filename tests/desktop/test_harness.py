"""The harness itself, without the program: the desktop comes up with a tray and goes away
without a trace, the portal answers as a proxy and reaches nothing else, and the browser
stand-in records what it is asked to open by either route the toolkit takes."""

import http.client
import os
import subprocess
import unittest

from harness import BrowserStandIn, Hosts, Portal, Session


class HarnessTest(unittest.TestCase):
    def test_session_comes_up_with_a_tray_and_stops_completely(self):
        session = Session().start()
        try:
            self.assertTrue(session.tray_owner(), "nobody owns the tray selection")
            panel = session.tray_panel()
            self.assertTrue(panel.viewable)
            wm = session.x.cardinals(session.x.root, "_NET_SUPPORTING_WM_CHECK")
            self.assertEqual(session.x.title(wm[0]), "Openbox")
            image = session.desktop.grab()
            self.assertEqual(image.at_screen(5, 5), (0x3a, 0x6e, 0xa5))
            children = list(session._children)
        finally:
            session.stop()
        for child in children:
            self.assertFalse(child.group_alive(), f"{child.name} outlived the session")
        self.assertFalse(os.path.exists(session.dir))

    def test_portal_serves_the_hosts_as_a_proxy_and_nothing_else(self):
        hosts = Hosts("www.a.example", "tv.a.example", "bbs.a.example")
        with Portal(hosts) as portal:
            def get(url, method="GET"):
                conn = http.client.HTTPConnection("127.0.0.1", portal.port, timeout=10)
                conn.request(method, url)
                response = conn.getresponse()
                body = response.read()
                conn.close()
                return response.status, body

            status, body = get("http://www.a.example/tv")
            self.assertEqual(status, 200)
            self.assertIn("麦朵网络电视", body.decode())
            for url in ("http://www.a.example/", "http://tv.a.example/help",
                        "http://tv.a.example/what", "http://bbs.a.example/"):
                self.assertEqual(get(url)[0], 200, url)
            self.assertEqual(get("http://elsewhere.example/")[0], 502)
            self.assertEqual(get("www.a.example:443", "CONNECT")[0], 403)
            self.assertEqual(portal.count("www.a.example", "/tv"), 1)
            self.assertEqual(len(portal.requests("elsewhere.example")), 1)

    def test_browser_stand_in_records_both_routes(self):
        session = Session()  # only its folder and environment are used
        try:
            browser = BrowserStandIn(session.dir)
            env = browser.env({"PATH": os.environ["PATH"]})
            subprocess.run(["xdg-open", "http://www.maiduo.example/"], env=env, check=True)
            subprocess.run([env["BROWSER"], "http://bbs.maiduo.example"], env=env, check=True)
            self.assertEqual(browser.urls(), ["http://www.maiduo.example/",
                                              "http://bbs.maiduo.example"])
        finally:
            session.stop()


if __name__ == "__main__":
    unittest.main()
