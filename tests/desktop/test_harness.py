"""The harness itself, without the program: the desktop comes up with a tray and goes away
without a trace, the portal answers as a proxy and reaches nothing else, and the browser
stand-in records what it is asked to open by either route the toolkit takes. The sway session
sees waybar's tray even when its own user cannot enter the checkout."""

import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

from harness import BrowserStandIn, Hosts, Portal, Session, procs, swaysession

HERE = os.path.dirname(os.path.abspath(__file__))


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

    def test_a_child_log_holds_only_its_own_run(self):
        # The log folder is kept between runs and a name may be started twice in one test:
        # what a test reads of a child's output must not count an earlier run's lines.
        folder = tempfile.mkdtemp(prefix="maiduo-harness-log-")
        try:
            path = os.path.join(folder, "program.log")
            for run in ("first", "second"):
                child = procs.Child(run, ["sh", "-c", f"echo {run} run; echo said once"],
                                    log_path=path)
                self.assertEqual(child.wait(60), 0)
                self.assertEqual(child.log_text(), f"{run} run\nsaid once\n")
                child.stop()
            with open(path, encoding="utf-8") as f:
                self.assertEqual(f.read().count("said once"), 2, "the file keeps every run")
        finally:
            shutil.rmtree(folder)

    @unittest.skipIf(os.geteuid() != 0, "the sway session runs as the caller when not root")
    @unittest.skipIf(swaysession.available(), swaysession.available())
    def test_sway_session_from_a_checkout_its_user_cannot_enter(self):
        # A clone under /root: its user reaches no file of the harness there.
        checkout = tempfile.mkdtemp(prefix="maiduo-private-checkout-")
        try:
            os.chmod(checkout, 0o700)
            shutil.copytree(os.path.join(HERE, "harness"), os.path.join(checkout, "harness"),
                            ignore=shutil.ignore_patterns("__pycache__"))
            script = textwrap.dedent("""\
                from harness.swaysession import SwaySession
                with SwaySession() as sway:
                    print(sway.sni.host_ready(), sway.sni.items())
                """)
            done = subprocess.run([sys.executable, "-c", script], cwd=checkout,
                                  capture_output=True, text=True, timeout=300,
                                  env=dict(os.environ, PYTHONPATH=checkout,
                                           PYTHONDONTWRITEBYTECODE="1"))
        finally:
            shutil.rmtree(checkout)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        self.assertEqual(done.stdout.strip(), "True []")


if __name__ == "__main__":
    unittest.main()
