#!/usr/bin/env python3
"""Measures the keys' latency of one build of hatkeys.exe under Wine: the time
from a change of the scripted hat, by the clock, to the first key event the
key recorder sees, at `poll 100` and at `poll 10`.

    latency.py --exe build/windows-x64/hatkeys.exe --tools build/windows-x64/e2e \\
               --work build/native/e2e/latency-x64 [--changes 40] [--seed 10]

Each run is an end-to-end case written on the fly (forward and centred in
turn, at irregular times, so that the changes fall at every point of the
pass) and checked as the runner checks a case; then the median and the
maximum are printed. The first change of a run is left out of the figures:
the first key event of a process is slower under Wine (the runner's README
says why), and it says nothing about the polling.
"""

import argparse
import os
import random
import shutil
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_cases  # noqa: E402
from wine_session import SessionError, WineSession, read_bytes, timed_key_events  # noqa: E402


def write_case(folder, interval, changes, rng):
    """A latency case at `interval` with `changes` changes of the hat."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "files"))
    os.makedirs(os.path.join(folder, "expected"))
    with open(os.path.join(folder, "files", "default.ini"), "w") as f:
        f.write("poll %d\nfwd F\n" % interval)
    script = ["devices 1", "caps 0 0x1f 4 Stick"]
    keys = []
    t = 200.0
    for i in range(changes):
        # Far enough apart that each is seen alone, at any phase of the pass.
        t += interval + 30 + rng.uniform(0, 2 * interval)
        if i % 2 == 0:
            script.append("at %d 0 0" % t)
            keys.append("down Up ext")
        else:
            script.append("at %d 65535 0" % t)
            keys += ["up Up ext", "down Down ext", "up Down ext", "down Home ext", "up Home ext"]
    script.append("at %d end 3" % (t + 2 * interval + 100))
    files = {"joystick": script, "checks": ["latency %d" % interval], "expected/status": ["3"],
             "expected/stderr": ["31 16"], "expected/stdout": ["Found joystick 0 Stick with 4 buttons and POV"],
             "expected/keys": keys}
    for name, lines in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True, help="the hatkeys.exe under test")
    parser.add_argument("--tools", required=True, help="folder with winmm.dll and key_recorder.exe of the same build")
    parser.add_argument("--work", required=True, help="scratch folder, emptied first")
    parser.add_argument("--changes", type=int, default=40, help="changes of the hat a run (40)")
    parser.add_argument("--seed", type=int, default=10, help="of the irregular times (10)")
    parser.add_argument("--polls", default="100,10", help="poll intervals, comma-separated (100,10)")
    opts = parser.parse_args()
    if opts.changes < 2:
        parser.error("--changes wants 2 or more")

    work = os.path.abspath(opts.work)
    exe = run_cases.install_program(work, opts.exe, opts.tools)
    rng = random.Random(opts.seed)
    failed = False
    try:
        with WineSession(work, opts.tools) as session:
            session.open()
            run_cases.warm_up(session, exe, work)
            print("latency of %s, %d changes a run (the first left out)" % (opts.exe, opts.changes))
            for interval in (int(p) for p in opts.polls.split(",")):
                folder = os.path.join(work, "poll-%d" % interval)
                write_case(folder, interval, opts.changes, rng)
                case = run_cases.Case(folder)
                failures = run_cases.run_case(session, case, exe, work)
                here = os.path.join(work, "cases", case.name)
                found = run_cases.latencies(read_bytes(os.path.join(here, "calls.log")),
                                            timed_key_events(read_bytes(os.path.join(here, "keys.log"))))
                rest = [v for v in found[1:] if v is not None]
                if rest:
                    print("poll %4d: median %5.1f ms, max %5.1f ms over %d changes (the first %.1f ms)"
                          % (interval, statistics.median(rest), max(rest), len(rest),
                             found[0] if found[0] is not None else float("nan")))
                for f in failures:
                    failed = True
                    print("    " + f.replace("\n", "\n    "))
    except SessionError as e:
        print("latency: %s" % e)
        return 2
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
