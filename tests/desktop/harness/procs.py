"""Child processes that never outlive the test that started them.

Every child runs in a process group of its own, so stopping it also stops whatever it
started (the browser engine's helper processes, for instance). The group leader gets
SIGKILL from the kernel when the test process dies, even by SIGKILL, so a killed test
leaves nothing behind.
"""

import atexit
import os
import shutil
import signal
import subprocess
import threading
import time

# setpriv (util-linux) sets the parent-death signal and then runs the program in the same
# process; a preexec_fn would do the same but is unsafe once the portal's threads run.
_SETPRIV = shutil.which("setpriv")

# Every child not yet stopped, newest last: stopped at interpreter exit and on SIGTERM or
# SIGHUP (a test runner's timeout), so even an interrupted test leaves nothing running.
_live = []
_cleanups = []
_handlers_installed = False


def stop_all():
    """Stops every child still running, newest first, then runs the registered cleanups."""
    while _live:
        _live[-1].stop(grace=3.0)
    while _cleanups:
        _cleanups.pop()()


def on_cleanup(function):
    """Runs function() at the latest when the interpreter exits or a stop signal arrives.

    Returns a callable that runs it now (once) instead.
    """
    def run_once():
        if function in _cleanups:
            _cleanups.remove(function)
            function()
    _install_handlers()
    _cleanups.append(function)
    return run_once


def _on_signal(signum, _frame):
    stop_all()
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)


def _install_handlers():
    global _handlers_installed
    if _handlers_installed or threading.current_thread() is not threading.main_thread():
        return
    _handlers_installed = True
    atexit.register(stop_all)
    for signum in (signal.SIGTERM, signal.SIGHUP):
        if signal.getsignal(signum) in (signal.SIG_DFL, None):
            signal.signal(signum, _on_signal)


class Child:
    """One started program and its process group."""

    def __init__(self, name, argv, env=None, cwd=None, log_path=None, pass_fds=(), talk=False):
        """talk: the child's standard input and output are pipes (popen.stdin, popen.stdout),
        for a helper that answers commands; its error output goes to the log."""
        self.name = name
        self.argv = list(argv)
        self.log_path = log_path
        log = open(log_path, "ab") if log_path else subprocess.DEVNULL
        # The log folder outlives runs and a name may be started again: the file keeps every
        # run, and this child's own output starts here.
        self.log_start = os.fstat(log.fileno()).st_size if log_path else 0
        try:
            wrapped = self.argv
            if _SETPRIV:
                wrapped = [_SETPRIV, "--pdeathsig", "KILL", "--"] + self.argv
            self.popen = subprocess.Popen(
                wrapped,
                env=env,
                cwd=cwd,
                stdin=subprocess.PIPE if talk else subprocess.DEVNULL,
                stdout=subprocess.PIPE if talk else log,
                stderr=log if talk else subprocess.STDOUT,
                text=talk or None,
                pass_fds=pass_fds,
                start_new_session=True,
            )
        finally:
            if log_path:
                log.close()
        self.pid = self.popen.pid
        _install_handlers()
        _live.append(self)

    def alive(self):
        return self.popen.poll() is None

    def returncode(self):
        """The exit status (negative: the signal that ended it), None while running."""
        return self.popen.poll()

    def wait(self, timeout):
        """The exit status, or None when the process still runs after timeout seconds."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def group_alive(self):
        """True while any process of the child's group is left (zombies do not count)."""
        for pid in _group_members(self.pid):
            if pid != self.pid or self.alive():
                return True
        return False

    def group_left(self):
        """The command lines of the group's processes still there (zombies do not count)."""
        left = []
        for pid in _group_members(self.pid):
            if pid == self.pid and not self.alive():
                continue
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    command = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
            except OSError:
                continue
            left.append(f"{pid}: {command.strip()[:200]}")
        return left

    def signal(self, sig):
        try:
            os.killpg(self.pid, sig)
        except ProcessLookupError:
            pass

    def stop(self, grace=10.0):
        """SIGTERM to the group, SIGKILL after grace seconds; returns the exit status."""
        if self.alive():
            self.signal(signal.SIGTERM)
            self.wait(grace)
        self.signal(signal.SIGKILL)
        code = self.wait(10.0)
        deadline = time.monotonic() + 5.0
        while self.group_alive() and time.monotonic() < deadline:
            self.signal(signal.SIGKILL)
            time.sleep(0.05)
        if self in _live:
            _live.remove(self)
        return code

    def log_text(self, limit=20000):
        """The tail of this child's output (none of an earlier run's in the same file)."""
        if not self.log_path or not os.path.exists(self.log_path):
            return ""
        with open(self.log_path, "rb") as f:
            f.seek(self.log_start)
            data = f.read()
        return data[-limit:].decode("utf-8", "replace")


def _group_members(pgid):
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # Fields after the command name, which is in parentheses and may hold spaces.
        fields = stat[stat.rfind(b")") + 2:].split()
        state, group = fields[0], int(fields[2])
        if group == pgid and state != b"Z":
            members.append(int(entry))
    return members


def wait_until(condition, timeout, interval=0.1, message=None):
    """Polls condition() until it returns a true value, which is returned.

    Raises TimeoutError with message (or the condition's name) when timeout seconds pass.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(message or f"timed out after {timeout:.0f} s waiting for "
                               f"{getattr(condition, '__name__', 'a condition')}")
        time.sleep(interval)
