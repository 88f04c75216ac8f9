"""What the reliability tests share: a private copy of the program folder whose skins/ can be
spoiled at will, the bad skin corpus, the program's memory, and its message boxes.

The program folder of the build is never changed: every test runs a copy.
"""

import os
import shutil
import socket
import subprocess
import tempfile
import unittest

from harness import memory, procs
from harness.program import TITLE
from harness.testcase import program_dir

ABOUT_TITLE = "关于我们"
GOOD_SKIN = "水晶眩蓝"


class ProgramCopy:
    """A copy of the program folder; skins/<name>.skn of it can be made good or bad."""

    def __init__(self, parent):
        self.dir = os.path.join(parent, "program")
        shutil.copytree(program_dir(), self.dir, symlinks=False)
        self.skins = os.path.join(self.dir, "skins")
        os.makedirs(self.skins, exist_ok=True)
        self.originals = {}
        for name in os.listdir(self.skins):
            if name.endswith(".skn"):
                with open(os.path.join(self.skins, name), "rb") as f:
                    self.originals[name[:-4]] = f.read()

    def path(self, skin):
        return os.path.join(self.skins, f"{skin}.skn")

    def clear(self, skin):
        path = self.path(skin)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.unlink(path)

    def place(self, skin, kind, data=None):
        """Puts a file of the given kind under the skin's name: good, missing, folder,
        socket (exists but cannot be opened), link-loop (likewise), fifo (not a file: damaged)
        or bytes (data)."""
        self.clear(skin)
        path = self.path(skin)
        if kind == "good":
            self.write(skin, self.originals[skin])
        elif kind == "bytes":
            self.write(skin, data)
        elif kind == "folder":
            os.makedirs(path)
        elif kind == "socket":
            # open() of a socket fails with ENXIO, even for root.
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                s.bind(path)
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "link-loop":
            os.symlink(os.path.basename(path), path)
        elif kind != "missing":
            raise ValueError(kind)

    def write(self, skin, data):
        with open(self.path(skin), "wb") as f:
            f.write(data)


def bad_corpus(folder):
    """The bad skin corpus made from a shipped skin: [(name, bytes, expected outcome)].

    Outcomes: Loaded, Damaged (the older-skin-file message). Made by maiduo-badskins."""
    tool = os.environ.get("MAIDUO_BADSKINS")
    if not tool or not os.access(tool, os.X_OK):
        raise unittest.SkipTest("maiduo-badskins is not built (MAIDUO_BADSKINS)")
    os.makedirs(folder, exist_ok=True)
    good = os.path.join(program_dir(), "skins", f"{GOOD_SKIN}.skn")
    subprocess.run([tool, good, folder], check=True, timeout=300)
    corpus = []
    with open(os.path.join(folder, "manifest.tsv"), encoding="utf-8") as manifest:
        for line in manifest:
            name, expected = line.rstrip("\n").split("\t")
            with open(os.path.join(folder, f"{name}.skn"), "rb") as f:
                corpus.append((name, f.read(), expected))
    return corpus


# -- memory ------------------------------------------------------------------------------

# The program's memory: the harness's reader, used here as reliability.pss_kb and
# reliability.group_pss_kb.
pss_kb = memory.pss_kb
group_pss_kb = memory.group_pss_kb


# -- message boxes -----------------------------------------------------------------------

def is_red(pixel):
    r, g, b = pixel
    return r > 170 and g < 110 and b < 110


def box_kind(session, box):
    """"error" for a box with the error icon (the program's error box), "message" for a box
    without it (the engine's older-skin-file message)."""
    info = session.x.info(box)
    image = session.desktop.grab(info.geometry)
    red = sum(1 for y in range(image.height) for x in range(image.width)
              if is_red(image.pixel(x, y)))
    return "error" if red >= 40 else "message"


def wait_box(program, title=TITLE, timeout=8.0):
    """The first shown box titled title (not the main window), or None after timeout."""
    try:
        return procs.wait_until(lambda: program.dialogs(title), timeout, interval=0.1)[0]
    except TimeoutError:
        return None


def dismiss(session, program, box, key="Return"):
    """Presses the box's button with the keyboard, as a person would; waits until it is gone."""
    session.desktop.activate(box)
    session.desktop.key(key)
    procs.wait_until(lambda: box not in program.dialogs(), 15.0,
                     message="the box stayed open after its button was pressed")


# -- files -------------------------------------------------------------------------------

def listing(*folders, skip=()):
    """{path: (size, mtime)} of every file under the folders, skipping paths under skip."""
    seen = {}
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            if any(root.startswith(s) for s in skip):
                continue
            for name in files + dirs:
                path = os.path.join(root, name)
                try:
                    st = os.lstat(path)
                except OSError:
                    continue
                seen[path] = (st.st_size if not os.path.isdir(path) else 0,
                              st.st_mtime_ns if not os.path.isdir(path) else 0)
    return seen


def report_dir():
    folder = os.environ.get("MAIDUO_REPORT_DIR") or os.path.join(tempfile.gettempdir(),
                                                                 "maiduo-reliability")
    os.makedirs(folder, exist_ok=True)
    return folder
