#!/usr/bin/env python3
"""Runs the golden cases of tests/e2e/cases against one build of hatkeys.exe
under Wine, with the scripted joystick service and the key recorder.

    run_cases.py --exe build/windows-x64/hatkeys.exe --tools build/windows-x64/e2e \
                 --work build/native/e2e/x64 [--cases tests/e2e/cases] [CASE ...]

The case format is told in tests/e2e/README.md. Exits 0 when every case
passes, 1 when one fails, 2 when the cases could not be run at all.
"""

import argparse
import difflib
import os
import shutil
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import SessionError, WineSession, read_bytes, wait_for, windows_path  # noqa: E402

RUN_TIMEOUT = 30        # s: a case whose script ends never runs this long
HOLD_TIMEOUT = 15       # s: until the call log shows that the hold is reached
INTERRUPTED_TIMEOUT = 10  # s: for the process to end after Ctrl+C
PERIOD_MIN_MS = 95      # a pass waits 100 ms after its work
PERIOD_MEDIAN_MAX_MS = 200


def lines_of(path):
    """Expectation lines without comments ("#" to the end) and blank lines."""
    out = []
    for line in read_bytes(path).decode("utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            out.append(" ".join(line.split()))
    return out


def shown(data):
    """Byte lines in a form that shows every byte: \\r, \\t, \\xNN, a missing last \\n."""
    return [repr(line)[2:-1] for line in data.splitlines(keepends=True)]


def diff(what, expected, actual):
    return "\n".join(difflib.unified_diff(expected, actual, "expected " + what, "actual " + what, lineterm=""))


def call_lines(raw):
    """Call log lines without their time stamps."""
    out = []
    for line in raw.decode("latin-1").replace("\r", "").splitlines():
        stamp, _, rest = line.partition(" ")
        out.append(rest)
    return out


def pass_periods(raw):
    times = []
    for line in raw.decode("latin-1").replace("\r", "").splitlines():
        parts = line.split()
        if len(parts) > 1 and parts[1] == "joyGetPosEx":
            times.append(float(parts[0]))
    return [b - a for a, b in zip(times, times[1:])]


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
        self.checks = set(lines_of(os.path.join(path, "checks")))
        unknown = self.checks - {"period", "interrupt"}
        if unknown:
            raise SessionError("%s: unknown checks %s" % (self.name, sorted(unknown)))
        self.expected = os.path.join(path, "expected")
        if not os.path.exists(os.path.join(self.expected, "status")):
            raise SessionError("%s: expected/status is missing" % self.name)
        if self.joystick is None and (os.path.exists(os.path.join(self.expected, "calls")) or self.checks):
            raise SessionError("%s: calls and checks need a scripted joystick" % self.name)

    def expect(self, name):
        return os.path.join(self.expected, name)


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

    failures = []
    mark = session.keys_mark()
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
    for pid in session.windows_pids(exe):  # never leave one behind
        failures.append("process %d of the program was still running; killed" % pid)
        os.kill(pid, 9)
    keys = session.keys_since(mark, quiet=quiet)
    with open(os.path.join(here, "keys"), "w") as f:
        f.write("".join(k + "\n" for k in keys))

    for stream, path in (("stdout", out_path), ("stderr", err_path)):
        actual = read_bytes(path).replace(b"\r\n", b"\n")
        expected = read_bytes(case.expect(stream))
        if actual != expected:
            failures.append(diff(stream, shown(expected), shown(actual)))
    expected_status = int(read_bytes(case.expect("status")).decode().strip())
    if status is not None and status != expected_status:
        failures.append("exit status %d, expected %d" % (status, expected_status))
    expected_keys = lines_of(case.expect("keys"))
    if keys != expected_keys:
        failures.append(diff("keys", expected_keys, keys))
    calls = read_bytes(calls_path)
    if os.path.exists(case.expect("calls")):
        actual_calls = call_lines(calls)
        expected_calls = lines_of(case.expect("calls"))
        if actual_calls != expected_calls:
            failures.append(diff("calls", expected_calls, actual_calls))
    if "period" in case.checks:
        periods = pass_periods(calls)
        text = ", ".join("%.0f" % p for p in periods)
        if len(periods) < 5:
            failures.append("pass period: only %d intervals (%s)" % (len(periods), text))
        elif min(periods) < PERIOD_MIN_MS or statistics.median(periods) > PERIOD_MEDIAN_MAX_MS:
            failures.append("pass period: intervals %s ms; want each >= %d and the median <= %d"
                            % (text, PERIOD_MIN_MS, PERIOD_MEDIAN_MAX_MS))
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
                       (os.path.join(opts.tools, "key_recorder.exe"), "the key recorder")):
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
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "bin"))
    # The program beside the scripted service, which it loads instead of the
    # system's; the build folder itself never gets a winmm.dll.
    exe = os.path.join(work, "bin", "hatkeys.exe")
    shutil.copy2(opts.exe, exe)
    shutil.copy2(os.path.join(opts.tools, "winmm.dll"), os.path.join(work, "bin", "winmm.dll"))

    print("e2e: %s, %d cases, Wine prefix %s" % (opts.exe, len(cases), os.path.join(work, "prefix")), flush=True)
    failed = []
    try:
        with WineSession(work, opts.tools) as session:
            session.open()
            warm_up(session, exe, work)
            for case in cases:
                t = time.monotonic()
                failures = run_case(session, case, exe, work)
                took = time.monotonic() - t
                if failures:
                    failed.append(case.name)
                    print("FAIL %s (%.1f s)" % (case.name, took))
                    for f in failures:
                        print("    " + f.replace("\n", "\n    "))
                else:
                    print("ok   %s (%.1f s)" % (case.name, took), flush=True)
    except SessionError as e:
        print("e2e: %s" % e)
        return 2
    print("e2e: %d passed, %d failed in %.0f s%s" % (len(cases) - len(failed), len(failed), time.monotonic() - started,
                                                   (": " + ", ".join(failed)) if failed else ""))
    print("e2e: what each case wrote is in %s/cases" % work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
