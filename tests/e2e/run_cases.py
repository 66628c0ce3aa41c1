#!/usr/bin/env python3
"""Runs the golden cases of tests/e2e/cases against one build of hatkeys.exe
under Wine, with the scripted joystick service and the key recorder.

    run_cases.py --exe build/windows-x64/hatkeys.exe --tools build/windows-x64/e2e \
                 --work build/native/e2e/x64 [--cases tests/e2e/cases] [CASE ...]

The case format is told in tests/e2e/README.md. Exits 0 when every case
passes, 1 when one fails, 2 when the cases could not be run at all.
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import check_version_info  # noqa: E402
import golden  # noqa: E402
from golden import diff, shown  # noqa: E402
from wine_session import (BusyWriter, SessionError, WineSession, key_events, read_bytes, timed_key_events,  # noqa: E402
                          wait_for, windows_path)

RUN_TIMEOUT = 30        # s: a case whose script ends never runs this long
HOLD_TIMEOUT = 15       # s: until the call log shows that the hold is reached
INTERRUPTED_TIMEOUT = 10  # s: for the process to end after Ctrl+C
REGISTRY_TIMEOUT = 30   # s: for one import of registry entries

# The pass period. A pass does its work and then sleeps the interval, so no
# interval between two passes may be shorter than the sleep (less 5 % for
# the clock), and a Sleep of N ms lasts N + 0.2 ms under Wine. The median
# may exceed the interval by the pass's own work, which under Wine is a few
# tenths of a millisecond (more when it sends keys), plus what a loaded
# machine adds: 10 % of the interval and 2 ms at least, so that a pass that
# sleeps twice as long as it should, or sleeps Windows' default timer tick
# of 15.6 ms for a 10 ms interval, always fails.
PERIOD_MIN_SHARE = 0.95
PERIOD_SLACK_SHARE = 0.10
PERIOD_SLACK_MIN_MS = 2.0

# Latency: from a change of the reading by the clock to the first key event
# the recorder saw. The change falls somewhere in the pass's sleep, so the
# pass sees it at most one interval (plus the sleep's overshoot) later; then
# the key goes from the program through the server to the recorder's hook.
# Under Wine that road takes about 0.3 ms, mostly under 6 ms, and once in
# some hundreds of events here 20 to 35 ms on a busy machine; the margin
# covers that and still fails a program that polls at 100 ms when asked
# for 10.
LATENCY_MARGIN_MS = 50.0
# The first key event of a process is slower: Wine connects the program to
# the desktop's input then, which took 7 to 30 ms here, and 70 ms with the
# whole test suite running beside it. The first change is held to a bound of
# its own, has time to spare before the next change, and is left out of the
# figures.
FIRST_KEY_EXTRA_MS = 250.0

# Loss of the joystick: the program counts one second of failed hat queries
# by GetTickCount, which moves in steps of about 16 ms under Wine, so the
# failed polls span at least 1000 ms less a step or two, and at most a second
# and one more pass.
LOST_AFTER_MS = 1000.0
TICK_MS = 16.0
# After the loss the dead id is asked at most once a second, by the same
# clock; and it is looked for again at least that often.
SEARCH_EVERY_MS = 1000.0
SEARCH_SLACK_MS = 50.0

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GAME_TIMEOUT = 20  # s: for a script's game to run and its hatkeys to end
GAME_LINE = re.compile(r'(?m)^set GAME=.*$')  # a script's line that the player edits

CHECKS = {"period": (0, 1), "interrupt": (0, 0), "latency": (1, 1), "lost": (1, 2)}


def lines_of(path):
    """Expectation lines of a file (see golden.lines_of)."""
    return golden.lines_of(read_bytes(path))


def timed_calls(raw):
    """(time in ms, line without its time) of each call log line."""
    out = []
    for line in raw.decode("latin-1").replace("\r", "").splitlines():
        stamp, _, rest = line.partition(" ")
        try:
            out.append((float(stamp), rest))
        except ValueError:
            out.append((float("nan"), line))
    return out


def call_lines(raw):
    """Call log lines without their time stamps, and without the changes of
    the reading by the clock, which fall between the calls as they may."""
    return [rest for _, rest in timed_calls(raw) if not rest.startswith("change ")]


REPEAT = re.compile(r"^(.*?)\s*\bx(\d+)(?:-(\d+))?$")


def calls_pattern(lines):
    """A regular expression for expected call lines, in which a line may end
    in "xN" or "xN-M" (that line N times, or N to M times), and lines between
    a line "(" and a line ") xN-M" repeat together."""
    def repeat(text):
        m = REPEAT.match(text)
        if not m:
            return text, ""
        low, high = m.group(2), m.group(3) or m.group(2)
        return m.group(1), "{%s,%s}" % (low, high)

    stack = [[]]
    for line in lines:
        if line == "(":
            stack.append([])
        elif line.startswith(")"):
            if len(stack) == 1:
                raise SessionError("a \")\" without its \"(\" in expected/calls")
            group = "".join(stack.pop())
            rest, quantifier = repeat(line[1:].strip()) if line[1:].strip() else ("", "")
            if rest:
                raise SessionError("after \")\" only xN or xN-M: %r" % line)
            stack[-1].append("(?:%s)%s" % (group, quantifier))
        else:
            text, quantifier = repeat(line)
            stack[-1].append("(?:%s\n)%s" % (re.escape(text), quantifier))
    if len(stack) != 1:
        raise SessionError("a \"(\" without its \")\" in expected/calls")
    return re.compile("".join(stack[0]) + r"\Z")


def pass_periods(raw):
    times = [t for t, rest in timed_calls(raw) if rest.startswith("joyGetPosEx ")]
    return [b - a for a, b in zip(times, times[1:])]


def period_failures(raw, interval):
    """The pass period check: each interval at least 95 % of the poll
    interval, their median at most the interval and the slack."""
    periods = pass_periods(raw)
    text = ", ".join("%.1f" % p for p in periods)
    low = PERIOD_MIN_SHARE * interval
    high = interval + max(PERIOD_SLACK_MIN_MS, PERIOD_SLACK_SHARE * interval)
    if len(periods) < 5:
        return ["pass period: only %d intervals (%s)" % (len(periods), text)], None
    median = statistics.median(periods)
    note = "period %g: median %.2f ms, min %.2f, max %.2f over %d" % (
        interval, median, min(periods), max(periods), len(periods))
    if min(periods) < low or median > high:
        return ["pass period: intervals %s ms; want each >= %.1f and the median <= %.1f"
                % (text, low, high)], note
    return [], note


def latencies(raw_calls, key_events):
    """For each change of the reading by the clock, the time to the first key
    event after it; None where no key event came before the next change."""
    changes = [t for t, rest in timed_calls(raw_calls) if rest.startswith("change ")]
    key_times = sorted(e[0] for e in key_events)
    out = []
    for i, t in enumerate(changes):
        limit = changes[i + 1] if i + 1 < len(changes) else float("inf")
        after = [k for k in key_times if t <= k < limit]
        out.append(after[0] - t if after else None)
    return out


def latency_failures(raw_calls, key_events, interval):
    """Each change seen within the interval and the margin; the figures are
    of the changes after the first."""
    found = latencies(raw_calls, key_events)
    if len(found) < 2:
        return ["latency: the call log shows %d changes of the reading; want 2 or more" % len(found)], None
    missed = [i + 1 for i, v in enumerate(found) if v is None]
    if missed:
        return ["latency: no key event after change %s before the next one"
                % ", ".join(map(str, missed))], None
    first, rest = found[0], found[1:]
    bound = interval + LATENCY_MARGIN_MS
    note = "latency at poll %g: median %.1f ms, max %.1f over %d changes (the first: %.1f)" % (
        interval, statistics.median(rest), max(rest), len(rest), first)
    late = ["%d: %.1f ms" % (i + 2, v) for i, v in enumerate(rest) if v > bound]
    if first > bound + FIRST_KEY_EXTRA_MS:
        late.insert(0, "1: %.1f ms (want <= %.0f)" % (first, bound + FIRST_KEY_EXTRA_MS))
    if late:
        return ["latency: want each <= %.0f ms; late changes %s" % (bound, ", ".join(late))], note
    return [], note


QUERY = re.compile(r"^(joyGetPosEx|joyGetPos|joyGetDevCapsA) id=(\d+) .*-> (\d+)$")


def lost_check(raw_calls, key_events, lost_id, interval):
    """A device unplugged by the script: its keys come up at once, its failed
    hat queries span a second, after which the id is asked at most once a
    second and the devices are looked through once a second, each time after
    joyConfigChanged; up to the first hat query that answers again."""
    calls = timed_calls(raw_calls)
    failures = []
    unplug = [i for i, (_, rest) in enumerate(calls) if rest == "unplug %d" % lost_id]
    if not unplug:
        return ["lost: the call log shows no \"unplug %d\"" % lost_id], None
    start = unplug[0]
    t_unplug = calls[start][0]
    found = len(calls)
    for i in range(start, len(calls)):
        m = QUERY.match(calls[i][1])
        if m and m.group(1) == "joyGetPosEx" and m.group(3) == "0":
            found = i
            break
    window = calls[start:found]
    # The failed polls that make the loss: those before the first search.
    first_search = next((i for i, (_, rest) in enumerate(window)
                         if rest.startswith(("joyConfigChanged ", "joyGetNumDevs "))), len(window))
    polls = [t for t, rest in window[:first_search] if rest.startswith("joyGetPosEx id=%d " % lost_id)]
    if len(polls) < 2:
        return ["lost: %d failed hat queries of id %d" % (len(polls), lost_id)], None
    span = polls[-1] - polls[0]
    low, high = LOST_AFTER_MS - 2 * TICK_MS, LOST_AFTER_MS + interval + SEARCH_SLACK_MS
    if not low <= span <= high:
        failures.append("lost: the failed hat queries of id %d span %.0f ms; want %.0f to %.0f"
                        % (lost_id, span, low, high))
    last_poll = max(i for i, (_, rest) in enumerate(window[:first_search])
                    if rest.startswith("joyGetPosEx id=%d " % lost_id))
    after = window[last_poll + 1:]
    # A pass's button query belongs to its hat query: one query of the id.
    asked = [t for j, (t, rest) in enumerate(after)
             if QUERY.match(rest) and QUERY.match(rest).group(2) == str(lost_id)
             and not (rest.startswith("joyGetPos ") and j > 0 and after[j - 1][1].startswith("joyGetPosEx id=%d " % lost_id))
             and not (rest.startswith("joyGetPos ") and j == 0)]
    gaps = [b - a for a, b in zip([polls[-1]] + asked, asked)]
    short = [g for g in gaps if g < SEARCH_EVERY_MS - SEARCH_SLACK_MS]
    if short:
        failures.append("lost: id %d asked again after %s ms; want at most once a second"
                        % (lost_id, ", ".join("%.0f" % g for g in short)))
    rescans = [i for i, (t, rest) in enumerate(after) if rest.startswith("joyGetNumDevs ")]
    if not rescans:
        failures.append("lost: no search after the loss")
    bare = [i for i in rescans if i == 0 or not after[i - 1][1].startswith("joyConfigChanged 0 ")]
    if bare:
        failures.append("lost: %d of %d searches without joyConfigChanged(0) just before"
                        % (len(bare), len(rescans)))
    searches = [polls[-1]] + [after[i][0] for i in rescans]
    gaps = [b - a for a, b in zip(searches, searches[1:])]
    off = [g for g in gaps if not SEARCH_EVERY_MS - SEARCH_SLACK_MS <= g <= SEARCH_EVERY_MS + interval + SEARCH_SLACK_MS]
    if off:
        failures.append("lost: searches %s ms apart; want about one a second"
                        % ", ".join("%.0f" % g for g in gaps))
    first_key = [e[0] for e in key_events if e[0] >= t_unplug]
    released = first_key[0] - polls[0] if first_key else float("nan")
    if not first_key:
        failures.append("lost: no key event after the unplug")
    elif released > interval + LATENCY_MARGIN_MS:
        failures.append("lost: the first key event came %.1f ms after the first failed hat query; want <= %.0f"
                        % (released, interval + LATENCY_MARGIN_MS))
    note = "lost: keys %.1f ms after the first failed query, failed for %.0f ms, %d searches %s ms apart" % (
        released, span, len(rescans), "/".join("%.0f" % g for g in gaps))
    return failures, note


REG_ROOTS = {"HKCU": "HKEY_CURRENT_USER", "HKLM": "HKEY_LOCAL_MACHINE",
             "HKEY_CURRENT_USER": "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE": "HKEY_LOCAL_MACHINE"}


def reg_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def registry_files(path):
    """The registry lines of a case, `reg add` style:
        KEY /v NAME [/t REG_SZ|REG_DWORD] /d DATA
    as two .reg texts: one that adds the values, one that deletes each key
    named, with everything under it."""
    entries = {}
    for number, line in enumerate(read_bytes(path).decode("utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        lexer = shlex.shlex(line, posix=True)
        lexer.whitespace_split, lexer.escape, lexer.commenters = True, "", ""  # a key path is all backslashes
        words = list(lexer)
        key, options = words[0], dict(zip(words[1::2], words[2::2]))
        root, _, below = key.partition("\\")
        if root.upper() not in REG_ROOTS or not below or len(words) % 2 != 1 \
                or not set(options) <= {"/v", "/t", "/d"} or "/v" not in options or "/d" not in options:
            raise SessionError("registry line %d: want KEY /v NAME [/t REG_SZ|REG_DWORD] /d DATA" % number)
        kind = options.get("/t", "REG_SZ")
        if kind == "REG_SZ":
            value = reg_string(options["/d"])
        elif kind == "REG_DWORD":
            value = "dword:%08x" % int(options["/d"], 0)
        else:
            raise SessionError("registry line %d: type %s; want REG_SZ or REG_DWORD" % (number, kind))
        full = REG_ROOTS[root.upper()] + "\\" + below
        entries.setdefault(full, []).append("%s=%s" % (reg_string(options["/v"]), value))
    add = "REGEDIT4\n\n" + "".join("[%s]\n%s\n\n" % (k, "\n".join(v)) for k, v in entries.items())
    remove = "REGEDIT4\n\n" + "".join("[-%s]\n\n" % k for k in entries)
    return add, remove


def url_scheme_registry(scheme, program):
    """The .reg texts that make `program` open links of `scheme` (as a
    launcher's installer registers steam://), and that take it away. The
    machine's classes: Wine's HKEY_CLASSES_ROOT holds no user's."""
    key = "HKEY_LOCAL_MACHINE\\Software\\Classes\\" + scheme
    add = ("REGEDIT4\n\n[%s]\n@=%s\n\"URL Protocol\"=\"\"\n\n[%s\\shell\\open\\command]\n@=%s\n\n"
           % (key, reg_string("URL:" + scheme), key, reg_string('"%s" "%%1"' % program)))
    return add, "REGEDIT4\n\n[-%s]\n\n" % key


def parse_checks(path, name):
    checks = {}
    for line in lines_of(path):
        word, *args = line.split()
        if word not in CHECKS:
            raise SessionError("%s: unknown check %s" % (name, word))
        low, high = CHECKS[word]
        try:
            values = [float(a) for a in args]
        except ValueError:
            values = None
        if values is None or not low <= len(values) <= high:
            raise SessionError("%s: check %s wants %d to %d numbers" % (name, word, low, high))
        checks[word] = values
    return checks


class Case:
    def __init__(self, path):
        self.path = path
        self.name = os.path.basename(path)
        self.args = None
        args_path = os.path.join(path, "args")
        if os.path.exists(args_path):
            # One argument a line; an empty line is an empty argument.
            self.args = read_bytes(args_path).decode("utf-8").split("\n")
            if self.args and self.args[-1] == "":
                self.args.pop()
        self.joystick = os.path.join(path, "joystick")
        if not os.path.exists(self.joystick):
            self.joystick = None
        self.checks = parse_checks(os.path.join(path, "checks"), self.name)
        self.registry = None
        if os.path.exists(os.path.join(path, "registry")):
            self.registry = registry_files(os.path.join(path, "registry"))
        self.expected = os.path.join(path, "expected")
        if not os.path.exists(os.path.join(self.expected, "status")):
            raise SessionError("%s: expected/status is missing" % self.name)
        if self.joystick is None and (os.path.exists(os.path.join(self.expected, "calls")) or self.checks):
            raise SessionError("%s: calls and checks need a scripted joystick" % self.name)
        self.console = None
        if os.path.exists(os.path.join(path, "console")):
            self.console = read_bytes(os.path.join(path, "console")).decode().strip()
            if self.console not in ("own", "shared"):
                raise SessionError("%s: console is own or shared, not %r" % (self.name, self.console))
        self.beside = os.path.join(path, "beside")
        if not os.path.isdir(self.beside):
            self.beside = None
        # A script of the sources, run by cmd beside the program instead of
        # the program, with its GAME line (if it has one) set to a stand-in
        # game.
        self.batch = None
        self.game = False
        self.game_link = None
        if os.path.exists(os.path.join(path, "batch")):
            self.batch = os.path.join(REPO, read_bytes(os.path.join(path, "batch")).decode().strip())
            if not os.path.isfile(self.batch):
                raise SessionError("%s: no such script %s" % (self.name, self.batch))
            self.game = GAME_LINE.search(read_bytes(self.batch).decode("latin-1")) is not None
            # The GAME line as the player leaves it: as shipped, or a link
            # (steam://...) whose scheme opens the stand-in game.
            if os.path.exists(os.path.join(path, "game")):
                words = read_bytes(os.path.join(path, "game")).decode().split()
                if words == ["shipped"]:
                    self.game = False
                elif len(words) == 2 and words[0] == "link" and "://" in words[1]:
                    self.game_link = words[1]
                else:
                    raise SessionError("%s: game is \"shipped\" or \"link URL\"" % self.name)
        self.calls = None
        if os.path.exists(os.path.join(self.expected, "calls")):
            self.calls = lines_of(os.path.join(self.expected, "calls"))
            calls_pattern(self.calls)  # a bad one stops the run before it starts

        # Another program's file written beside the profiles while the
        # program runs: its name and how many times a second.
        self.writer = None
        if os.path.exists(os.path.join(path, "writer")):
            words = read_bytes(os.path.join(path, "writer")).decode().split()
            if len(words) != 2:
                raise SessionError("%s: writer is FILE PER_SECOND" % self.name)
            self.writer = (words[0], float(words[1]))
        self.notes = []  # measurements, shown beside the result

    def expect(self, name):
        return os.path.join(self.expected, name)


def product_version(exe):
    """The ProductVersion string of the program's version resource, which
    expected output names as @VERSION@."""
    _, _, children, _ = check_version_info.parse_block(check_version_info.version_resource(read_bytes(exe)), 0)
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[2]:
                for entry in table[2]:
                    if entry[0] == "ProductVersion":
                        return entry[1]
    raise SessionError("%s: no ProductVersion in its version resource" % exe)


def run_case(session, case, exe, work):
    """Runs one case; returns a list of failure texts, empty when it passed."""
    here = os.path.join(work, "cases", case.name)
    cwd = os.path.join(here, "cwd")
    shutil.rmtree(here, ignore_errors=True)
    files = os.path.join(case.path, "files")
    if os.path.isdir(files):
        shutil.copytree(files, cwd)
    else:
        os.makedirs(cwd)
    calls_path = os.path.join(here, "calls.log")
    if case.joystick:
        env = {"WINEDLLOVERRIDES": "winmm=n", "HATKEYS_E2E_JOYSTICK": windows_path(case.joystick),
               "HATKEYS_E2E_CALLS": windows_path(calls_path)}
    else:
        env = {"WINEDLLOVERRIDES": "winmm=b"}  # Wine's own joystick service
    out_path, err_path = os.path.join(here, "stdout"), os.path.join(here, "stderr")

    if case.beside or case.batch:
        # A program folder of the case's own, with the files beside it.
        shutil.copytree(os.path.dirname(exe), os.path.join(here, "bin"))
        if case.beside:
            shutil.copytree(case.beside, os.path.join(here, "bin"), dirs_exist_ok=True)
        exe = os.path.join(here, "bin", os.path.basename(exe))
    link_registry = None
    if case.batch:
        text = read_bytes(case.batch).decode("latin-1")
        if case.game:
            # The player's edit: the game's path, or a link that opens it, in
            # the GAME line.
            game = os.path.join(here, "My Game", "game.exe")
            os.makedirs(os.path.dirname(game))
            shutil.copy2(os.path.join(session.tools, "game_stand_in.exe"), game)
            text = GAME_LINE.sub(lambda _: 'set GAME="%s"\r' % (case.game_link or windows_path(game)), text, count=1)
            env = dict(env, HATKEYS_E2E_GAME_LOG=windows_path(os.path.join(here, "game.log")))
            if case.game_link:
                link_registry = url_scheme_registry(case.game_link.split(":", 1)[0], windows_path(game))
        with open(os.path.join(here, "bin", os.path.basename(case.batch)), "wb") as f:
            f.write(text.encode("latin-1"))

    failures = []
    registries = [r for r in (case.registry, link_registry) if r]
    for i, registry in enumerate(registries):
        session.import_registry(registry[0], os.path.join(here, "registry-add-%d.reg" % i))
    try:
        failures = run_program(session, case, exe, here, cwd, env, out_path, err_path, calls_path)
    finally:
        for i, registry in enumerate(registries):
            session.import_registry(registry[1], os.path.join(here, "registry-remove-%d.reg" % i))
    return failures


def run_program(session, case, exe, here, cwd, env, out_path, err_path, calls_path):
    writer = BusyWriter(os.path.join(cwd, case.writer[0]), case.writer[1]) if case.writer else None
    try:
        failures = run_started(session, case, exe, here, cwd, env, out_path, err_path, calls_path)
    finally:
        if writer:
            writer.stop()
    if writer:
        case.notes.append(writer.note())
    return failures


def run_started(session, case, exe, here, cwd, env, out_path, err_path, calls_path):
    failures = []
    mark = session.keys_mark()
    launcher_out = os.path.join(here, "launcher.out")
    script = case.batch and os.path.join(os.path.dirname(exe), os.path.basename(case.batch))
    if case.console:
        # Started as from Explorer (a console of its own) or from an open
        # console; the launcher writes the output into the files. A script
        # is cmd's, which runs the program in that console.
        launcher = os.path.join(session.tools, "console_launcher.exe")
        command = ["cmd", "/c", windows_path(script)] if script else [windows_path(exe)] + (case.args or [])
        proc = session.start(launcher, [case.console, windows_path(out_path), windows_path(err_path)] + command,
                             cwd, launcher_out, os.path.join(here, "launcher.err"), env)
    elif case.batch:
        proc = session.start("cmd", ["/c", windows_path(script)], cwd, out_path, err_path, env)
    else:
        proc = session.start(exe, case.args or [], cwd, out_path, err_path, env)
    if "interrupt" in case.checks:
        try:
            wait_for(lambda: b" hold" in read_bytes(calls_path) or proc.poll() is not None,
                     HOLD_TIMEOUT, "the hold in the call log")
        except SessionError as e:
            failures.append(str(e))
        if proc.poll() is None and not failures:
            session.keys_since(mark)  # the held keys are in before Ctrl+C
            try:
                session.interrupt(exe)
            except SessionError as e:
                failures.append(str(e))
        elif not failures:
            failures.append("the program ended before the hold was reached")
        status = session.finish(proc, INTERRUPTED_TIMEOUT)
        if status is None:
            failures.append("the program did not end within %d s of Ctrl+C; killed" % INTERRUPTED_TIMEOUT)
        quiet = 0.5  # and nothing comes after the key ups
    else:
        status = session.finish(proc, RUN_TIMEOUT)
        if status is None:
            failures.append("the program did not end within %d s; killed" % RUN_TIMEOUT)
        quiet = 0.2
    if case.game:
        # cmd ends once it has started both; they run on.
        game_log = os.path.join(here, "game.log")
        try:
            wait_for(lambda: os.path.exists(game_log) and not session.windows_pids(exe), GAME_TIMEOUT,
                     "the script's game and hatkeys to end")
        except SessionError as e:
            failures.append(str(e))
        said = lines_of(game_log)
        expected_said = [l.replace("@CASE_DIR@", windows_path(here) + "\\")
                         for l in lines_of(case.expect("game"))]
        if said != expected_said:
            failures.append(diff("game", expected_said, said))
    for pid in session.windows_pids(exe):  # never leave one behind
        failures.append("process %d of the program was still running; killed" % pid)
        os.kill(pid, 9)
    raw_keys = session.raw_keys_since(mark, quiet=quiet)
    with open(os.path.join(here, "keys.log"), "wb") as f:
        f.write(raw_keys)
    keys = key_events(raw_keys)
    timed_keys = timed_key_events(raw_keys)
    with open(os.path.join(here, "keys"), "w") as f:
        f.write("".join(k + "\n" for k in keys))

    for stream, path in (("stdout", out_path), ("stderr", err_path)):
        actual = read_bytes(path).replace(b"\r\n", b"\n")
        expected = read_bytes(case.expect(stream)).replace(b"@VERSION@", product_version(exe).encode()) \
            .replace(b"@PROGRAM_DIR@", (windows_path(os.path.dirname(exe)) + "\\").encode())
        if actual != expected:
            failures.append(diff(stream, shown(expected), shown(actual)))
    if case.console:
        said = lines_of(launcher_out)
        expected_said = lines_of(case.expect("console"))
        if said != expected_said:
            failures.append(diff("console", expected_said, said))
    expected_status = int(read_bytes(case.expect("status")).decode().strip())
    if status is not None and status != expected_status:
        failures.append("exit status %d, expected %d" % (status, expected_status))
    expected_keys = lines_of(case.expect("keys"))
    if keys != expected_keys:
        failures.append(diff("keys", expected_keys, keys))
    calls = read_bytes(calls_path)
    if case.calls is not None:
        actual_calls = call_lines(calls)
        if not calls_pattern(case.calls).match("".join(c + "\n" for c in actual_calls)):
            failures.append(diff("calls", case.calls, actual_calls))
    notes = []
    for check, run in (("period", lambda a: period_failures(calls, a[0] if a else 100.0)),
                       ("latency", lambda a: latency_failures(calls, timed_keys, a[0]))):
        if check in case.checks:
            found, note = run(case.checks[check])
            failures += found
            if note:
                notes.append(note)
    if "lost" in case.checks:
        args = case.checks["lost"]
        found, note = lost_check(calls, timed_keys, int(args[0]), args[1] if len(args) > 1 else 100.0)
        failures += found
        if note:
            notes.append(note)
    case.notes = notes
    if failures and calls:
        failures.append("call log:\n" + calls.decode("latin-1").replace("\r", "").rstrip())
    return failures


def warm_up(session, exe, work):
    """One unchecked run that sends keys, so that the first case starts on a
    prefix in which input has been used already."""
    here = os.path.join(work, "warm-up")
    os.makedirs(here, exist_ok=True)
    with open(os.path.join(here, "p.ini"), "w") as f:
        f.write("fwd F\n")
    with open(os.path.join(here, "joystick"), "w") as f:
        f.write("devices 1\ncaps 0 0x10 0 warm-up\npoll 0 0\npoll 65535 0\nend 5\n")
    mark = session.keys_mark()
    proc = session.start(exe, ["p.ini"], here, os.path.join(here, "stdout"), os.path.join(here, "stderr"),
                         {"WINEDLLOVERRIDES": "winmm=n",
                          "HATKEYS_E2E_JOYSTICK": windows_path(os.path.join(here, "joystick")),
                          "HATKEYS_E2E_CALLS": windows_path(os.path.join(here, "calls.log"))})
    status = session.finish(proc, RUN_TIMEOUT)
    keys = session.keys_since(mark)
    if status != 5 or not keys:
        raise SessionError("the warm-up run did not work (status %s, %d key events): see %s" % (status, len(keys), here))


# What Wine prints when its loader cannot start an executable at all (the
# program never ran): start.exe's words for a ShellExecuteEx that failed.
WINE_START_FAILED = b"ShellExecuteEx failed"


def wine_did_not_start(here):
    """True when the case's output shows that Wine never started the program."""
    return any(WINE_START_FAILED in read_bytes(os.path.join(here, name)) for name in ("stdout", "stderr"))


def install_program(work, exe, tools):
    """Empties `work` and copies the program under test into its bin/, beside
    the scripted service, which it loads instead of the system's; the build
    folder itself never gets a winmm.dll. Returns the copy's path."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "bin"))
    copy = os.path.join(work, "bin", "hatkeys.exe")
    shutil.copy2(exe, copy)
    shutil.copy2(os.path.join(tools, "winmm.dll"), os.path.join(work, "bin", "winmm.dll"))
    return copy


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True, help="the hatkeys.exe under test")
    parser.add_argument("--tools", required=True, help="folder with winmm.dll and key_recorder.exe of the same build")
    parser.add_argument("--work", required=True, help="scratch folder, emptied first")
    parser.add_argument("--cases", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases"))
    parser.add_argument("only", nargs="*", help="run only these cases")
    opts = parser.parse_args()

    # Killed from outside (a CTest time-out): still stop Wine on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("e2e: terminated"))
    started = time.monotonic()
    for path, what in ((opts.exe, "hatkeys.exe"), (os.path.join(opts.tools, "winmm.dll"), "the scripted winmm.dll"),
                       (os.path.join(opts.tools, "key_recorder.exe"), "the key recorder"),
                       (os.path.join(opts.tools, "console_launcher.exe"), "the console launcher"),
                       (os.path.join(opts.tools, "game_stand_in.exe"), "the game stand-in")):
        if not os.path.isfile(path):
            print("e2e: %s is missing: %s (build the windows presets first, as scripts/test.sh does)" % (what, path))
            return 2
    try:
        names = sorted(os.listdir(opts.cases))
        if opts.only:
            missing = set(opts.only) - set(names)
            if missing:
                raise SessionError("no such cases: %s" % ", ".join(sorted(missing)))
            names = [n for n in names if n in opts.only]
        cases = [Case(os.path.join(opts.cases, n)) for n in names]
    except SessionError as e:
        print("e2e: bad case: %s" % e)
        return 2

    work = os.path.abspath(opts.work)
    exe = install_program(work, opts.exe, opts.tools)

    print("e2e: %s, %d cases, Wine prefix %s" % (opts.exe, len(cases), os.path.join(work, "prefix")), flush=True)
    failed = []
    try:
        with WineSession(work, opts.tools) as session:
            session.open()
            warm_up(session, exe, work)
            for case in cases:
                t = time.monotonic()
                failures = run_case(session, case, exe, work)
                if failures and wine_did_not_start(os.path.join(work, "cases", case.name)):
                    # Wine's loader, not the program: it now and then fails to
                    # start an executable on a busy machine, and the program
                    # never ran. Once more, with a note.
                    case.notes.append("Wine could not start the program the first time; ran again")
                    failures = run_case(session, case, exe, work)
                took = time.monotonic() - t
                if failures:
                    failed.append(case.name)
                    print("FAIL %s (%.1f s)%s" % (case.name, took, "".join("; " + n for n in case.notes)))
                    for f in failures:
                        print("    " + f.replace("\n", "\n    "))
                else:
                    print("ok   %s (%.1f s)%s" % (case.name, took, "".join("; " + n for n in case.notes)),
                          flush=True)
    except SessionError as e:
        print("e2e: %s" % e)
        return 2
    print("e2e: %d passed, %d failed in %.0f s%s" % (len(cases) - len(failed), len(failed), time.monotonic() - started,
                                                   (": " + ", ".join(failed)) if failed else ""))
    print("e2e: what each case wrote is in %s/cases" % work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
