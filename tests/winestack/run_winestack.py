#!/usr/bin/env python3
"""Runs the cases of tests/winestack/cases against one build of hatkeys.exe on
Wine's own joystick stack: Wine's winmm, dinput, hid and winebus, with the
scripted SDL library under winebus and the key recorder of the e2e tests.

    run_winestack.py --exe build/windows-x64/hatkeys.exe --tools build/windows-x64/e2e \\
                     --sdl build/native/tests/winestack/sdl --work build/native/tests/winestack/x64 [CASE ...]

One Wine prefix and one wineserver serve every case: the library takes its
commands live, from a FIFO, and before each case the runner unplugs what the
last one left and plugs in the case's sticks. The case format is told in
tests/winestack/README.md. Exits 0 when every case passes, 1 when one fails,
2 when the cases could not be run at all.
"""

import argparse
import fnmatch
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, os.path.dirname(HERE))
from golden import diff, press_faults, shown  # noqa: E402
from run_cases import product_version  # noqa: E402
from wine_session import (BusyWriter, KEY_NAMES, SessionError, WineSession, key_events, program_name,  # noqa: E402
                          read_bytes, timed_key_events, wait_for, windows_path)

START_TIMEOUT = 20      # s: for the program to print what a step awaits, at most
EXIT_TIMEOUT = 20       # s: for a program that ends by itself, or after Ctrl+C
DELIVERY_TIMEOUT = 10   # s: for winebus to take a command from the library
LISTED_TIMEOUT = 20     # s: for Wine to list the sticks plugged in before a case
UNPLUG_APART_S = 0.5    # s: between two sticks unplugged after a case
DROPPED_TIMEOUT = 10    # s: for Wine to drop those of the last case (it took 4 s at most here)
QUIET_S = 0.25          # s: the key recorder has gone quiet
POLL_S = 0.002          # s: how often the runner looks at the program's output

# Latency goals on this stack (ms), with slack for a machine that runs other
# tests beside these: the figures are printed, the goals held loosely.
LATENCY_GOALS = {
    # poll interval (None: none given): (median, 90th percentile) at most.
    # The pass reads the stick's last HID report, which the wait took in as
    # Raw Input rang, a median 0.55 ms after winebus's event: measured, median
    # 0.5 to 0.9 ms and 90th percentile 0.7 to 5.0 ms on a busy machine (load
    # 3 to 11), the same with poll 10, which must do no worse. Through the
    # joystick service the median was 2 to 4 ms: the median's bound is the
    # one that tells.
    None: (2.0, 8.0),
    10: (2.0, 8.0),
}


# From a window taking the focus to the first key: without the foreground
# event (Wine 8 sends none) the program sees the change at its next pass,
# at most the poll interval later; then the key's road, as for the hat.
FOCUS_LATENCY_MARGIN_MS = 100.0

# At rest: wake-ups a pass at most (the wait and two queries), and a second
# of Wine's own threads in the process (measured: about 20).
REST_WAKES_A_PASS = 3
REST_WAKES_OF_WINE = 20


def now_ms():
    """CLOCK_MONOTONIC_RAW in ms: the library's clock, and under Wine the
    performance counter's, by which the key recorder stamps its events."""
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW) * 1000.0


class CaseError(Exception):
    pass


class StaleDevices(CaseError):
    """Wine still lists a stick that winebus was told is gone: its server
    has to go, or every later case would see that stick too."""


class Stack:
    """The scripted SDL library as seen from the runner: commands into its
    FIFO, and its log of what winebus took."""

    def __init__(self, work):
        self.fifo = os.path.join(work, "sdl-commands")
        self.log = os.path.join(work, "sdl.log")
        self.script = os.path.join(work, "sdl-script")
        for path in (self.fifo, self.log):
            if os.path.exists(path):
                os.remove(path)
        os.mkfifo(self.fifo)
        open(self.script, "w").close()  # no stick until a case plugs one
        self.present = []  # keys of the sticks plugged in, in plug order
        self.known = {}  # key: its ids, as --list shows them
        self.shape = {}  # key: (buttons, hats)
        self.read_at = 0

    def env(self, sdl_dir):
        ld = os.environ.get("LD_LIBRARY_PATH")
        return {"LD_LIBRARY_PATH": sdl_dir + (":" + ld if ld else ""), "HATKEYS_SDL_SCRIPT": self.script,
                "HATKEYS_SDL_COMMANDS": self.fifo, "HATKEYS_SDL_LOG": self.log}

    def mark(self):
        return len(read_bytes(self.log))

    def lines_since(self, mark):
        out = []
        for line in read_bytes(self.log)[mark:].decode("latin-1").splitlines():
            stamp, _, text = line.partition(" ")
            out.append((float(stamp), text))
        return out

    def send(self, command):
        """Sends one command and waits until winebus has taken its event;
        the time it did, by the library's log."""
        words = command.split()
        if words[0] == "plug" and len(words) == 2 and words[1] not in self.known:
            raise CaseError("plug %s: an unknown stick needs its ids, buttons, hats and name" % words[1])
        mark = self.mark()
        fd = os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
        try:
            os.write(fd, (command + "\n").encode())
        finally:
            os.close(fd)
        head = " ".join(words[:2])
        found = []

        def taken():
            for t, text in self.lines_since(mark):
                if text.startswith("error "):
                    raise CaseError("the SDL library refused %r: %s" % (command, text))
                if text.startswith(head):
                    found.append(t)
                    return True
            return False
        try:
            wait_for(taken, DELIVERY_TIMEOUT, "winebus to take %r" % command)
        except SessionError as e:
            raise CaseError(str(e))
        if words[0] == "plug":
            self.present.append(words[1])
            if len(words) > 2:
                self.known[words[1]] = ("%s:%s" % (words[2], words[3])).upper()
                self.shape[words[1]] = (int(words[4]), int(words[5]))
        elif words[0] == "unplug":
            self.present.remove(words[1])
        return found[0]

    def ids(self):
        return [self.known[key] for key in self.present]

    def unplug_all(self):
        # One at a time: Wine 8 here kept now and then the second of two
        # sticks unplugged within milliseconds of each other.
        for i, key in enumerate(list(self.present)):
            if i:
                time.sleep(UNPLUG_APART_S)
            self.send("unplug " + key)


class Output:
    """The program's standard output and error, each new line stamped when
    the runner saw it (every few milliseconds), on the library's clock; a
    line rewritten in place after a CR counts as a new line."""

    def __init__(self, paths):
        self.paths = paths
        self.lines = []  # (time, stream, text)
        self.tails = {}  # stream: (time, the line shown after its last CR)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        seen = {name: 0 for name in self.paths}
        while True:
            stopping = self._stop.is_set()
            for name, path in self.paths.items():
                data = read_bytes(path)
                # A line ends at LF, or at a CR alone: --watch rewrites its
                # one line in place, each version after a CR.
                end = max(data.rfind(b"\n"), data.rfind(b"\r")) + 1
                if end > seen[name]:
                    t = now_ms()
                    text = data[seen[name]:end].decode("latin-1").replace("\r\n", "\n").replace("\r", "\n")
                    for line in text.splitlines():
                        if line:
                            self.lines.append((t, name, line))
                    seen[name] = end
                # What follows a CR is the line shown now, whole once
                # flushed, though no line end follows it yet.
                tail = data[end:].decode("latin-1") if data[end - 1:end] == b"\r" else ""
                if tail and (name not in self.tails or self.tails[name][1] != tail):
                    self.tails[name] = (now_ms(), tail)
            if stopping:
                return
            time.sleep(POLL_S)

    def since(self, t, text):
        # The lines are bytes as latin-1; a step's text is UTF-8.
        text = text.encode("utf-8").decode("latin-1")
        shown = list(self.lines) + [(s, name, line) for name, (s, line) in list(self.tails.items())]
        return [(s, line) for s, _, line in shown if s >= t and text in line]

    def close(self):
        self._stop.set()
        self._thread.join()


def parse_steps(path):
    """The steps of a case: (line number, words, indented lines after it)."""
    steps = []
    for number, raw in enumerate(read_bytes(path).decode("utf-8").splitlines(), 1):
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        if raw[0] in " \t":
            if not steps:
                raise SessionError("%s:%d: an indented line without its step" % (path, number))
            steps[-1][2].append(" ".join(raw.split("#", 1)[0].split()))
            continue
        steps.append((number, raw.split("#", 1)[0].split(), []))
    return [(n, w, [x for x in more if x]) for n, w, more in steps]


MEASUREMENTS = {"latency", "rest", "focus-latency", "cost", "rest-beside-a-bare-poller", "presses"}
STEPS = {"stick", "start", "hat", "button", "plug", "unplug", "sleep", "await", "absent", "keys", "interrupt",
         "exit", "latency", "rest", "focus-latency", "window", "focus", "close", "write", "replace", "remove",
         "agree", "cost", "again", "taskkill", "kill", "relay", "writer", "presses", "claim", "mkdir", "rmtree", "move",
         "rest-beside-a-bare-poller"}

# The calls of the program that `start minimised` traces with Wine's relay
# (+relay, limited to these): the console window's, and the console check
# that only the program makes, which tells its thread from the launcher's.
RELAY_KEY = "HKCU\\Software\\Wine\\Debug"
RELAY_CALLS = "kernel32.GetConsoleProcessList;kernel32.GetConsoleWindow;user32.IsIconic;user32.ShowWindow;" \
              "user32.FlashWindowEx"
WINDOW_TIMEOUT = 20     # s: for a window program to start, or to take the focus

# Wine has a foreground window only with a display driver: its null driver,
# set in the prefix before the desktop starts.
DISPLAY_KEY = "HKCU\\Software\\Wine\\Drivers"
DISPLAY_SETTING = b'"Graphics"="null"'


def other_build_tools(tools):
    """The test tools of the other Windows build: build/windows-x86/e2e
    beside build/windows-x64/e2e."""
    for mine, other in (("windows-x64", "windows-x86"), ("windows-x86", "windows-x64")):
        if mine in tools:
            found = tools.replace(mine, other)
            if os.path.isfile(os.path.join(found, "focus_window.exe")):
                return found
    raise CaseError("no window program of the other build beside %s (build both windows presets)" % tools)


class Windows:
    """The window programs of a case: copies of focus_window.exe under the
    names the profiles match, each told what to do by a file in `control`
    and saying what it did in its log there (tests/e2e/win/focus_window.cpp)."""

    def __init__(self, session, here):
        self.session, self.here = session, here
        self.control = os.path.join(here, "control")
        self.games = os.path.join(here, "games")
        self.procs = {}

    def log(self, name):
        out = []
        for line in read_bytes(os.path.join(self.control, name + ".log")).decode("latin-1").splitlines():
            stamp, _, text = line.partition(" ")
            out.append((float(stamp), text))
        return out

    def start(self, name, options=()):
        """Starts window program `name`. Options: "other", the program of
        the other Windows build (32-bit beside a 64-bit program, and the
        other way round); "inside HOST", its window a child of window
        program HOST's."""
        os.makedirs(self.control, exist_ok=True)
        os.makedirs(self.games, exist_ok=True)
        exe = os.path.join(self.games, name)
        tools, host = self.session.tools, []
        words = list(options)
        while words:
            word = words.pop(0)
            if word == "other":
                tools = other_build_tools(tools)
            elif word == "inside" and words:
                host = [words.pop(0)]
            else:
                raise CaseError("window %s: options are other and inside HOST, not %r" % (name, " ".join(options)))
        shutil.copy2(os.path.join(tools, "focus_window.exe"), exe)
        self.procs[name] = self.session.start(exe, [windows_path(self.control)] + host, self.games,
                                              os.path.join(self.here, name + ".out"),
                                              os.path.join(self.here, name + ".err"), {})
        try:
            wait_for(lambda: any(t == "ready" for _, t in self.log(name)) or self.procs[name].poll() is not None,
                     WINDOW_TIMEOUT, "%s to open its window" % name)
        except SessionError as e:
            raise CaseError(str(e))
        if self.procs[name].poll() is not None:
            raise CaseError("%s ended at once: %s" % (name, read_bytes(os.path.join(self.here, name + ".err"))
                                                      .decode("latin-1").strip()))

    def command(self, name, command):
        """Tells window program `name` to do `command`; the time it said it
        had done it, and what it said."""
        if name not in self.procs:
            raise CaseError("no window program %s (a window step starts one)" % name)
        seen = len(self.log(name))
        temporary = os.path.join(self.control, name + ".new")
        with open(temporary, "w") as f:
            f.write(command + "\n")
        os.replace(temporary, os.path.join(self.control, name + ".cmd"))
        try:
            wait_for(lambda: len(self.log(name)) > seen, WINDOW_TIMEOUT, "%s to do %r" % (name, command))
        except SessionError as e:
            raise CaseError(str(e))
        return self.log(name)[seen]

    def close(self):
        for name, proc in self.procs.items():
            if proc.poll() is None:
                try:
                    self.command(name, "quit")
                except CaseError:
                    pass
            self.session.finish(proc, 5)
        self.procs = {}


# The hat's directions as the scripted SDL names them, and what Windows reads
# for each (hundredths of a degree clockwise from forward, 65535 centred).
HAT_DIRECTIONS = [("up", 0), ("up-right", 4500), ("right", 9000), ("down-right", 13500), ("down", 18000),
                  ("down-left", 22500), ("left", 27000), ("up-left", 31500), ("centre", 65535)]
CENTRED = 65535
PROBE_TIMEOUT = 2       # s: for the readings probe to show a change


class Case:
    def __init__(self, path):
        self.path = path
        self.name = os.path.basename(path)
        self.args = []
        if os.path.exists(os.path.join(path, "args")):
            self.args = read_bytes(os.path.join(path, "args")).decode("utf-8").split("\n")
            if self.args and self.args[-1] == "":
                self.args.pop()
        self.steps = parse_steps(os.path.join(path, "steps"))
        for number, words, _ in self.steps:
            if words[0] not in STEPS:
                raise SessionError("%s: line %d: unknown step %s" % (self.name, number, words[0]))
        self.expected = os.path.join(path, "expected")
        if not os.path.exists(os.path.join(self.expected, "status")):
            raise SessionError("%s: expected/status is missing" % self.name)
        self.notes = []


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


class Run:
    """One case being run: the program, its output and keys, and the time of
    the last event the steps refer to."""

    def __init__(self, session, stack, case, exe, here):
        self.session, self.stack, self.case, self.exe, self.here = session, stack, case, exe, here
        self.cwd = os.path.join(here, "cwd")
        self.proc = None
        self.program = exe  # what runs: the program, or the sticks probe of the tools
        self.output = None
        self.last_event = None
        self.status = None
        self.failures = []
        self.keys_mark = session.keys_mark()
        self.first_keys_mark = self.keys_mark
        self.sdl_mark = stack.mark()
        self.windows = Windows(session, here)
        self.launched = False
        self.writer = None
        self.moves = []        # when winebus took each hat and button command
        self.last_keys = b""   # the key events of the last keys step

    def fail(self, number, text):
        self.failures.append("line %d: %s" % (number, text))

    def run(self):
        try:
            for number, words, more in self.case.steps:
                measured = len(self.failures)
                self.step(number, words, more)
                # A measurement that misses its goal still lets the case go
                # on to its other figures; any other failure ends it.
                if len(self.failures) > measured and words[0] not in MEASUREMENTS:
                    break
        except CaseError as e:
            self.failures.append(str(e))
        finally:
            self.stop()

    def stop(self):
        self.stop_writer()
        if self.proc is not None and self.proc.poll() is None:
            self.session.finish(self.proc, 0.1)  # kills it
            self.failures.append("the program was still running at the end of the case; killed")
        for pid in self.session.windows_pids(self.program):
            os.kill(pid, signal.SIGKILL)
        self.windows.close()
        if self.output is not None:
            self.output.close()

    def step(self, number, words, more):
        word, args = words[0], words[1:]
        if word == "stick":
            if self.proc is not None:
                raise CaseError("line %d: stick comes before start" % number)
            self.stack.send("plug " + " ".join(args))
        elif word == "start":
            if self.proc is not None and self.proc.poll() is None:
                raise CaseError("line %d: start while the program runs" % number)
            wait_listed(self.session, self.exe, self.here, self.stack.ids())
            out, err = os.path.join(self.here, "stdout"), os.path.join(self.here, "stderr")
            # A start after the program ended: its output follows the last one's.
            again = self.output is not None
            if not again:
                self.output = Output({"stdout": out, "stderr": err})
            self.last_event = now_ms()
            self.launched = args == ["outside-desktop"]
            if self.launched:
                # On a window station of its own, as a service runs.
                launcher = os.path.join(self.session.tools, "station_launcher.exe")
                self.proc = self.session.start(launcher, [windows_path(self.exe)] + self.case.args, self.cwd, out,
                                               err, {}, again)
            elif args == ["minimised"]:
                self.start_minimised(out, err, again)
            elif args == ["probe"]:
                # The platform's sticks alone, several in one wait.
                self.program = os.path.join(self.session.tools, "sticks_probe.exe")
                self.proc = self.session.start(self.program, self.case.args, self.cwd, out, err, {}, again)
            elif args:
                raise CaseError("line %d: start takes outside-desktop, minimised, probe or nothing" % number)
            else:
                self.proc = self.session.start(self.exe, self.case.args, self.cwd, out, err, {}, again)
        elif word in ("hat", "button", "plug", "unplug"):
            self.last_event = self.stack.send(" ".join(words))
            if word in ("hat", "button"):
                self.moves.append(self.last_event)
        elif word == "presses":
            self.check_presses(number, args)
        elif word == "sleep":
            time.sleep(float(args[0]) / 1000.0)
        elif word == "await":
            self.await_text(number, float(args[0]), " ".join(args[1:]))
        elif word == "absent":
            text = " ".join(args)
            seen = self.output.since(self.last_event, text)
            if seen:
                self.fail(number, "%r came %.0f ms after the last event" % (seen[0][1], seen[0][0] - self.last_event))
        elif word == "keys":
            self.check_keys(number, args, more)
        elif word == "again":
            self.again(number, args, more)
        elif word == "taskkill":
            self.end_by(number, "taskkill")
        elif word == "kill":
            self.end_by(number, "kill")
        elif word == "relay":
            self.check_relay(number, args, more)
        elif word == "interrupt":
            self.session.keys_since(self.keys_mark, quiet=QUIET_S)
            # Started through the launcher, the program alone gets it: the
            # launcher stands for the service host, which sees no Ctrl+C.
            self.session.interrupt(self.program, program_only=self.launched)
            self.last_event = now_ms()
            self.wait_exit(number)
        elif word == "exit":
            self.wait_exit(number)
        elif word == "latency":
            self.latency(number, args)
        elif word == "rest":
            self.rest(number, float(args[0]), int(args[1]))
        elif word == "focus-latency":
            self.focus_latency(number, args)
        elif word == "window":
            self.windows.start(args[0], args[1:])
            self.last_event = self.windows.log(args[0])[-1][0]
        elif word == "focus":
            t, said = self.windows.command(args[0], "focus")
            if said != "focused":
                self.fail(number, "%s: %s" % (args[0], said))
            self.last_event = t
        elif word == "claim":
            t, said = self.windows.command(args[0], "claim " + args[1])
            if said != "claimed":
                self.fail(number, "%s: %s" % (args[0], said))
            self.last_event = t
        elif word == "close":
            t, said = self.windows.command(args[0], "close")
            self.case.notes.append("%s: %s" % (args[0], said))
            self.last_event = t
        elif word in ("write", "replace", "remove"):
            self.last_event = self.save(word, args[0], more)
        elif word in ("mkdir", "rmtree", "move"):
            self.last_event = self.change_folder(number, word, args)
        elif word == "rest-beside-a-bare-poller":
            self.rest_beside_bare_poller(number, float(args[0]), args[1] if len(args) > 1 else "0")
        elif word == "writer":
            if args == ["stop"]:
                self.stop_writer()
            elif len(args) == 2 and not self.writer:
                self.writer = BusyWriter(os.path.join(self.cwd, args[0]), float(args[1]))
            else:
                raise CaseError("line %d: writer FILE PER_SECOND, or writer stop after one" % number)
        elif word == "agree":
            self.agree(number, args[0])
        elif word == "cost":
            self.cost(number, args[0])

    def stop_writer(self):
        if self.writer:
            self.writer.stop()
            self.case.notes.append(self.writer.note())
            self.writer = None

    def start_minimised(self, out, err, append):
        """The program in a console window of its own, minimised before it
        starts, as a shortcut set to "Run: Minimized" starts it
        (console_launcher.exe minimised): the launcher writes a key once the
        program asks for one, and says what it saw of the window. The
        program's console calls are traced by Wine's relay."""
        if append:
            raise CaseError("start minimised comes first")
        launcher = os.path.join(self.session.tools, "console_launcher.exe")
        relay = os.path.join(self.here, "relay.log")
        self.launcher_out = os.path.join(self.here, "launcher.out")
        self.proc = self.session.start(launcher, ["minimised", windows_path(out), windows_path(err),
                                                  windows_path(self.exe)] + self.case.args,
                                       self.cwd, self.launcher_out, relay, {"WINEDEBUG": "+relay"})

    def again(self, number, args, expected):
        """`again STATUS`: another start of the program while this one runs,
        to its end: its status must be STATUS and its standard error the
        lines indented below (@PID@ stands for a process id, kept for
        taskkill); nothing on its standard output."""
        out, err = os.path.join(self.here, "again.stdout"), os.path.join(self.here, "again.stderr")
        proc = self.session.start(self.exe, self.case.args, self.cwd, out, err, {})
        status = self.session.finish(proc, EXIT_TIMEOUT)
        if status != int(args[0]):
            self.fail(number, "the second start ended with status %s, expected %s" % (status, args[0]))
        said = read_bytes(err).decode("latin-1").replace("\r\n", "\n").splitlines()
        if len(said) != len(expected):
            self.fail(number, "the second start said %r, expected %r" % (said, expected))
            return
        for line, want in zip(said, expected):
            pattern = "^" + re.escape(want).replace(re.escape("@PID@"), r"(\d+)") + "$"
            matched = re.match(pattern, line)
            if not matched:
                self.fail(number, "the second start said %r, expected %r" % (line, want))
                return
            if matched.groups():
                if len(set(matched.groups())) != 1:
                    self.fail(number, "the second start named two process ids: %r" % line)
                self.other_pid = int(matched.group(1))
        if read_bytes(out):
            self.fail(number, "the second start wrote %r on its standard output" % read_bytes(out))

    def end_by(self, number, how):
        """Ends the program from outside: `taskkill` with Windows' own
        taskkill /PID N /F (TerminateProcess) on the process id that the
        last `again` named, `kill` with SIGKILL to its Linux process; then
        waits for its end."""
        if how == "taskkill":
            pid = getattr(self, "other_pid", None)
            if pid is None:
                raise CaseError("line %d: taskkill before an again that names a process id" % number)
            log = os.path.join(self.here, "taskkill.out")
            status = self.session.finish(self.session.start("taskkill", ["/PID", str(pid), "/F"], self.here, log, log,
                                                            {}), EXIT_TIMEOUT)
            if status != 0:
                self.fail(number, "taskkill /PID %d /F ended with status %s: %s"
                          % (pid, status, read_bytes(log).decode("latin-1").strip()))
        else:
            pids = [p for p in self.session.windows_pids(self.program)
                    if program_name(p) == os.path.basename(self.program).lower()]
            if not pids:
                raise CaseError("line %d: no process of the program to kill" % number)
            for pid in pids:
                os.kill(pid, signal.SIGKILL)
        self.last_event = now_ms()
        self.wait_exit(number)

    def check_relay(self, number, args, expected):
        """`relay [restored]`, then the calls indented, once the program has
        ended: its traced calls (RELAY_CALLS) as `Function(arguments) ->
        result`, in order, exactly these; @HWND@ stands for the console
        window that the launcher made and minimised, `*` for anything. With
        `restored`, the launcher saw the window restored at the program's
        request for a key, and the program end on the key."""
        self.wait_exit(number)
        window = None
        for line in read_bytes(self.launcher_out).decode("latin-1").splitlines():
            if line.startswith("minimised "):
                window = line.split()[1]
        if window is None:
            self.fail(number, "the launcher made no minimised console window: %r"
                      % read_bytes(self.launcher_out).decode("latin-1"))
            return
        program_thread, calls = None, []
        for line in read_bytes(os.path.join(self.here, "relay.log")).decode("latin-1").splitlines():
            call = re.match(r"^([0-9a-f]{4}):Call \w+\.(\w+)\((.*)\) ret=", line)
            ret = re.match(r"^([0-9a-f]{4}):Ret  \w+\.(\w+)\(\) retval=([0-9a-f]+) ", line)
            if call and call.group(2) == "GetConsoleProcessList":
                program_thread = call.group(1)
            if program_thread is None:
                continue
            if call and call.group(1) == program_thread:
                calls.append("%s(%s)" % (call.group(2), call.group(3)))
            elif ret and ret.group(1) == program_thread and calls:
                calls[-1] += " -> " + ret.group(3)
        wanted = [w.replace("@HWND@", window) for w in expected]
        if len(calls) != len(wanted) or not all(fnmatch.fnmatchcase(c, w) for c, w in zip(calls, wanted)):
            self.fail(number, "the program's console calls were\n    %s\nexpected\n    %s"
                      % ("\n    ".join(calls) or "none", "\n    ".join(wanted)))
        seen = read_bytes(self.launcher_out).decode("latin-1").split()
        for what in ("restored", "ended") if args == ["restored"] else ():
            if what not in seen:
                self.fail(number, "the launcher saw no %r: %r" % (what, " ".join(seen)))

    def save(self, how, name, lines):
        """A profile saved as editors save: `write` rewrites the file in
        place, `replace` writes a new file beside it and renames it over the
        old one, `remove` deletes it. The moment it was done."""
        path = os.path.join(self.cwd, name)
        text = "".join(line + "\n" for line in lines)
        if how == "write":
            with open(path, "w") as f:
                f.write(text)
        elif how == "replace":
            temporary = path + ".tmp"
            with open(temporary, "w") as f:
                f.write(text)
            os.replace(temporary, path)
        else:
            os.remove(path)
        return now_ms()

    def change_folder(self, number, how, args):
        """A folder of the program's current folder made, deleted with all
        it holds, or moved (renamed). The moment it was done."""
        if len(args) != (2 if how == "move" else 1):
            raise CaseError("line %d: mkdir DIR, rmtree DIR or move FROM TO" % number)
        paths = [os.path.join(self.cwd, a) for a in args]
        if how == "mkdir":
            os.mkdir(paths[0])
        elif how == "rmtree":
            shutil.rmtree(paths[0])
        else:
            os.rename(paths[0], paths[1])
        return now_ms()

    def await_text(self, number, within_ms, text):
        deadline = self.last_event + within_ms
        ended = False
        while True:
            seen = self.output.since(self.last_event, text)
            if seen:
                took = seen[0][0] - self.last_event
                self.case.notes.append("%r after %.0f ms" % (text, took))
                if took > within_ms:
                    self.fail(number, "%r came %.0f ms after the last event; want within %.0f" % (text, took, within_ms))
                return
            if now_ms() > deadline + 200 or ended:
                self.fail(number, "no %r within %.0f ms of the last event" % (text, within_ms))
                return
            ended = self.proc.poll() is not None  # one more look after the end
            time.sleep(0.01)

    def wait_exit(self, number):
        self.status = self.session.finish(self.proc, EXIT_TIMEOUT)
        if self.status is None:
            self.fail(number, "the program did not end within %d s" % EXIT_TIMEOUT)
        time.sleep(0.1)

    def check_presses(self, number, args):
        """`presses KEY LENGTH [AT ...]` (golden.press_faults) on the key events
        of the last keys step, KEY as the keys steps name it (Up, 0x1e): from
        the last hat or button command before KEY's first key down, as
        winebus took it."""
        key = args[0]
        downs, lengths, down_since = [], [], None
        for t, direction, scan, _, _ in timed_key_events(self.last_keys):
            if KEY_NAMES.get(scan, "0x%02x" % scan) != key:
                continue
            if direction == "down":
                downs.append(t)
                down_since = t
            elif down_since is not None:
                lengths.append(t - down_since)
                down_since = None
        before = [m for m in self.moves if downs and m < downs[0]]
        if not downs or not before:
            self.fail(number, "presses: no press of %s after a move in the last keys step" % key)
            return
        figures, faults = press_faults(key, args[1], args[2:], downs, lengths, before[-1])
        self.case.notes.append(figures)
        for fault in faults:
            self.fail(number, fault)

    def check_keys(self, number, args, expected):
        raw = self.session.raw_keys_since(self.keys_mark, quiet=QUIET_S)
        self.keys_mark += len(raw)
        self.last_keys = raw
        actual = key_events(raw)
        if actual != expected:
            # What came later, if anything, with its time: late or missing?
            time.sleep(1.0)
            late = read_bytes(self.session.keys_path)[self.keys_mark:]
            self.keys_mark += len(late)
            shown_late = ["%.1f ms: %s %s" % (t - self.last_event, d, KEY_NAMES.get(c, "0x%02x" % c))
                          for t, d, c, _, _ in timed_key_events(late)]
            self.fail(number, "keys\n" + diff("keys", expected, actual) +
                      ("\nthen, within a second more: " + ", ".join(shown_late) if shown_late else
                       "\nand none came within a second more"))
            return
        if args and args[0] == "within" and expected:
            first = timed_key_events(raw)[0][0] - self.last_event
            self.case.notes.append("first key %.1f ms after the event" % first)
            if first > float(args[1]):
                self.fail(number, "the first key came %.1f ms after the last event; want within %s" % (first, args[1]))

    def latency(self, number, args):
        """`latency N POLL`: N changes of the hat of stick KEY (up, centre in
        turn) at irregular times; from each change as winebus took it to the
        first key event after it."""
        key, count = args[0], int(args[1])
        poll = None if args[2] == "none" else int(args[2])
        times = []
        rng = __import__("random").Random(count)
        for i in range(count):
            mark = self.session.keys_mark()
            t = self.stack.send("hat %s %s" % (key, "up" if i % 2 == 0 else "centre"))
            deadline = time.monotonic() + 1.0
            keys = []
            while time.monotonic() < deadline and not keys:
                keys = timed_key_events(read_bytes(self.session.keys_path)[mark:])
                time.sleep(0.001)
            if not keys:
                self.fail(number, "change %d: no key event within 1 s" % (i + 1))
                return
            times.append(keys[0][0] - t)
            # Let the change's last keys come, then wait an irregular while,
            # so that the changes fall at every point of a pass.
            time.sleep(0.03 + rng.uniform(0, 0.03 if poll is None else poll / 1000.0 * 2))
        self.last_event = now_ms()
        self.keys_mark = self.session.keys_mark()
        median, p90 = statistics.median(times), percentile(times, 0.9)
        note = "latency (poll %s): median %.2f ms, 90th percentile %.2f, max %.2f over %d changes" % (
            args[2], median, p90, max(times), len(times))
        self.case.notes.append(note)
        with open(os.path.join(self.here, "latency"), "w") as f:
            f.write("".join("%.3f\n" % v for v in times))
        goal_median, goal_p90 = LATENCY_GOALS[poll]
        if median > goal_median or p90 > goal_p90:
            self.fail(number, "%s; want the median <= %.1f and the 90th percentile <= %.1f"
                      % (note, goal_median, goal_p90))

    def agree(self, number, key):
        """`agree KEY`: the program's reading of the stick's HID reports
        against the joystick service's, with the readings probe of the tools
        (not the program): every direction of each hat, then each button down
        and up. Hat 1 and buttons 1 to 32 must read as the service reads them;
        the other hats and buttons, which the service does not show, as the
        direction and button moved."""
        if self.proc is not None:
            raise CaseError("line %d: agree runs the readings probe instead of the program" % number)
        wait_listed(self.session, self.exe, self.here, self.stack.ids())
        probe = os.path.join(self.session.tools, "readings_probe.exe")
        out, err = os.path.join(self.here, "probe.stdout"), os.path.join(self.here, "probe.stderr")
        buttons, hats = self.stack.shape[key]
        proc = self.session.start(probe, [self.stack.known[key]], self.cwd, out, err, {})
        seen = [0]

        def next_line(what):
            deadline = time.monotonic() + (START_TIMEOUT if what == "ready" else PROBE_TIMEOUT)
            while time.monotonic() < deadline:
                lines = read_bytes(out).decode("latin-1").replace("\r", "").split("\n")[:-1]
                if len(lines) > seen[0]:
                    seen[0] += 1
                    return lines[seen[0] - 1].split()
                if proc.poll() is not None:
                    break
                time.sleep(0.005)
            raise CaseError("line %d: the readings probe showed nothing for %s (its error output: %s)"
                            % (number, what, read_bytes(err).decode("latin-1").strip() or "none"))

        def held(text):
            return set() if text == "-" else {int(b) for b in text.split(",")}

        try:
            ready = next_line("ready")
            if ready[:3] != ["ready", str(hats), str(buttons)]:
                self.fail(number, "the probe says %r; want %d hats and %d buttons" % (" ".join(ready), hats, buttons))
                return
            time.sleep(0.2)  # the service opened the device at its first reading
            changes, lags = 0, []
            moves = [("hat %s %d %s" % (key, n, d), n, v, None) for n in range(1, hats + 1) for d, v in HAT_DIRECTIONS]
            moves += [("button %s %d %s" % (key, b, how), None, None, (b, how == "down"))
                      for b in range(1, buttons + 1) for how in ("down", "up")]
            for command, hat, value, button in moves:
                self.stack.send(command)
                words = next_line(command)
                report_hats = [int(v) for v in words[1:5]]
                report_buttons, service_pov, service_buttons = held(words[6]), int(words[8]), held(words[10])
                lags.append(float(words[12]))
                want_hats = [CENTRED] * 4
                want_buttons = set()
                if hat is not None:
                    want_hats[hat - 1] = value
                elif button[1]:
                    want_buttons = {button[0]}
                wrong = []
                if report_hats != want_hats or report_buttons != want_buttons:
                    wrong.append("the report reads hats %s buttons %s; want %s and %s"
                                 % (report_hats, sorted(report_buttons), want_hats, sorted(want_buttons)))
                if service_pov != report_hats[0] or service_buttons != {b for b in report_buttons if b <= 32}:
                    wrong.append("the service reads hat %d buttons %s" % (service_pov, sorted(service_buttons)))
                if wrong:
                    self.fail(number, "%s: %s" % (command, "; ".join(wrong)))
                    return
                changes += 1
            self.case.notes.append("%d changes read alike; the service %.1f ms after the report (median), %.1f at most"
                                   % (changes, statistics.median(lags), max(lags)))
        finally:
            self.session.finish(proc, 0.1)
            for pid in self.session.windows_pids(probe):
                os.kill(pid, signal.SIGKILL)

    def cost(self, number, key):
        """`cost KEY`: the benchmark of the pass's reading (bench_report_pass
        of the tools, not the program) on stick KEY: the reading from the
        last report must cost no more than the reading through the joystick
        service, and neither it nor the taking-in of a report may allocate."""
        if self.proc is not None:
            raise CaseError("line %d: cost runs the benchmark instead of the program" % number)
        wait_listed(self.session, self.exe, self.here, self.stack.ids())
        bench = os.path.join(self.session.tools, "bench_report_pass.exe")
        out, err = os.path.join(self.here, "bench.stdout"), os.path.join(self.here, "bench.stderr")
        proc = self.session.start(bench, [self.stack.known[key]], self.cwd, out, err, {})
        try:
            wait_for(lambda: b"ready" in read_bytes(out) or proc.poll() is not None, START_TIMEOUT, "the benchmark")
            time.sleep(0.2)
            self.stack.send("hat %s up" % key)
            status = self.session.finish(proc, START_TIMEOUT)
        except SessionError as e:
            raise CaseError(str(e))
        finally:
            self.session.finish(proc, 0.1)
        words = read_bytes(out).decode("latin-1").split()
        if status != 0 or len(words) != 11:
            self.fail(number, "the benchmark ended with status %s: %s %s" % (
                status, " ".join(words), read_bytes(err).decode("latin-1").strip()))
            return
        service, report, take = (float(words[i]) for i in (2, 4, 6))
        allocs = [float(w) for w in words[8:11]]
        note = ("a pass's reading: %.0f ns through the joystick service, %.0f ns from the report; taking in a "
                "report %.0f ns; allocations a round %g, %g, %g" % (service, report, take, *allocs))
        self.case.notes.append(note)
        if report > service or allocs[1] or allocs[2]:
            self.fail(number, "%s; want the report's no dearer than the service's and no allocation" % note)

    def focus_latency(self, number, args):
        """`focus-latency A B N POLL`: window programs A and B take the
        focus in turn, N times, while the hat is held, at irregular times so
        that the switches fall at every point of a pass; from the moment
        each had the foreground to the first key event after it."""
        names, count, poll = args[:2], int(args[2]), float(args[3])
        rng = __import__("random").Random(count)
        times = []
        for i in range(count):
            mark = self.session.keys_mark()
            t, said = self.windows.command(names[i % 2], "focus")
            if said != "focused":
                self.fail(number, "switch %d: %s %s" % (i + 1, names[i % 2], said))
                return
            deadline = time.monotonic() + 1.0 + poll / 1000.0
            keys = []
            while time.monotonic() < deadline and not keys:
                keys = timed_key_events(read_bytes(self.session.keys_path)[mark:])
                time.sleep(0.001)
            if not keys:
                self.fail(number, "switch %d: no key event within %.0f ms" % (i + 1, 1000 + poll))
                return
            times.append(keys[0][0] - t)
            time.sleep(0.03 + rng.uniform(0, poll / 1000.0))
        self.last_event = now_ms()
        self.keys_mark = self.session.keys_mark()
        note = "focus to key (poll %g): median %.1f ms, max %.1f over %d switches" % (
            poll, statistics.median(times), max(times), len(times))
        self.case.notes.append(note)
        with open(os.path.join(self.here, "focus-latency"), "w") as f:
            f.write("".join("%.3f\n" % v for v in times))
        if max(times) > poll + FOCUS_LATENCY_MARGIN_MS:
            self.fail(number, "%s; want each within %.0f ms" % (note, poll + FOCUS_LATENCY_MARGIN_MS))

    def rest(self, number, ms, passes):
        """`rest MS PASSES`: the program's CPU time and wake-ups while the
        stick rests for MS ms, all its threads (Wine's too), against what a
        program must do that passes PASSES times a second: each pass waits and
        makes its two joystick queries, each of which may be a round trip to
        the wineserver under Wine, so at most three wake-ups a pass, and
        Wine's own threads."""
        pids = self.session.windows_pids(self.exe)
        if not pids:
            self.fail(number, "no process of the program to measure")
            return
        before, t0 = process_costs(pids), time.monotonic()
        time.sleep(ms / 1000.0)
        after, took = process_costs(pids), time.monotonic() - t0
        cpu = (after[0] - before[0]) / took
        wakes = (after[1] - before[1]) / took
        bound = REST_WAKES_A_PASS * passes + REST_WAKES_OF_WINE
        note = "at rest: %.1f ms CPU and %.0f wake-ups a second (%.1f a pass at %d passes a second)" % (
            cpu, wakes, wakes / passes, passes)
        self.case.notes.append(note)
        if wakes > bound:
            self.fail(number, "%s; want at most %d wake-ups a second" % (note, bound))


    def rest_beside_bare_poller(self, number, ms, joystick_id):
        """`rest-beside-a-bare-poller MS [ID]`: the program's CPU time and
        wake-ups over MS ms, and beside it, in the same Wine session at the
        same time, those of bare_poller.exe of the tools, which asks joystick
        ID (0 without one) for its hat and buttons through the joystick
        service and sleeps 100 ms, nothing more. The figures and their ratio
        show beside the result; none is a bound."""
        pids = self.session.windows_pids(self.exe)
        if not pids:
            self.fail(number, "no process of the program to measure")
            return
        poller = os.path.join(self.session.tools, "bare_poller.exe")
        out, err = os.path.join(self.here, "poller.stdout"), os.path.join(self.here, "poller.stderr")
        proc = self.session.start(poller, [joystick_id], self.cwd, out, err, {})
        try:
            wait_for(lambda: b"ready" in read_bytes(out) or proc.poll() is not None, START_TIMEOUT,
                     "the bare poller")
            poller_pids = self.session.windows_pids(poller)
            if not poller_pids:
                self.fail(number, "the bare poller did not start: %s" % read_bytes(err).decode("latin-1").strip())
                return
            time.sleep(0.5)
            before = (exact_costs(pids), exact_costs(poller_pids))
            t0 = time.monotonic()
            time.sleep(ms / 1000.0)
            after = (exact_costs(pids), exact_costs(poller_pids))
            took = time.monotonic() - t0
        except SessionError as e:
            raise CaseError(str(e))
        finally:
            self.session.finish(proc, 0.1)
            for pid in self.session.windows_pids(poller):
                os.kill(pid, signal.SIGKILL)
        (cpu, wakes), (bare_cpu, bare_wakes) = [
            ((a[0] - b[0]) / took, (a[1] - b[1]) / took) for a, b in zip(after, before)]
        ratio = cpu / bare_cpu if bare_cpu > 0 else float("inf")
        note = ("beside a bare poller: %.2f ms CPU and %.0f wake-ups a second, the poller %.2f ms and %.0f; "
                "CPU %.2f times the poller's" % (cpu, wakes, bare_cpu, bare_wakes, ratio))
        self.case.notes.append(note)
        with open(os.path.join(self.here, "beside-a-bare-poller"), "a") as f:
            f.write("%.4f %.1f %.4f %.1f %.3f\n" % (cpu, wakes, bare_cpu, bare_wakes, ratio))


def exact_costs(pids):
    """(CPU ms, voluntary context switches) of all threads of the processes
    `pids`, the CPU time to the nanosecond (schedstat) rather than in clock
    ticks: a program at rest takes a few milliseconds a second."""
    cpu, switches = 0.0, 0
    for pid in pids:
        for task in os.listdir("/proc/%d/task" % pid):
            base = "/proc/%d/task/%s/" % (pid, task)
            try:
                cpu += int(read_bytes(base + "schedstat").split()[0]) / 1e6
                for line in read_bytes(base + "status").decode().splitlines():
                    if line.startswith("voluntary_ctxt_switches:"):
                        switches += int(line.split()[1])
            except (OSError, IndexError, ValueError):
                continue  # the thread has ended
    return cpu, switches


def process_costs(pids):
    """(CPU ms, voluntary context switches) of all threads of the processes
    `pids`: a thread that blocks and is woken again counts one switch."""
    ticks = os.sysconf("SC_CLK_TCK")
    cpu, switches = 0.0, 0
    for pid in pids:
        for task in os.listdir("/proc/%d/task" % pid):
            base = "/proc/%d/task/%s/" % (pid, task)
            stat = read_bytes(base + "stat").decode().rsplit(")", 1)
            if len(stat) < 2:
                continue  # the thread has ended
            fields = stat[1].split()
            cpu += (int(fields[11]) + int(fields[12])) * 1000.0 / ticks
            for line in read_bytes(base + "status").decode().splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    switches += int(line.split()[1])
    return cpu, switches


def listed_ids(session, exe, here):
    """The vendor and product ids that `hatkeys --list` shows, sorted."""
    out, err = os.path.join(here, "probe.out"), os.path.join(here, "probe.err")
    status = session.finish(session.start(exe, ["--list"], here, out, err, {}), EXIT_TIMEOUT)
    if status != 0:
        raise CaseError("hatkeys --list, which tells when Wine lists the sticks, ended with status %s" % status)
    return sorted(line.split()[1] for line in read_bytes(out).decode("latin-1").splitlines() if line.strip())


def wait_listed(session, exe, here, wanted, error=CaseError, timeout=LISTED_TIMEOUT):
    """Waits until Wine lists exactly the sticks `wanted` (their ids): a
    device that winebus took is listed some hundred milliseconds later, more
    on a busy machine, and one that went is dropped as late."""
    deadline = time.monotonic() + timeout
    while True:
        seen = listed_ids(session, exe, here)
        if seen == sorted(wanted):
            return
        if time.monotonic() > deadline:
            raise error("Wine lists %s, not the sticks plugged in (%s), after %d s"
                        % (seen or "nothing", ", ".join(sorted(wanted)) or "none", timeout))
        time.sleep(0.2)


def run_case(session, stack, case, exe, work):
    here = os.path.join(work, "cases", case.name)
    shutil.rmtree(here, ignore_errors=True)
    files = os.path.join(case.path, "files")
    if os.path.isdir(files):
        shutil.copytree(files, os.path.join(here, "cwd"))
    else:
        os.makedirs(os.path.join(here, "cwd"))
    if stack.present:
        stack.unplug_all()
        wait_listed(session, exe, here, [], StaleDevices, DROPPED_TIMEOUT)
    run = Run(session, stack, case, exe, here)
    run.run()
    failures = run.failures
    # Every key event belongs to a keys step.
    unclaimed = key_events(session.raw_keys_since(run.keys_mark, quiet=QUIET_S))
    if unclaimed and not failures:
        failures.append("key events after the last keys step:\n    " + "\n    ".join(unclaimed))
    with open(os.path.join(here, "keys.log"), "wb") as f:
        f.write(read_bytes(session.keys_path)[run.first_keys_mark:])
    with open(os.path.join(here, "sdl.log"), "wb") as f:
        f.write(read_bytes(stack.log)[run.sdl_mark:])
    for stream in ("stdout", "stderr"):
        actual = read_bytes(os.path.join(here, stream)).replace(b"\r\n", b"\n")
        expected = read_bytes(os.path.join(case.expected, stream)).replace(b"@VERSION@", product_version(exe).encode())
        if actual != expected:
            failures.append(diff(stream, shown(expected), shown(actual)))
    expected_status = int(read_bytes(os.path.join(case.expected, "status")).decode().strip())
    if run.status is not None and run.status != expected_status:
        failures.append("exit status %d, expected %d" % (run.status, expected_status))
    return failures


def warm_up_windows(session, work):
    """A window of each build takes the focus once before the cases, so
    that no case pays for a first time: the first switch to a window of the
    other build was once seen to take 650 ms here, the later ones some
    milliseconds."""
    here = os.path.join(work, "warm-up")
    os.makedirs(here, exist_ok=True)
    windows = Windows(session, here)
    try:
        for build in ((), ("other",)):
            name = "warm_up_%s.exe" % ("other" if build else "this")
            try:
                windows.start(name, build)
            except CaseError:
                continue  # the other build is not there: its cases say so
            windows.command(name, "focus")
    finally:
        windows.close()


def chosen_cases(folder, only):
    """The cases of `folder`, all of them or those named in `only`."""
    names = sorted(os.listdir(folder))
    unknown = sorted(set(only) - set(names))
    if unknown:
        raise SessionError("no such cases: %s" % ", ".join(unknown))
    return [Case(os.path.join(folder, n)) for n in names if not only or n in only]


def open_session(work, tools, stack, sdl_dir, display_set=False):
    """A Wine session whose winebus has the scripted SDL under it, and whose
    desktop has the null display driver."""
    session = WineSession(work, tools)
    # winedevice.exe, which hosts winebus, is started by the first Windows
    # process of the server and inherits its environment.
    session.env.update(stack.env(sdl_dir))
    session.env["WINEDLLOVERRIDES"] = "winmm=b"
    # A server left from an earlier run would keep its winebus, with another
    # FIFO: this session's first process must start a new one.
    for option in ("-k", "-w"):
        subprocess.run(["wineserver", option], env=session.env, timeout=30, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        session.open(fresh=False)
    except SessionError:
        session.close()
        raise
    # The desktop reads the display driver when it starts, and a process
    # its relay settings: set what is missing, then start anew.
    settings = [(DISPLAY_KEY, "Graphics", "null", DISPLAY_SETTING),
                (RELAY_KEY, "RelayInclude", RELAY_CALLS, ('"RelayInclude"="%s"' % RELAY_CALLS).encode())]
    missing = [s for s in settings if s[3] not in read_bytes(os.path.join(session.prefix, "user.reg"))]
    if missing and not display_set:
        for key, name, value, _ in missing:
            status = session._run_logged(["wine", "reg", "add", key, "/v", name, "/d", value, "/f"], "reg-add", 60)
            if status != 0:
                session.close()
                raise SessionError("reg add of %s failed with status %d" % (name, status))
        session.close()
        return open_session(work, tools, stack, sdl_dir, True)
    return session


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True, help="the hatkeys.exe under test")
    parser.add_argument("--tools", required=True, help="folder with key_recorder.exe of the same build")
    parser.add_argument("--sdl", required=True, help="folder with the scripted libSDL2-2.0.so.0")
    parser.add_argument("--work", required=True, help="scratch folder, emptied first")
    parser.add_argument("--cases", default=os.path.join(HERE, "cases"))
    parser.add_argument("only", nargs="*", help="run only these cases")
    opts = parser.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit("winestack: terminated"))
    started = time.monotonic()
    for path, what in ((opts.exe, "hatkeys.exe"), (os.path.join(opts.tools, "key_recorder.exe"), "the key recorder"),
                       (os.path.join(opts.tools, "focus_window.exe"), "the window program"),
                       (os.path.join(opts.sdl, "libSDL2-2.0.so.0"), "the scripted SDL library")):
        if not os.path.isfile(path):
            print("winestack: %s is missing: %s (build the native and windows presets first, as scripts/test.sh does)"
                  % (what, path))
            return 2
    try:
        cases = chosen_cases(opts.cases, opts.only)
    except SessionError as e:
        print("winestack: bad case: %s" % e)
        return 2

    work = os.path.abspath(opts.work)
    # The prefix is kept from one run to the next (its first boot takes
    # 20 s); everything else is made afresh.
    os.makedirs(work, exist_ok=True)
    for name in os.listdir(work):
        if name != "prefix":
            path = os.path.join(work, name)
            shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
    os.makedirs(os.path.join(work, "bin"))
    # The program alone in its folder: Wine's own winmm.dll serves it.
    exe = os.path.join(work, "bin", "hatkeys.exe")
    shutil.copy2(opts.exe, exe)
    stack = Stack(work)
    print("winestack: %s, %d cases, Wine prefix %s" % (opts.exe, len(cases), os.path.join(work, "prefix")), flush=True)
    failed = []
    try:
        session = open_session(work, opts.tools, stack, os.path.abspath(opts.sdl))
        try:
            warm_up_windows(session, work)
            for case in cases:
                t = time.monotonic()
                for attempt in (1, 2):
                    try:
                        failures = run_case(session, stack, case, exe, work)
                    except StaleDevices as e:
                        # Before the case began: Wine's fault, seen now and
                        # then when sticks go, not the program's. The case
                        # runs once more, on a new server.
                        failures = [str(e)]
                        case.notes.append("%s; on a new wineserver" % e)
                        session.close()
                        stack.present = []
                        session = open_session(work, opts.tools, stack, os.path.abspath(opts.sdl))
                        continue
                    except CaseError as e:
                        failures = [str(e)]
                    break
                took = time.monotonic() - t
                notes = "".join("; " + n for n in case.notes)
                if failures:
                    failed.append(case.name)
                    print("FAIL %s (%.1f s)%s" % (case.name, took, notes))
                    for f in failures:
                        print("    " + f.replace("\n", "\n    "))
                else:
                    print("ok   %s (%.1f s)%s" % (case.name, took, notes), flush=True)
        finally:
            session.close()
    except SessionError as e:
        print("winestack: %s" % e)
        return 2
    print("winestack: %d passed, %d failed in %.0f s%s" % (len(cases) - len(failed), len(failed),
                                                         time.monotonic() - started,
                                                         (": " + ", ".join(failed)) if failed else ""))
    print("winestack: what each case wrote is in %s/cases" % work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
