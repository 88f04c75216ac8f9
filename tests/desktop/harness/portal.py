"""The local demo portal: an HTTP server on 127.0.0.1 that is also the browser's proxy.

The program runs with the browser engine's proxy set to this server, so it asks for
`GET http://www.maiduo.example/tv` here, the start page really loads, and every request
(host and path) is recorded for the tests. Nothing leaves the machine: a host that is not
one of the portal's three gets an error page, and CONNECT (https) is refused, unless
Portal(secure=True): then CONNECT to one of the three is answered over TLS with a certificate
the portal makes itself (the browser is told to take it: --ignore-certificate-errors), so a
page can be at https://<main host>/... and be a secure context.

    with Portal(Hosts.from_env()) as portal:
        portal.proxy_url          # "http://127.0.0.1:PORT"
        portal.count(hosts.main, "/tv")

Pages: the TV page (/tv on the main host: header, channel list, a player showing colour
bars, a link with target=_blank and a window.open button at known places, see TV_LAYOUT),
the home page (/ on the main host), help (/help) and description (/what) on the TV host,
and the forum (any path on the forum host).

A real channel (start_channel()): a short video made with ffmpeg when asked for, played
through Media Source Extensions in a loop over the player's colour bars (the video shows the
same bars, with a box moving below them), plus the controls a viewer uses around it
(CHANNEL_LAYOUT: download, print, a page dialog, full screen; the space bar pauses and
plays, the f key takes the player to the whole screen and back; a channel in the list loads
/tv?channel=N in the same page). The channel's page tells the portal what happens in it (video
playing or paused, keys, presses and where they land, full screen, the context menu, the
cookie and local storage it finds, the answer to a notification permission) as requests for
/_portal/event on the main host: events(name) reads them back. login(name) makes the TV page
set a lasting cookie and a session cookie; outage(True) makes the main host drop every
connection unanswered (a network failure), until outage(False).

Control, for tests in other processes (requests straight to the server, not proxied):
    GET  /_control/requests   the recorded requests as JSON
    POST /_control/publish    a new version of the TV page (body: its HTML, or empty for
                              the next built-in colour theme); with live=True the open page
                              notices within a second and reloads itself
    POST /_control/reset      forget the recorded requests
    POST /_control/outage     body "1" or "0": the main host fails or answers again
"""

import html
import http.server
import json
import os
import shutil
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from .image import hex_colour


class Hosts:
    """The portal's three host names, as the program was built with them."""

    DEFAULTS = ("www.maiduo.example", "tv.maiduo.example", "bbs.maiduo.example")

    def __init__(self, main=DEFAULTS[0], tv=DEFAULTS[1], forum=DEFAULTS[2]):
        self.main, self.tv, self.forum = main.lower(), tv.lower(), forum.lower()

    @classmethod
    def from_env(cls, env=os.environ):
        """From MAIDUO_MAIN_HOST, MAIDUO_TV_HOST, MAIDUO_FORUM_HOST (set by CTest)."""
        d = cls.DEFAULTS
        return cls(env.get("MAIDUO_MAIN_HOST") or d[0], env.get("MAIDUO_TV_HOST") or d[1],
                   env.get("MAIDUO_FORUM_HOST") or d[2])

    @classmethod
    def from_cmake_cache(cls, build_dir):
        """From a build folder's CMakeCache.txt; the defaults where it says nothing."""
        values = {}
        try:
            with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
                for line in f:
                    name, _, value = line.strip().partition("=")
                    if name.startswith("MAIDUO_") and "_HOST:" in name:
                        values[name.split(":")[0]] = value
        except OSError:
            pass
        return cls.from_env(values)

    @property
    def start_page(self):
        return f"http://{self.main}/tv"

    def link_pages(self):
        """The tray menu's page commands: caption -> the address the browser must get."""
        return {"官方主页": f"http://{self.main}/", "用户帮助": f"http://{self.tv}/help",
                "软件说明": f"http://{self.tv}/what", "软件论坛": f"http://{self.forum}"}


# Where the TV page draws what, in page (viewport) pixels: x, y, width, height.
TV_LAYOUT = {
    "header": (0, 0, 758, 56),
    "channels": (0, 56, 200, 485),
    "player": (216, 72, 526, 320),
    "blank_link": (216, 412, 240, 44),     # <a target="_blank">
    "open_button": (472, 412, 240, 44),    # window.open(...)
}
# Colour bars across the upper part of the player, left to right.
BAR_COLOURS = ["#ffffff", "#ffff00", "#00ffff", "#00ff00", "#ff00ff", "#ff0000", "#0000ff"]

# The channel's controls under the player (page pixels), shown with start_channel().
CHANNEL_LAYOUT = {
    "download": (216, 470, 120, 36),       # a link to a file the portal sends as attachment
    "print": (344, 470, 120, 36),          # window.print()
    "dialog": (472, 470, 120, 36),         # confirm, prompt, then alert
    "fullscreen": (600, 470, 112, 36),     # the player asks for the whole screen
}
# The video: the player's size, bars over its upper 66 %, a white box moving below them.
CHANNEL_SIZE = (528, 320)
CHANNEL_SECONDS = 4
CHANNEL_UNDER = "#202020"
DOWNLOAD_NAME = "maiduo-guide.txt"
DOWNLOAD_BODY = "麦朵网络电视 节目指南\n".encode() * 64

THEMES = [
    {"name": "rose", "header": "#e6005c", "channels": "#ff9800", "background": "#10163a",
     "link": "#00bfa5", "button": "#7c4dff"},
    {"name": "sea", "header": "#0077c2", "channels": "#26a69a", "background": "#1b1b1b",
     "link": "#ffca28", "button": "#ef5350"},
]

TV_CHANNELS = ["麦朵综合", "麦朵新闻", "麦朵体育", "麦朵电影", "麦朵少儿", "麦朵音乐", "麦朵戏曲"]


class Request:
    __slots__ = ("method", "host", "path", "query", "target", "time", "proxied", "cookie",
                 "headers")

    def __init__(self, method, host, path, query, target, proxied, cookie="", headers=None):
        self.method, self.host, self.path, self.query = method, host, path, query
        self.target, self.proxied, self.time = target, proxied, time.time()
        self.cookie = cookie
        self.headers = headers or {}

    def params(self):
        """The query as a dict (last value wins)."""
        return dict(urllib.parse.parse_qsl(self.query, keep_blank_values=True))

    def as_dict(self):
        return {k: getattr(self, k) for k in self.__slots__}

    def __repr__(self):
        return f"<{self.method} {self.host}{self.path}{'?' + self.query if self.query else ''}>"


class Portal:
    def __init__(self, hosts=None, live=False, log_path=None, secure=False):
        self.hosts = hosts or Hosts()
        self.secure = secure
        self._tls = _tls_context() if secure else None
        self.live = live
        self.log_path = log_path
        self._lock = threading.Lock()
        self._requests = []
        self._version = 1
        self._theme = 0
        self._custom_tv_html = None
        self._server = None
        self._thread = None
        self._channel = None      # the video's bytes once start_channel() made it
        self._report_quality = False
        self._sound = False
        self._login = None
        self._outage = False
        self._extra = {}          # (host, path) -> (status, content type, body, headers)

    # -- life cycle -------------------------------------------------------------------

    def start(self):
        portal = self

        class Handler(_Handler):
            pass

        Handler.portal = portal
        self._server = _Server(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever,
                                        kwargs={"poll_interval": 0.2}, daemon=True,
                                        name="portal")
        self._thread.start()
        return self

    def start_channel(self, size=CHANNEL_SIZE, rate=25, report_quality=False, sound=False):
        """Makes the channel's video (ffmpeg) and puts the player on the TV page. With
        report_quality the page tells its frame counts every second (event "quality":
        total, dropped), for the benchmark. With sound the channel has a tone, plays
        unmuted, and the page names the programme in its media session
        (CHANNEL_SESSION_TITLE) with play and pause handlers of its own, each of which tells
        the portal (event "session": action) before it acts."""
        data = make_channel_video(size, rate, sound)
        with self._lock:
            self._channel = data
            self._report_quality = report_quality
            self._sound = sound
            self._version += 1
        return self

    @property
    def channel(self):
        return self._channel is not None

    def login(self, name):
        """From now on the TV page sets the cookies of a viewer logged in as name (None: no
        cookies are set any more; what the browser keeps stays)."""
        with self._lock:
            self._login = name

    def serve(self, host, path, body, content_type="text/html; charset=utf-8", status=200,
              headers=()):
        """From now on host+path answers with this (any host, such as an ad server's, so a
        test page can hold a cross-origin frame). body: str (sent as UTF-8) or bytes, or a
        function of the Request returning (status, content type, body, headers)."""
        if isinstance(body, str):
            body = body.encode("utf-8")
        with self._lock:
            self._extra[(host.lower(), path)] = (status, content_type, body, list(headers))

    def unserve(self):
        """Forgets every page given to serve()."""
        with self._lock:
            self._extra.clear()

    def _served(self, request):
        with self._lock:
            found = self._extra.get((request.host, request.path))
        if found is None:
            return None
        status, content_type, body, headers = found
        if callable(body):
            return body(request)
        return status, content_type, body, headers

    def outage(self, on):
        """While on, every connection to the main host is dropped without an answer."""
        with self._lock:
            self._outage = bool(on)

    def events(self, name=None):
        """What the channel's page told: [dict of the event's fields], oldest first."""
        found = []
        for r in self.requests(self.hosts.main, "/_portal/event"):
            fields = r.params()
            if name is None or fields.get("name") == name:
                found.append(fields)
        return found

    def wait_event(self, name, timeout=60.0, where=None):
        """Waits for an event of that name (for which where(fields) holds); returns it."""
        deadline = time.monotonic() + timeout
        while True:
            for fields in reversed(self.events(name)):
                if where is None or where(fields):
                    return fields
            if time.monotonic() >= deadline:
                raise TimeoutError(f"the page told no {name!r} event in {timeout:.0f} s; it "
                                   f"told: {self.events()[-20:]}")
            time.sleep(0.1)

    def stop(self):
        if self._server is not None:
            self._server.shutdown()
            self._server.server_close()
            self._server = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    @property
    def proxy_url(self):
        return f"http://127.0.0.1:{self.port}"

    def chromium_flags(self):
        """QTWEBENGINE_CHROMIUM_FLAGS for a program that must see only this portal."""
        return " ".join([
            f"--proxy-server={self.proxy_url}",
            # Nothing bypasses the proxy, so no name is ever looked up elsewhere.
            "--proxy-bypass-list=<-loopback>",
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-breakpad",
        ] + (["--ignore-certificate-errors"] if self.secure else []))

    # -- what was asked for -----------------------------------------------------------

    def requests(self, host=None, path=None, method=None):
        with self._lock:
            found = list(self._requests)
        return [r for r in found
                if (host is None or r.host == host.lower())
                and (path is None or r.path == path)
                and (method is None or r.method == method)]

    def count(self, host, path, method="GET"):
        return len(self.requests(host, path, method))

    def reset(self):
        with self._lock:
            self._requests.clear()

    def wait_for(self, host, path, timeout=60.0, count=1):
        """Waits until at least count GET requests for host+path arrived; returns them."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.requests(host, path, "GET")
            if len(found) >= count:
                return found
            if time.monotonic() >= deadline:
                raise TimeoutError(f"the portal saw no request for {host}{path} in "
                                   f"{timeout:.0f} s; it saw: {self.requests()}")
            time.sleep(0.1)

    def _record(self, request):
        with self._lock:
            self._requests.append(request)
        if self.log_path:
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(f"{time.strftime('%H:%M:%S')} {request.method} {request.target}\n")

    # -- changing the TV page ---------------------------------------------------------

    def publish(self, tv_html=None):
        """A new version of the TV page: the given HTML, or the next built-in theme."""
        with self._lock:
            if tv_html is None:
                self._theme = (self._theme + 1) % len(THEMES)
            self._custom_tv_html = tv_html
            self._version += 1
            return self._version

    @property
    def theme(self):
        """The colours of the TV page as now served, as (r, g, b) tuples."""
        with self._lock:
            theme = THEMES[self._theme]
        return {k: hex_colour(v) if v.startswith("#") else v for k, v in theme.items()}

    def tv_points(self):
        """[(x, y, colour)] in page pixels that identify the TV page as now served."""
        theme = self.theme
        hx, hy, hw, hh = TV_LAYOUT["header"]
        cx, cy, cw, ch = TV_LAYOUT["channels"]
        px, py, pw, ph = TV_LAYOUT["player"]
        lx, ly, lw, lh = TV_LAYOUT["blank_link"]
        bx, by, bw, bh = TV_LAYOUT["open_button"]
        points = [(hx + hw - 20, hy + hh // 2, theme["header"]),
                  (cx + cw - 12, cy + ch - 30, theme["channels"]),
                  (lx + 10, ly + lh // 2, theme["link"]),
                  (bx + 10, by + bh // 2, theme["button"])]
        bar_width = pw / len(BAR_COLOURS)
        for i, colour in enumerate(BAR_COLOURS):
            points.append((int(px + bar_width * (i + 0.5)), py + ph // 3, hex_colour(colour)))
        return points

    # -- the pages ----------------------------------------------------------------------

    def page_for(self, host, path):
        """(status, content type, body) for a proxied request."""
        h = self.hosts
        if host == h.main and path == "/tv":
            return 200, "text/html; charset=utf-8", self._tv_page().encode()
        if host == h.main and path == "/_portal/event":
            return 204, "text/plain", b""
        if host == h.main and path == "/_portal/channel.mp4" and self._channel is not None:
            return 200, "video/mp4", self._channel
        if host == h.main and path == "/_portal/" + DOWNLOAD_NAME:
            return 200, "text/plain; charset=utf-8", DOWNLOAD_BODY
        if host == h.main and path == "/_portal/version":
            return 200, "text/plain", str(self._version).encode()
        if path == "/favicon.ico":
            return 404, "text/plain", b"no icon"
        if host == h.main and path == "/":
            return 200, "text/html; charset=utf-8", _simple_page(
                "麦朵网络 官方主页", "#2e7d32", "欢迎来到麦朵网络。").encode()
        if host == h.tv and path == "/help":
            return 200, "text/html; charset=utf-8", _simple_page(
                "用户帮助", "#1565c0", "右键点击托盘图标打开菜单。").encode()
        if host == h.tv and path == "/what":
            return 200, "text/html; charset=utf-8", _simple_page(
                "软件说明", "#6a1b9a", "麦朵网络电视：在桌面上看电视。").encode()
        if host == h.forum:
            return 200, "text/html; charset=utf-8", _simple_page(
                "麦朵论坛", "#ad1457", "论坛页面：" + html.escape(path)).encode()
        if host in (h.main, h.tv):
            return 200, "text/html; charset=utf-8", _simple_page(
                "麦朵网络", "#455a64", "页面：" + html.escape(host + path)).encode()
        return 502, "text/plain", b"not a portal host; this proxy reaches nothing else\n"

    def _tv_page(self):
        with self._lock:
            if self._custom_tv_html is not None:
                return self._custom_tv_html
            theme = THEMES[self._theme]
            version = self._version
            channel = self._channel is not None
            quality = self._report_quality
            sound = self._sound
        return _tv_page(self.hosts, theme, version if self.live else None, channel, quality, sound)

    def headers_for(self, host, path):
        """Extra response headers of a proxied request."""
        h = self.hosts
        with self._lock:
            login = self._login
        if host == h.main and path == "/tv" and login:
            return [("Set-Cookie", f"maiduo_login={login}; Max-Age=31536000; Path=/"),
                    ("Set-Cookie", f"maiduo_session=s-{login}; Path=/")]
        if host == h.main and path == "/_portal/" + DOWNLOAD_NAME:
            return [("Content-Disposition", f'attachment; filename="{DOWNLOAD_NAME}"')]
        return []

    def down(self, host):
        with self._lock:
            return self._outage and host == self.hosts.main


class _Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that goes (a program ending, a page left) drops its connections midway.
        if isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            return
        super().handle_error(request, client_address)


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    portal = None  # set on the per-portal subclass

    def log_message(self, *args):
        pass

    def _reply(self, status, content_type, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _handle(self):
        target = self.path
        parts = urllib.parse.urlsplit(target)
        proxied = bool(parts.scheme)
        if proxied:
            host = (parts.hostname or "").lower()
        else:
            host = (self.headers.get("Host") or "").split(":")[0].lower()
        path = parts.path or "/"
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if not proxied and host in ("127.0.0.1", "localhost") and path.startswith("/_control/"):
            return self._control(path, body)
        request = Request(self.command, host, path, parts.query, target, proxied,
                          self.headers.get("Cookie") or "", dict(self.headers.items()))
        self.portal._record(request)
        served = self.portal._served(request)
        if served is not None:
            status, content_type, page, extra = served
            return self._reply(status, content_type, page, extra)
        if self.portal.down(host):
            # no answer at all: the browser sees a network failure, not an error page
            self.close_connection = True
            return
        status, content_type, page = self.portal.page_for(host, path)
        self._reply(status, content_type, page, self.portal.headers_for(host, path))

    def _control(self, path, body):
        portal = self.portal
        if path == "/_control/requests":
            data = json.dumps([r.as_dict() for r in portal.requests()], ensure_ascii=False)
            return self._reply(200, "application/json", data.encode())
        if path == "/_control/publish" and self.command == "POST":
            version = portal.publish(body.decode("utf-8") if body else None)
            return self._reply(200, "text/plain", str(version).encode())
        if path == "/_control/reset" and self.command == "POST":
            portal.reset()
            return self._reply(200, "text/plain", b"ok")
        if path == "/_control/outage" and self.command == "POST":
            portal.outage(body.strip() == b"1")
            return self._reply(200, "text/plain", b"ok")
        return self._reply(404, "text/plain", b"unknown control\n")

    do_GET = do_HEAD = do_POST = _handle

    def do_CONNECT(self):
        host = self.path.split(":")[0].lower()
        self.portal._record(Request("CONNECT", host, "", "", self.path, True))
        hosts = self.portal.hosts
        if self.portal._tls is not None and host in (hosts.main, hosts.tv, hosts.forum):
            return self._tunnel()
        self.send_response(403)
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True


    def _tunnel(self):
        """The CONNECT's connection becomes a TLS server whose requests are the portal's."""
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        try:
            self.connection = self.portal._tls.wrap_socket(self.connection, server_side=True)
        except (ssl.SSLError, OSError):
            self.close_connection = True
            return
        self.rfile = self.connection.makefile("rb", self.rbufsize)
        self.wfile = socketserver._SocketWriter(self.connection)
        self.close_connection = False
        while not self.close_connection:
            try:
                self.handle_one_request()
            except (ssl.SSLError, OSError):
                break
        self.close_connection = True
        self.connection.close()


_TLS_LOCK = threading.Lock()
_TLS_FILES = []


def _tls_context():
    """A server context with a self-signed certificate (openssl), made once per process."""
    with _TLS_LOCK:
        if not _TLS_FILES:
            folder = tempfile.mkdtemp(prefix="maiduo-portal-tls-")
            key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                            "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=maiduo.example"],
                           check=True, capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
            _TLS_FILES[:] = [cert, key]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*_TLS_FILES)
    return context


def _simple_page(title, colour, text):
    return f"""<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>{title}</title>
<style>
body {{ margin: 0; font-family: sans-serif; background: #fafafa; color: #222; }}
header {{ background: {colour}; color: #fff; padding: 24px 32px; font-size: 28px; }}
p {{ padding: 8px 32px; font-size: 18px; }}
</style></head>
<body><header>{title}</header><p>{text}</p></body></html>
"""


_CHANNEL_LOCK = threading.Lock()
_CHANNEL_VIDEOS = {}


def make_channel_video(size=CHANNEL_SIZE, rate=25, sound=False):
    """The channel's video as fragmented MP4 (H.264, with sound an AAC tone beside it), made
    once per process, size and sound with ffmpeg."""
    with _CHANNEL_LOCK:
        if (size, rate, sound) in _CHANNEL_VIDEOS:
            return _CHANNEL_VIDEOS[size, rate, sound]
        ffmpeg = shutil.which("ffmpeg")
        if not ffmpeg:
            raise RuntimeError("the channel needs ffmpeg (scripts/setup-deps.sh installs it)")
        w, h = size
        bars_h = round(h * 0.66)
        edges = [round(i * w / len(BAR_COLOURS)) for i in range(len(BAR_COLOURS) + 1)]
        boxes = ",".join(
            f"drawbox=x={edges[i]}:y=0:w={edges[i + 1] - edges[i]}:h={bars_h}"
            f":color=0x{colour[1:]}:t=fill" for i, colour in enumerate(BAR_COLOURS))
        box = 48
        travel = w - box
        graph = (f"color=c=0x{CHANNEL_UNDER[1:]}:s={w}x{h}:r={rate}:d={CHANNEL_SECONDS},{boxes}[bg];"
                 f"color=c=white:s={box}x{box}:r={rate}:d={CHANNEL_SECONDS}[box];"
                 f"[bg][box]overlay=x='{travel}*t/{CHANNEL_SECONDS}':y={bars_h + 24},"
                 # tagged with the matrix it is converted with, so that the browser shows
                 # the bars' colours back
                 "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p")
        tone = (["-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=44100:duration={CHANNEL_SECONDS}",
                 "-c:a", "aac", "-b:a", "64k"] if sound else [])
        with tempfile.TemporaryDirectory(prefix="maiduo-channel-") as folder:
            out = os.path.join(folder, "channel.mp4")
            subprocess.run(
                [ffmpeg, "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", graph] + tone
                + ["-c:v", "libx264", "-profile:v", "baseline", "-preset", "veryfast",
                 "-crf", "18", "-g", str(rate), "-colorspace", "bt709", "-color_primaries", "bt709",
                 "-color_trc", "bt709", "-color_range", "tv",
                 "-movflags", "frag_keyframe+empty_moov+default_base_moof", "-f", "mp4", out],
                check=True, timeout=120, stdin=subprocess.DEVNULL)
            with open(out, "rb") as f:
                _CHANNEL_VIDEOS[size, rate, sound] = f.read()
        return _CHANNEL_VIDEOS[size, rate, sound]


# A page's reports to the portal: tell(name, {field: value, ...}) becomes the event NAME with
# those fields (Portal.events). Pages served from the portal put it in their script.
TELL_SCRIPT = """
function tell(name, fields) {
  var q = 'name=' + encodeURIComponent(name);
  for (var k in (fields || {})) q += '&' + k + '=' + encodeURIComponent(fields[k]);
  fetch('/_portal/event?' + q, {cache: 'no-store'}).catch(function () {});
}
"""

# The channel's script: the looping MSE player and the page's reports to the portal.
_CHANNEL_SCRIPT = TELL_SCRIPT + """
(function () {
  var video = document.getElementById('live');
  var type = video.muted ? 'video/mp4; codecs="avc1.42C01E"' : 'video/mp4; codecs="avc1.42C01E, mp4a.40.2"';
  ['playing', 'pause', 'ended'].forEach(function (t) {
    video.addEventListener(t, function () { tell(t, {time: video.currentTime.toFixed(1)}); });
  });
  if (!window.MediaSource || !MediaSource.isTypeSupported(type)) {
    tell('unsupported', {type: type});
    return;
  }
  var source = new MediaSource();
  video.src = URL.createObjectURL(source);
  source.addEventListener('sourceopen', function () {
    var buffer = source.addSourceBuffer(type);
    fetch('/_portal/channel.mp4').then(function (r) { return r.arrayBuffer(); })
      .then(function (data) {
        // live TV: the clip again and again, a few seconds ahead, the past let go
        function feed() {
          if (buffer.updating) return;
          var n = buffer.buffered.length;
          var end = n ? buffer.buffered.end(n - 1) : 0;
          if (end - video.currentTime > 6) {
            if (n && video.currentTime - buffer.buffered.start(0) > 30)
              buffer.remove(0, video.currentTime - 20);
            return;
          }
          buffer.timestampOffset = end;
          buffer.appendBuffer(data);
        }
        buffer.addEventListener('updateend', feed);
        video.addEventListener('timeupdate', feed);
        feed();
        var played = video.play();
        if (played) played.catch(function (e) { tell('refused', {why: String(e)}); });
      });
  });
})();
document.addEventListener('keydown', function (e) {
  if (e.key === ' ') {
    var v = document.getElementById('live');
    if (v.paused) v.play(); else v.pause();
  }
  // as video sites do: f takes the player to the whole screen and back
  if (e.key === 'f') {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.getElementById('player').requestFullscreen();
  }
  tell('keydown', {key: e.key, code: e.code, trusted: e.isTrusted ? 1 : 0,
                   full: document.fullscreenElement ? 1 : 0});
}, true);
document.addEventListener('fullscreenchange', function () {
  tell('fullscreen', {on: document.fullscreenElement ? 1 : 0,
                      width: window.innerWidth, height: window.innerHeight});
});
// Where a press lands, in page pixels, with the page's size: where no picture of the screen
// can be had (a headless Wayland compositor), this shows where the page's window is.
document.addEventListener('pointerdown', function (e) {
  tell('pointerdown', {x: Math.round(e.clientX), y: Math.round(e.clientY), button: e.button,
                       width: window.innerWidth, height: window.innerHeight});
}, true);
document.addEventListener('contextmenu', function (e) {
  tell('contextmenu', {x: e.clientX, y: e.clientY, sx: e.screenX, sy: e.screenY,
                       wx: window.screenX, wy: window.screenY});
});
Array.prototype.forEach.call(document.querySelectorAll('#channels li'), function (li, i) {
  li.addEventListener('click', function () { location.href = '/tv?channel=' + (i + 1); });
});
document.getElementById('fs').addEventListener('click', function () {
  document.getElementById('player').requestFullscreen();
});
document.getElementById('ask').addEventListener('click', function () {
  var ok = confirm('要切换到麦朵新闻吗？');
  var name = prompt('您的名字：', '观众');
  alert('欢迎收看麦朵网络电视');
  tell('dialogs', {confirm: ok ? 1 : 0, prompt: name === null ? '(null)' : name});
});
document.getElementById('print').addEventListener('click', function () {
  window.print();
  tell('printed');
});
if (!localStorage.getItem('maiduo_first')) localStorage.setItem('maiduo_first', String(Date.now()));
tell('load', {cookie: document.cookie, first: localStorage.getItem('maiduo_first')});
// Who the page saw, kept in local storage too: a test can look for it on disk.
var seenLogin = document.cookie.match(/maiduo_login=([^;]*)/);
if (seenLogin) localStorage.setItem('maiduo_seen', seenLogin[1]);
if (window.Notification)
  Notification.requestPermission().then(function (p) { tell('notification', {answer: p}); });
"""


# The programme as the channel with sound names it, and its own play and pause.
CHANNEL_SESSION_TITLE = "麦朵综合 · 节目测试信号"
_SESSION_SCRIPT = """
navigator.mediaSession.metadata = new MediaMetadata({title: '%s'});
['play', 'pause'].forEach(function (action) {
  navigator.mediaSession.setActionHandler(action, function () {
    tell('session', {action: action});
    var v = document.getElementById('live');
    if (action === 'play') v.play(); else v.pause();
  });
});
""" % CHANNEL_SESSION_TITLE


# The channel's frame counts every second, for the benchmark's dropped frames.
_QUALITY_SCRIPT = """
setInterval(function () {
  var q = document.getElementById('live').getVideoPlaybackQuality();
  tell('quality', {total: q.totalVideoFrames, dropped: q.droppedVideoFrames});
}, 1000);
"""


def _tv_page(hosts, theme, live_version, channel=False, quality=False, sound=False):
    t = theme
    lay = {k: dict(zip(("x", "y", "w", "h"), v)) for k, v in TV_LAYOUT.items()}
    bars = "".join(f'<div style="background:{c}"></div>' for c in BAR_COLOURS)
    channels = "".join(
        f'<li{" class=on" if i == 0 else ""}>{i + 1:02d}&nbsp;&nbsp;{html.escape(name)}</li>'
        for i, name in enumerate(TV_CHANNELS))
    live = ""
    if live_version is not None:
        live = f"""<script>
setInterval(function () {{
  fetch('/_portal/version', {{cache: 'no-store'}}).then(function (r) {{ return r.text(); }})
    .then(function (v) {{ if (v.trim() !== '{live_version}') location.reload(); }})
    .catch(function () {{}});
}}, 700);
</script>"""

    def box(name):
        b = lay[name] if name in lay else dict(zip(("x", "y", "w", "h"), CHANNEL_LAYOUT[name]))
        return f"left:{b['x']}px;top:{b['y']}px;width:{b['w']}px;height:{b['h']}px;"

    controls = ""
    if channel:
        controls = f"""<style>
#live {{ position: absolute; left: 0; top: 0; width: 100%; height: 100%; object-fit: fill; }}
#footer {{ display: none; }}
.ctl {{ position: absolute; box-sizing: border-box; background: #37474f; color: #fff;
  font-size: 15px; border: 0; border-radius: 4px; font-family: inherit; line-height: 36px;
  text-align: center; text-decoration: none; outline: none; }}
</style>
<a id="dl" class="ctl" style="{box('download')}" href="/_portal/{DOWNLOAD_NAME}">节目指南下载</a>
<button id="print" class="ctl" style="{box('print')}">打印</button>
<button id="ask" class="ctl" style="{box('dialog')}">互动</button>
<button id="fs" class="ctl" style="{box('fullscreen')}">全屏</button>
<script>{_CHANNEL_SCRIPT}{_QUALITY_SCRIPT if quality else ""}{_SESSION_SCRIPT if sound else ""}</script>"""

    return f"""<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>麦朵网络电视 直播</title>
<style>
html, body {{ margin: 0; height: 100%; overflow: hidden; background: {t['background']};
  font-family: "WenQuanYi Micro Hei", sans-serif; cursor: default; user-select: none; }}
.abs {{ position: absolute; box-sizing: border-box; }}
#header {{ {box('header')} background: {t['header']}; color: #fff; font-size: 24px;
  line-height: 56px; padding-left: 20px; font-weight: bold; }}
#header span {{ font-size: 14px; font-weight: normal; margin-left: 16px; }}
#channels {{ {box('channels')} background: {t['channels']}; margin: 0; padding: 8px 0;
  list-style: none; color: #222; font-size: 16px; }}
#channels li {{ height: 34px; line-height: 34px; padding-left: 18px; margin-right: 24px; }}
#channels li.on {{ background: rgba(255, 255, 255, 0.55); font-weight: bold; }}
#player {{ {box('player')} background: #000; border: 0; }}
#bars {{ position: absolute; left: 0; top: 0; right: 0; height: 66%; display: flex; }}
#bars div {{ flex: 1; }}
#under {{ position: absolute; left: 0; top: 66%; right: 0; bottom: 0; background: #202020;
  color: #ddd; font-size: 15px; padding: 14px 18px; box-sizing: border-box; }}
#blank {{ {box('blank_link')} background: {t['link']}; color: #fff; font-size: 17px;
  line-height: 44px; text-align: center; text-decoration: none; border-radius: 4px; }}
#open {{ {box('open_button')} background: {t['button']}; color: #fff; font-size: 17px;
  border: 0; border-radius: 4px; font-family: inherit; outline: none; }}
#footer {{ position: absolute; left: 216px; top: 476px; color: #aab; font-size: 13px; }}
</style></head>
<body>
<div id="header" class="abs">麦朵网络电视<span>正在直播 · 麦朵综合</span></div>
<ul id="channels" class="abs">{channels}</ul>
<div id="player" class="abs"><div id="bars">{bars}</div>
  <div id="under">麦朵综合 · 节目测试信号</div>{f'<video id="live"{"" if sound else " muted"} playsinline></video>' if channel else ''}</div>
<a id="blank" class="abs" href="http://{hosts.main}/schedule" target="_blank">节目单（新窗口）</a>
<button id="open" class="abs" onclick="window.open('http://{hosts.tv}/popup', 'maiduo_popup')">
  弹出窗口</button>
<div id="footer">麦朵网络 · 本地演示门户</div>
{live}
{controls}
</body></html>
"""
