"""The desktop's media controls reach the TV: the program is a media player on the session bus
that a real client (playerctl) lists, whose status follows the channel, whose play/pause reaches
the page (its own media session handlers where it set them), and whose Raise and Quit do what
the tray's left click and 退出 do. When the session bus is started anew, the player is on the new
one, and the program goes on as before."""

import shutil
import subprocess
import unittest

from harness.portal import CHANNEL_LAYOUT, CHANNEL_SESSION_TITLE
from harness.testcase import DesktopTestCase

PLAYER = "maiduo_tv"
BUS_NAME = "org.mpris.MediaPlayer2." + PLAYER


@unittest.skipUnless(shutil.which("playerctl") and shutil.which("dbus-send"),
                     "needs playerctl and dbus-send (scripts/setup-deps.sh installs them)")
class MediaControlsTest(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.portal.start_channel(sound=True)

    def setUp(self):
        super().setUp()
        self.portal.wait_event("playing")

    # -- helpers ------------------------------------------------------------------------

    def run_on_bus(self, *argv):
        done = subprocess.run(argv, env=self.session.env(), capture_output=True, text=True,
                              timeout=30, stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout.strip()

    def players(self):
        code, out = self.run_on_bus("playerctl", "--list-all")
        return out.split() if code == 0 else []

    def playerctl(self, *args):
        return self.run_on_bus("playerctl", "--player", PLAYER, *args)[1]

    def call(self, method):
        code, out = self.run_on_bus("dbus-send", "--session", "--print-reply", f"--dest={BUS_NAME}",
                                    "/org/mpris/MediaPlayer2", f"org.mpris.MediaPlayer2.{method}")
        self.assertEqual(code, 0, f"{method}: {out}")

    def wait_status(self, status):
        self.desktop.wait(lambda: self.playerctl("status") == status,
                          message=f"the player's status did not become {status} "
                                  f"(is {self.playerctl('status')!r})")

    def session_actions(self):
        return [e["action"] for e in self.portal.events("session")]

    # -- tests --------------------------------------------------------------------------

    def test_player_follows_and_controls_the_channel(self):
        self.desktop.wait(lambda: PLAYER in self.players(),
                          message=f"playerctl does not list {PLAYER}: {self.players()}")
        self.wait_status("Playing")
        # One player for one TV: not the browser engine's own as well (Qt 6.8 has one).
        self.assertStays(lambda: self.players() == [PLAYER], seconds=3,
                         msg="more than one media player is listed")
        self.assertEqual(self.playerctl("metadata", "title"), CHANNEL_SESSION_TITLE)
        trackid = self.playerctl("metadata", "mpris:trackid")

        # Play/pause goes to the page's own pause handler, which pauses the video.
        paused = len(self.portal.events("pause"))
        self.playerctl("play-pause")
        self.desktop.wait(lambda: len(self.portal.events("pause")) > paused,
                          message="the video was not paused")
        self.wait_status("Paused")
        self.assertEqual(self.session_actions(), ["pause"])
        paused_at = float(self.portal.events("pause")[-1]["time"])
        self.shot("paused")

        # Hidden to the tray, the player still answers; Raise shows the window.
        self.program.choose("最小化")
        self.desktop.wait(lambda: not self.program.main_shown(), message="the window stayed")
        self.assertEqual(self.playerctl("status"), "Paused")
        self.call("Raise")
        self.desktop.wait(self.program.main_shown, message="Raise did not show the window")
        self.assertShown()

        # Playing again starts where it paused: the video stood still meanwhile.
        playing = len(self.portal.events("playing"))
        self.playerctl("play")
        self.desktop.wait(lambda: len(self.portal.events("playing")) > playing,
                          message="the video did not play again")
        self.wait_status("Playing")
        self.assertEqual(self.session_actions(), ["pause", "play"])
        resumed_at = float(self.portal.events("playing")[-1]["time"])
        self.assertLess(abs(resumed_at - paused_at), 0.5,
                        f"paused at {paused_at} s, played again from {resumed_at} s")
        self.assertEqual(self.playerctl("metadata", "mpris:trackid"), trackid,
                         "the same channel changed its track id")

        # Stop: the page has no stop handler, so the program pauses the element itself.
        paused = len(self.portal.events("pause"))
        self.playerctl("stop")
        self.desktop.wait(lambda: len(self.portal.events("pause")) > paused,
                          message="stop did not pause the video")
        self.wait_status("Stopped")
        self.shot("stopped")

    def test_full_screen_keeps_the_controls(self):
        origin = self.program.page_origin()
        x, y, w, h = CHANNEL_LAYOUT["fullscreen"]
        self.desktop.click(origin[0] + x + w // 2, origin[1] + y + h // 2)
        self.desktop.wait(self.program.full_screen_windows, message="no full-screen window")
        self.wait_status("Playing")
        paused = len(self.portal.events("pause"))
        self.playerctl("pause")
        self.desktop.wait(lambda: len(self.portal.events("pause")) > paused,
                          message="the video was not paused in full screen")
        self.wait_status("Paused")
        self.assertTrue(self.program.full_screen_windows(), "pausing left full screen")
        self.shot("paused full screen")

    def test_player_comes_back_with_a_new_session_bus(self):
        self.desktop.wait(lambda: PLAYER in self.players(), message=f"{PLAYER} is not listed")
        self.wait_status("Playing")
        before = self.session.bus_address
        self.session.restart_bus()
        self.assertNotEqual(self.session.bus_address, before, "the new bus has the old one's id")
        self.desktop.wait(lambda: PLAYER in self.players() or not self.program.alive(),
                          message=f"playerctl does not list {PLAYER} on the new bus: {self.players()}")
        self.assertTrue(self.program.alive(), "the program ended with its bus (status "
                        f"{self.program.child.returncode()}):\n" + self.program.log()[-2000:])
        self.wait_status("Playing")
        self.assertEqual(self.playerctl("metadata", "title"), CHANNEL_SESSION_TITLE)

        # Its controls reach the page over the new bus.
        paused = len(self.portal.events("pause"))
        self.playerctl("pause")
        self.desktop.wait(lambda: len(self.portal.events("pause")) > paused,
                          message="the video was not paused from the new bus")
        self.wait_status("Paused")
        self.call("Raise")
        self.assertShown()
        # The rest of the program goes on as before: the tray's icon, its menu, the window.
        self.assertEqual(len(self.desktop.docked_icons(self.program.pid)), 1)
        self.program.choose("最小化")
        self.desktop.wait(lambda: not self.program.main_shown(), message="the window stayed")
        self.program.click_icon()
        self.desktop.wait(self.program.main_shown, message="the icon did not show the window")
        self.assertIn("the media player is offered on a new session bus", self.program.log())
        self.shot("paused from the new bus")

    def test_quit_ends_the_program_and_its_name(self):
        self.desktop.wait(lambda: PLAYER in self.players(), message=f"{PLAYER} is not listed")
        self.call("Quit")
        self.assertEqual(self.program.wait_exit(timeout=60), 0, self.program.log()[-3000:])
        self.assertNotIn(PLAYER, self.players())
        self.desktop.wait(lambda: not self.desktop.docked_icons(self.program.pid),
                          message="the icon stayed in the tray")


if __name__ == "__main__":
    unittest.main()
