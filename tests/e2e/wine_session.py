"""One Wine prefix with a key recorder, for running the real hatkeys.exe.

Shared by the end-to-end runner and the demo. Everything the Windows
processes write goes to files: Wine's helper processes inherit standard
handles, so a pipe could stay open after the program has ended. Every wait
has a time limit, and whatever the session started is ended when it closes.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from golden import read_bytes  # noqa: E402,F401 (also for the runner and the demo)

# Scan codes of the keys hatkeys sends, as the key recorder reports them.
KEY_NAMES = {
    0x4B: "Left",
    0x4D: "Right",
    0x49: "PgUp",
    0x51: "PgDn",
    0x48: "Up",
    0x50: "Down",
    0x47: "Home",
}


class SessionError(Exception):
    pass


def windows_path(path):
    """The path as a Windows program sees it, through Wine's drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def program_name(pid):
    """The file name, in lower case, of the program that Linux process `pid`
    runs under Wine: its command line starts with the program's path,
    Windows's (Z:\\...) or the one it was started by, which Wine may write
    as one string with the arguments; '' once it has ended."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            first = f.read().split(b"\0")[0].decode("latin-1")
    except OSError:
        return ""
    path = re.match(r"(?i)(.*?\.exe)(\s|$)", first)
    return re.split(r"[\\/]", path.group(1) if path else first)[-1].lower()


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise SessionError("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(0.02)


def timed_key_events(raw):
    """(time in ms, direction, scan code, extended, injected) of each event."""
    events = []
    for line in raw.decode("latin-1").replace("\r", "").splitlines():
        parts = line.split()
        if len(parts) < 3 or parts[0] == "ready":
            continue
        events.append((float(parts[0]), parts[1], int(parts[2], 16), "ext" in parts[3:], "inj" in parts[3:]))
    return events


def key_events(raw):
    """Key recorder lines as "down Left ext": direction, key, flags.

    The time stamp is dropped; the injected flag is left out since every
    event of the program is injected, and an event that is not gets "real".
    """
    events = []
    for _, direction, scan, extended, injected in timed_key_events(raw):
        text = "%s %s" % (direction, KEY_NAMES.get(scan, "0x%02x" % scan))
        if extended:
            text += " ext"
        if not injected:
            text += " real"
        events.append(text)
    return events


class BusyWriter:
    """Another program's file beside the profiles, written all the time: a
    thread opens FILE, writes a line, closes it, `per_second` times a second
    (as near as the machine lets it), as a game's log or a synced folder
    does, until stop(). Nothing in it is a profile."""

    def __init__(self, path, per_second):
        import threading
        self.path, self.gap = path, 1.0 / per_second
        self.writes = 0
        self.started = time.monotonic()
        self.took = 0.0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._write, daemon=True)
        self._thread.start()

    def _write(self):
        due = time.monotonic()
        while not self._stop.is_set():
            with open(self.path, "w") as f:
                f.write("line %d\n" % self.writes)
            self.writes += 1
            due += self.gap
            left = due - time.monotonic()
            if left > 0:
                time.sleep(left)
            else:
                due = time.monotonic()  # behind: no burst to catch up

    def stop(self):
        self._stop.set()
        self._thread.join()
        self.took = time.monotonic() - self.started

    def note(self):
        return "%d writes beside the profile, %.0f a second" % (self.writes, self.writes / max(self.took, 1e-9))


class WineSession:
    """A fresh prefix in `work`, its server kept alive, a key recorder running."""

    def __init__(self, work, tools, log=print):
        self.work = os.path.abspath(work)
        self.tools = os.path.abspath(tools)
        self.log = log
        self.prefix = os.path.join(self.work, "prefix")
        self.keys_path = os.path.join(self.work, "keys.log")
        self.stop_path = os.path.join(self.work, "keys.stop")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
        self.env.pop("WINEDLLOVERRIDES", None)
        self.recorder = None
        self.server_started = False

    # -- life cycle ------------------------------------------------------

    def open(self, fresh=True, boot_timeout=240):
        """Prepares the prefix (anew, or only when there is none yet) and
        starts the key recorder."""
        reuse = not fresh and os.path.exists(os.path.join(self.prefix, "system.reg"))
        if not reuse:
            if os.path.exists(self.prefix):
                self._server("-k")
                shutil.rmtree(self.prefix)
            os.makedirs(self.prefix)
        start = time.monotonic()
        # A server that outlives each run, so that the next one starts in well
        # under a second; the key recorder keeps it busy for the whole session,
        # and if the session dies it still ends a minute after its last client.
        self._server("-p60")
        self.server_started = True
        if not reuse:
            status = self._run_logged(["wineboot", "-i"], "wineboot", boot_timeout)
            if status != 0:
                raise SessionError("wineboot -i failed with status %d (see %s/wineboot.err)" % (status, self.work))
            self.log("  prefix ready in %.1f s" % (time.monotonic() - start))
        self._start_recorder()

    def close(self):
        if self.recorder is not None:
            open(self.stop_path, "w").close()
            try:
                self.recorder.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._kill_group(self.recorder)
            self.recorder = None
        if self.server_started:
            self._server("-k")
            try:
                subprocess.run(["wineserver", "-w"], env=self.env, timeout=30,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                self.log("  warning: the wineserver of %s did not stop within 30 s" % self.prefix)
            self.server_started = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- keys ------------------------------------------------------------

    def keys_mark(self):
        return len(read_bytes(self.keys_path))

    def keys_since(self, mark, quiet=0.2, timeout=3.0):
        """The events recorded after `mark`, once the recorder has gone quiet."""
        return key_events(self.raw_keys_since(mark, quiet, timeout))

    def raw_keys_since(self, mark, quiet=0.2, timeout=3.0):
        deadline = time.monotonic() + timeout
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = len(read_bytes(self.keys_path))
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
            time.sleep(0.02)
        return read_bytes(self.keys_path)[mark:]

    # -- running a program ----------------------------------------------

    def start(self, exe, args, cwd, out, err, extra_env, append=False):
        """Starts `exe` with standard output and error in the files `out` and
        `err`; one file for both when they are the same path; with `append`,
        after what the files hold already."""
        env = dict(self.env, **extra_env)
        mode = "ab" if append else "wb"
        with open(out, mode) as o, open(err if err != out else os.devnull, mode) as e:
            return subprocess.Popen(["wine", exe] + list(args), cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                    stdout=o, stderr=o if err == out else e, start_new_session=True)

    def finish(self, proc, timeout):
        """The exit status, or None after killing a process that did not end."""
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self._kill_group(proc)
            return None

    def windows_pids(self, exe):
        """Linux processes running `exe`, found by its path: a 64-bit program
        shows its Windows path (Z:\\...), a 32-bit one the path it was started by."""
        pattern = re.sub(r"[^A-Za-z0-9]", ".", os.path.abspath(exe))
        found = subprocess.run(["pgrep", "-f", pattern], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, timeout=10)
        return [int(p) for p in found.stdout.split()]

    def interrupt(self, exe, program_only=False):
        """Ctrl+C for the running `exe`: SIGINT to its Linux process; with
        `program_only`, to the program's own process alone, not to the ones
        that started it with its path among their arguments (Wine's
        start.exe, a launcher)."""
        pids = self.windows_pids(exe)
        if program_only:
            pids = [pid for pid in pids if program_name(pid) == os.path.basename(exe).lower()]
        if not pids:
            raise SessionError("no running process of %s to interrupt" % exe)
        for pid in pids:
            os.kill(pid, signal.SIGINT)
        return pids

    def import_registry(self, text, path, timeout=30):
        """Writes `text` (a .reg file) to `path` and imports it into the prefix."""
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace("\n", "\r\n"))
        status = self._run_logged(["wine", "reg", "import", windows_path(path)], "reg-import", timeout)
        if status != 0:
            raise SessionError("reg import %s failed with status %d (see %s/reg-import.err)" % (path, status, self.work))

    # -- inside ----------------------------------------------------------

    def _server(self, option):
        subprocess.run(["wineserver", option], env=self.env, timeout=30, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _run_logged(self, command, name, timeout):
        with open(os.path.join(self.work, name + ".out"), "wb") as o, \
                open(os.path.join(self.work, name + ".err"), "wb") as e:
            proc = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=o, stderr=e,
                                    start_new_session=True)
        status = self.finish(proc, timeout)
        if status is None:
            raise SessionError("%s did not end within %d s" % (" ".join(command), timeout))
        return status

    def _start_recorder(self):
        for path in (self.keys_path, self.stop_path):
            if os.path.exists(path):
                os.remove(path)
        exe = os.path.join(self.tools, "key_recorder.exe")
        self.recorder = self.start(exe, [windows_path(self.keys_path), windows_path(self.stop_path)], self.work,
                                   os.path.join(self.work, "key_recorder.out"),
                                   os.path.join(self.work, "key_recorder.err"), {})
        # The first start of the desktop takes a few seconds.
        wait_for(lambda: read_bytes(self.keys_path).startswith(b"ready") or self.recorder.poll() is not None,
                 60, "the key recorder to be ready")
        if self.recorder.poll() is not None:
            raise SessionError("the key recorder ended at once: %s"
                               % read_bytes(os.path.join(self.work, "key_recorder.err")).decode("latin-1"))

    def _kill_group(self, proc):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
