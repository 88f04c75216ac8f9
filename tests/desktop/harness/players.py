"""The web players real portals use (video.js, shaka-player, hls.js ...), from npm, on pages of
the demo portal.

    players = Players.required(self, "video.js")       # skips the test when not installed
    players.serve(portal)                               # /_players/... on the main host
    portal.publish(players.page(portal.hosts, VIDEOJS_BODY))

scripts/setup-players.sh installs them (versions pinned in tests/players/package.json) into
tests/players/node_modules. The page's script reports to the portal as the channel page does
(`tell(name, fields)`, seen as portal.events(name)).
"""

import json
import os
import unittest

from .portal import TELL_SCRIPT, make_channel_video

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.abspath(os.path.join(HERE, "..", "..", "players", "node_modules"))

# What a page loads, by player: (served path, file in node_modules, content type).
FILES = {
    "video.js": [("/_players/video.min.js", "video.js/dist/video.min.js", "application/javascript"),
                 ("/_players/video-js.min.css", "video.js/dist/video-js.min.css", "text/css")],
    "shaka-player": [("/_players/shaka-player.ui.js", "shaka-player/dist/shaka-player.ui.js",
                      "application/javascript"),
                     ("/_players/controls.css", "shaka-player/dist/controls.css", "text/css")],
    "hls.js": [("/_players/hls.min.js", "hls.js/dist/hls.min.js", "application/javascript")],
}

# The clip the players play, looped (the channel's video: H.264 in MP4).
CLIP_PATH = "/_players/clip.mp4"


# What every page tells about itself: its visibility and full-screen changes with its size at
# that moment, and picture-in-picture coming and going on any video.
WATCH = """
document.addEventListener('visibilitychange', function () {
  tell('visibility', {state: document.visibilityState});
});
document.addEventListener('fullscreenchange', function () {
  tell('fullscreen', {on: document.fullscreenElement ? 1 : 0,
                      width: window.innerWidth, height: window.innerHeight});
});
document.addEventListener('enterpictureinpicture', function (e) {
  var w = e.pictureInPictureWindow;
  tell('pip', {on: 1, width: w ? w.width : -1, height: w ? w.height : -1});
}, true);
document.addEventListener('leavepictureinpicture', function () { tell('pip', {on: 0}); }, true);
"""


class Players:
    def __init__(self, folder=FOLDER):
        self.folder = folder

    @classmethod
    def required(cls, test, *names):
        """The players, or the test (a TestCase) is skipped saying why."""
        players = cls()
        missing = [n for n in names if not players.installed(n)]
        if missing:
            raise unittest.SkipTest(f"needs the web players {', '.join(missing)} from npm "
                                    "(scripts/setup-players.sh installs them)")
        return players

    def installed(self, name):
        return all(os.path.isfile(os.path.join(self.folder, f)) for _, f, _ in FILES[name])

    def version(self, name):
        with open(os.path.join(self.folder, name, "package.json"), encoding="utf-8") as f:
            return json.load(f)["version"]

    def serve(self, portal):
        """Every installed player's files and the clip, on the portal's main host."""
        for name, files in FILES.items():
            if not self.installed(name):
                continue
            for path, file, content_type in files:
                with open(os.path.join(self.folder, file), "rb") as f:
                    portal.serve(portal.hosts.main, path, f.read(), content_type)
        portal.serve(portal.hosts.main, CLIP_PATH, make_channel_video(), "video/mp4")


def page(head, body, script):
    """A TV page of the portal around a player: the reporting function and the watchers first."""
    return f"""<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>麦朵网络电视 直播</title>
<style>html, body {{ margin: 0; height: 100%; overflow: hidden; background: #101418; }}</style>
{head}</head>
<body>{body}
<script>{TELL_SCRIPT}{WATCH}{script}</script>
</body></html>
"""
