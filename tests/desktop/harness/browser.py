"""A stand-in for the desktop's default browser that records the addresses it is given.

The toolkit opens an address in the desktop browser by running `xdg-open URL` when that
command exists, else the program named by $DEFAULT_BROWSER or $BROWSER. The stand-in
answers to all three: a folder with an `xdg-open` goes first on PATH, and both variables
name the same recording script. Each launch appends one line, its arguments separated by
tabs, to the record file.
"""

import os
import stat
import time

_SCRIPT = """#!/bin/sh
# Stand-in for the desktop browser: records its arguments, one launch per line.
{{
  printf '%s' "$1"
  shift
  for arg in "$@"; do printf '\\t%s' "$arg"; done
  printf '\\n'
}} >> '{record}'
"""


class BrowserStandIn:
    def __init__(self, folder):
        self.folder = os.path.join(folder, "browser-stand-in")
        os.makedirs(self.folder, exist_ok=True)
        self.record = os.path.join(self.folder, "launches.txt")
        open(self.record, "w").close()
        self.script = os.path.join(self.folder, "browser")
        with open(self.script, "w") as f:
            f.write(_SCRIPT.format(record=self.record.replace("'", "'\\''")))
        os.chmod(self.script, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP)
        self.bin = os.path.join(self.folder, "bin")
        os.makedirs(self.bin, exist_ok=True)
        link = os.path.join(self.bin, "xdg-open")
        if not os.path.exists(link):
            os.symlink(self.script, link)

    def env(self, base):
        """base (a program's environment) with every route to the browser leading here."""
        env = dict(base)
        env["PATH"] = self.bin + os.pathsep + env.get("PATH", os.defpath)
        env["BROWSER"] = self.script
        env["DEFAULT_BROWSER"] = self.script
        return env

    def launches(self):
        """Every launch so far: a list of argument lists."""
        with open(self.record, encoding="utf-8") as f:
            return [line.rstrip("\n").split("\t") for line in f if line.strip()]

    def urls(self):
        """The first argument of every launch: the addresses opened, in order."""
        return [args[0] for args in self.launches()]

    def clear(self):
        open(self.record, "w").close()

    def wait_for(self, count=1, timeout=30.0):
        """Waits until at least count launches were recorded; returns the URLs."""
        deadline = time.monotonic() + timeout
        while len(self.urls()) < count:
            if time.monotonic() >= deadline:
                raise TimeoutError(f"the browser was launched {len(self.urls())} times, "
                                   f"expected {count}, within {timeout:.0f} s")
            time.sleep(0.1)
        return self.urls()
