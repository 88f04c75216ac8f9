"""Web notifications of a secure page, with a notification service on the desktop (a stand-in
on the session bus that writes down what it is asked): the page's request gets the program's
own question naming its origin, 允许 / 拒绝, kept for that origin across starts; an allowed
notification goes to the service in the program's name and icon with the origin under its
text, and a click on it shows the hidden main window and reaches the page's click handler."""

import json
import os
import shutil
import subprocess
import textwrap
import unittest

from harness.portal import TELL_SCRIPT, Portal
from harness.program import TITLE
from harness.sni import python_with_gi
from harness.testcase import DesktopTestCase

PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>麦朵网络电视 直播</title>
<style>html, body { margin: 0; height: 100%; background: #263238; }</style></head><body>
<script>""" + TELL_SCRIPT + """Notification.requestPermission().then(function (answer) {
  tell('permission', {answer: answer});
  if (answer !== 'granted') return;
  var n = new Notification('麦朵新闻', {body: '晚间新闻开始了', tag: 'news'});
  n.onshow = function () { tell('shown'); };
  n.onclick = function () { tell('clicked'); };
});
</script></body></html>"""

# Writes each call down as a line of JSON; a click is the signal the test sends itself.
FAKE_SERVICE = textwrap.dedent("""
    import json, sys
    from gi.repository import Gio, GLib
    out = open(sys.argv[1], "w", buffering=1)
    XML = '''<node><interface name="org.freedesktop.Notifications">
      <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/>
        <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
        <arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
        <arg type="u" direction="out"/></method>
      <method name="CloseNotification"><arg type="u" direction="in"/></method>
      <method name="GetCapabilities"><arg type="as" direction="out"/></method>
      <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
        <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
      <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
      <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    </interface></node>'''
    ids = [0]
    def call(conn, sender, path, iface, method, args, invocation):
        if method == "Notify":
            ids[0] += 1
            app, replaces, icon, summary, body, actions, hints, timeout = args.unpack()
            print(json.dumps({"id": ids[0], "app": app, "icon": icon, "summary": summary,
                              "body": body, "actions": actions}), file=out)
            invocation.return_value(GLib.Variant("(u)", (ids[0],)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "test", "1", "1.2")))
        else:
            invocation.return_value(None)
    def acquired(conn, name):
        conn.register_object("/org/freedesktop/Notifications",
                             Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call, None, None)
    def owned(conn, name):
        print(json.dumps({"ready": 1}), file=out)
    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                     Gio.BusNameOwnerFlags.NONE, acquired, owned, None)
    GLib.MainLoop().run()
""")


class NotificationsTest(DesktopTestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        cls.python = python_with_gi()
        if cls.python is None:
            raise unittest.SkipTest("no Python with the GObject bindings (python3-gi) for the service")
        super().setUpClass()
        # a secure page, as notifications need: the portal over https
        cls.portal.stop()
        cls.portal = Portal(cls.hosts, secure=True).start()
        cls.portal.serve(cls.hosts.main, "/secure", PAGE)
        cls.portal.publish("<script>location.replace('https://' + location.host + '/secure')</script>")

    def setUp(self):
        super().setUp()
        # each test's viewer answers for the first time: no profile kept from the one before
        shutil.rmtree(os.path.join(self.session.env()["XDG_DATA_HOME"], "maiduo-tv"), ignore_errors=True)
        self.calls = os.path.join(self.session.dir, f"notify-{self._testMethodName}.jsonl")
        open(self.calls, "w").close()
        service = self.session.spawn("notification-service", [self.python, "-c", FAKE_SERVICE, self.calls])
        self.addCleanup(service.stop)
        self.desktop.wait(lambda: {"ready": 1} in self.said(), message="the stand-in service did not start")

    def said(self):
        with open(self.calls, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def shown(self):
        return [call for call in self.said() if "id" in call]

    def run_program(self, name):
        self.program = self.start_program_run(wait=False, name=name)
        self.program.wait_main_window(shown=True)

    def answer_question(self, *keys):
        box = self.wait_dialog("the viewer was not asked")
        self.shot("question")
        self.answer_dialog(box, *keys)

    def test_allowed_shown_clicked_and_remembered(self):
        self.run_program("first")
        self.answer_question("shift+Tab", "Return")  # 允许 (拒绝 has the focus)
        self.assertEqual(self.portal.wait_event("permission")["answer"], "granted")
        self.portal.wait_event("shown")
        notification = self.desktop.wait(self.shown, message="nothing reached the service")[0]
        self.assertEqual(notification["app"], TITLE)
        self.assertEqual(notification["icon"], "maiduo-tv")
        self.assertEqual(notification["summary"], "麦朵新闻")
        self.assertEqual(notification["body"], f"晚间新闻开始了\n{self.hosts.main}")
        self.assertEqual(notification["actions"][0], "default")

        self.program.choose("最小化")
        self.program.wait_main_window(shown=False)
        subprocess.run(["gdbus", "emit", "--session", "--object-path", "/org/freedesktop/Notifications",
                        "--signal", "org.freedesktop.Notifications.ActionInvoked",
                        str(notification["id"]), "'default'"], env=self.session.env(), check=True)
        self.portal.wait_event("clicked")
        self.program.wait_main_window(shown=True)

        # the answer is kept: the next start asks nothing
        self.program.stop()
        self.portal.reset()
        self.run_program("again")
        self.assertEqual(self.portal.wait_event("permission")["answer"], "granted")
        self.assertEqual(self.program.dialogs(TITLE), [], "asked again")

    def test_refused_and_remembered(self):
        self.run_program("first")
        self.answer_question("Return")  # 拒绝, the default
        self.assertEqual(self.portal.wait_event("permission")["answer"], "denied")
        self.program.stop()
        self.portal.reset()
        self.run_program("again")
        self.assertEqual(self.portal.wait_event("permission")["answer"], "denied")
        self.assertEqual(self.program.dialogs(TITLE), [], "asked again")
        self.assertEqual(self.shown(), [])


if __name__ == "__main__":
    unittest.main()
