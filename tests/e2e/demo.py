#!/usr/bin/env python3
"""The demo of scripts/demo.sh: the real hatkeys.exe under Wine on the example
profile, with a scripted joystick that sweeps the hat once around, then again
with the up button held. Shows, for each hat position, the program's own trace
beside the keys that the system received.

    demo.py --exe build/windows-x64/hatkeys.exe --tools build/windows-x64/e2e \
            --profile profiles/default.ini --work build/demo
"""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import SessionError, WineSession, read_bytes, timed_key_events, windows_path  # noqa: E402

SWEEP = [(0, "forward"), (4500, "forward-right"), (9000, "right"), (13500, "back-right"),
         (18000, "back"), (22500, "back-left"), (27000, "left"), (31500, "forward-left")]
UP_BUTTON_WORD = 0x2  # button 2, the example profile's up button
PASSES_PER_STEP = 3

NAVIGATION = {0x4B: "Left arrow", 0x4D: "Right arrow", 0x49: "Page Up", 0x51: "Page Down",
              0x48: "Up arrow", 0x50: "Down arrow", 0x47: "Home"}
KEYPAD = {0x4B: "Keypad 4", 0x4D: "Keypad 6", 0x49: "Keypad 9", 0x51: "Keypad 3",
          0x48: "Keypad 8", 0x50: "Keypad 2", 0x47: "Keypad 7"}


def key_name(scan, extended):
    names = NAVIGATION if extended else KEYPAD
    return names.get(scan, "scan code 0x%02x%s" % (scan, " (extended)" if extended else ""))


def steps():
    """(label, hat reading, button word) of each step after the centred start."""
    out = [("hat %s (%d deg), button 2 released" % (name, hat // 100), hat, 0) for hat, name in SWEEP]
    out.append(("hat centred, button 2 released", 65535, 0))
    out += [("hat %s (%d deg), button 2 held" % (name, hat // 100), hat, UP_BUTTON_WORD) for hat, name in SWEEP]
    out.append(("hat centred, button 2 held", 65535, UP_BUTTON_WORD))
    out.append(("hat centred, button 2 released", 65535, 0))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--profile", required=True)
    parser.add_argument("--work", required=True)
    opts = parser.parse_args()

    work = os.path.abspath(opts.work)
    run = os.path.join(work, "run")
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    exe = os.path.join(run, "hatkeys.exe")
    shutil.copy2(opts.exe, exe)
    shutil.copy2(os.path.join(opts.tools, "winmm.dll"), os.path.join(run, "winmm.dll"))

    # The example profile, with its debug trace switched on: the later entry wins.
    profile = os.path.join(run, "demo.ini")
    with open(profile, "wb") as f:
        f.write(read_bytes(opts.profile).rstrip(b"\n") + b"\n# added by the demo\ndebug yes\n")
    script = ["devices 1", "caps 0 0x1f 8 Demo stick", "poll 65535 0 x2"]
    script += ["poll %d %d x%d" % (hat, word, PASSES_PER_STEP) for _, hat, word in steps()]
    script.append("end 0")
    with open(os.path.join(run, "joystick"), "w") as f:
        f.write("\n".join(script) + "\n")

    print("== preparing Wine (the first time about 20 s) and starting a key recorder", flush=True)
    with WineSession(work, opts.tools) as session:
        session.open(fresh=False)
        print("== running: wine hatkeys.exe demo.ini  (%s with \"debug yes\" added)" % opts.profile)
        print("   the scripted joystick sweeps the hat once around, then again with button 2 held;")
        print("   each position is held for %d polls of 100 ms" % PASSES_PER_STEP, flush=True)
        mark = session.keys_mark()
        out, err = os.path.join(run, "stdout"), os.path.join(run, "stderr")
        calls = os.path.join(run, "calls.log")
        proc = session.start(exe, ["demo.ini"], run, out, err,
                             {"WINEDLLOVERRIDES": "winmm=n",
                              "HATKEYS_E2E_JOYSTICK": windows_path(os.path.join(run, "joystick")),
                              "HATKEYS_E2E_CALLS": windows_path(calls)})
        status = session.finish(proc, 60)
        keys = timed_key_events(session.raw_keys_since(mark))

    def text_lines(path):
        return read_bytes(path).decode("latin-1").replace("\r\n", "\n").splitlines()

    print("== hatkeys ended with status %s when the joystick script ran out" % status)
    err_lines, out_lines = text_lines(err), text_lines(out)
    first = next((i for i, line in enumerate(err_lines) if line.startswith("Dir ")), len(err_lines))
    print("   it started with:")
    for line in err_lines[:first]:
        print("     stderr: " + line)
    if out_lines:
        print("     stdout: " + out_lines.pop(0))
    blocks = []  # on standard error each step begins with the "Dir" line of its new reading
    for line in err_lines[first:]:
        if line.startswith("Dir "):
            blocks.append([])
        blocks[-1].append("err| " + line)

    poll_times = [float(line.split()[0]) for line in read_bytes(calls).decode("latin-1").splitlines()
                  if " joyGetPosEx " in line]
    print()
    print("   %-30s %s" % ("hatkeys's own trace", "keys the system received"))
    for n, (label, _, _) in enumerate(steps()):
        # A step's keys come between its first poll and the next step's.
        start_poll = 2 + n * PASSES_PER_STEP
        begin = poll_times[start_poll] if start_poll < len(poll_times) else float("inf")
        end = poll_times[start_poll + PASSES_PER_STEP] if start_poll + PASSES_PER_STEP < len(poll_times) \
            else float("inf")
        names = ["%s %s" % (key_name(scan, ext), direction) for t, direction, scan, ext, _ in keys if begin <= t < end]
        trace = blocks[n] if n < len(blocks) else []
        if names and out_lines:  # standard output has one line for each change of keys
            trace.append("out| " + out_lines.pop(0))
        print("-- " + label)
        for i in range(max(len(trace), len(names), 1)):
            left = trace[i] if i < len(trace) else ""
            right = names[i] if i < len(names) else ("(no key)" if i == 0 else "")
            print("   %-30s %s" % (left, right))
    print()
    print("== the trace: on standard error (err|) \"Dir\", the hat angle and \"up\" while button 2 is")
    print("   held, and \"-X\" for each counter-tap; on standard output (out|) the letters of the keys")
    print("   pressed (L R U D F B: Left, Right, Page Up, Page Down, Up, Down), or \"None\" when no key")
    print("   is wanted any more, after which Home is tapped.")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except SessionError as e:
        print("demo: %s" % e)
        sys.exit(1)
