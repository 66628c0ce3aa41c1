#!/usr/bin/env python3
"""Runs the golden cases of tests/vm on a real Linux kernel: boots one qemu
virtual machine (plain emulation, TCG) with the Linux build of hatkeys and
the test driver, plays every case in it, and compares what came back.

    run_vm.py [--hatkeys BIN] [--driver BIN] [--work DIR] [--version V] [CASE ...]

The case format is told in tests/vm/README.md. Prints "ok" or "FAIL" for
each case, then "vm: N passed, M failed"; exits 0 when all passed, 1 when
one failed, 2 when the cases could not be run at all. What each case wrote
stays in <work>/cases/<case>/.
"""

import argparse
import base64
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from build_image import BuildError, build  # noqa: E402

sys.path.insert(0, os.path.dirname(HERE))
from golden import diff, lines_of, press_faults, read_bytes, shown  # noqa: E402

BOOT_SECONDS = 60       # qemu's own time limit, on top of the cases' estimate
CASE_SECONDS = 15       # added per case to the limit: no case comes near it


# What each latency check times: from these events of the time line to the
# first key event after each.
MOVES = {
    "latency": ("hat-to-key", ("set", "flip")),
    "focus-latency": ("focus-to-key", ("activate",)),
}


class CaseError(Exception):
    pass


def table_lines(data):
    """Lines of a table: a line that begins with "#" is a comment, and a "#"
    anywhere else is part of the line (as in "stick#2")."""
    out = []
    for line in data.decode("utf-8").splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            out.append(" ".join(line.split()))
    return out


class Case:
    """One case to run: where its parts come from, after a variant's
    {variant} has been put in and a borrowed case's parts filled in."""

    def __init__(self, name, folder, variant=None, borrowed=None, script=None):
        self.name = name
        self.folder = folder
        self.variant = variant
        self.borrowed = borrowed  # a case of tests/e2e whose input and output apply as they are
        self.script = script or os.path.join(folder, "script")
        if not os.path.exists(self.script):
            raise CaseError("%s: no script" % name)
        self.checks = [c.split() for c in lines_of(self.text(os.path.join(folder, "checks")))]
        for c in self.checks:
            if not (c[0] in MOVES and len(c) in (1, 3)) and not (c[0] == "presses" and len(c) >= 3):
                raise CaseError("%s: unknown check %s" % (name, " ".join(c)))
        if not self.part("expected/status"):
            raise CaseError("%s: expected/status is missing" % name)

    def uses_x(self):
        return any(line.split()[:1] == ["xserver"] for line in self.text(self.script).decode().splitlines())

    def part(self, rel):
        """The path of a part of the case, from a borrowed case when it has none itself."""
        own = os.path.join(self.folder, rel)
        if os.path.exists(own):
            return own
        if self.borrowed:
            other = os.path.join(self.borrowed, rel)
            if os.path.exists(other):
                return other
        return None

    def text(self, path):
        data = read_bytes(path) if path else b""
        if self.variant is not None:
            data = data.replace(b"{variant}", self.variant.encode())
        return data

    def stage(self, into):
        """The case's script, args and files as the VM gets them."""
        os.makedirs(into)
        with open(os.path.join(into, "script"), "wb") as f:
            f.write(self.text(self.script))
        if self.part("args"):
            with open(os.path.join(into, "args"), "wb") as f:
                f.write(self.text(self.part("args")))
        files = self.part("files")
        if files:
            shutil.copytree(files, os.path.join(into, "files"), symlinks=True)
            # A link to a file of the sources outside the case (a shipped
            # profile) is the file itself there; a link within it stays.
            for dirpath, _, names in os.walk(os.path.join(into, "files")):
                for n in names:
                    p = os.path.join(dirpath, n)
                    source = os.path.realpath(os.path.join(files, os.path.relpath(p, os.path.join(into, "files"))))
                    if os.path.islink(p) and not source.startswith(os.path.realpath(files) + os.sep):
                        os.remove(p)
                        shutil.copy2(source, p)
            if self.variant is not None:
                for dirpath, _, names in os.walk(os.path.join(into, "files")):
                    for n in names:
                        p = os.path.join(dirpath, n)
                        with open(p, "rb") as f:
                            data = f.read()
                        with open(p, "wb") as f:
                            f.write(data.replace(b"{variant}", self.variant.encode()))


def load_cases(cases_dir, e2e_cases):
    cases = []
    for entry in sorted(os.listdir(cases_dir)):
        folder = os.path.join(cases_dir, entry)
        if not os.path.isdir(folder):
            continue
        table = os.path.join(folder, "borrowed")
        if os.path.exists(table):
            # One line a case of tests/e2e whose input and expected output
            # hold here too; each runs with this folder's script.
            for name in table_lines(read_bytes(table)):
                other = os.path.join(e2e_cases, name)
                if not os.path.isdir(other):
                    raise CaseError("%s: no case %s in %s" % (entry, name, e2e_cases))
                cases.append(Case(entry + "-" + name, folder, borrowed=other))
            continue
        variants = os.path.join(folder, "variants")
        if os.path.exists(variants):
            # One line a variant: its name, then the value that {variant}
            # stands for (the name when there is none).
            for line in table_lines(read_bytes(variants)):
                vname, _, value = line.partition(" ")
                cases.append(Case(entry + "-" + vname, folder, variant=value or vname))
            continue
        cases.append(Case(entry, folder))
    return cases


def parse_results(log):
    """The frames the driver sent: {case: {file: bytes}}, and the boot line."""
    results, boot, current, reading = {}, None, None, None
    lines = log.split(b"\n")
    i = 0
    while i < len(lines):
        line = lines[i].rstrip(b"\r")
        i += 1
        if line.startswith(b"@@vm boot"):
            boot = line[len(b"@@vm boot "):].decode(errors="replace")
        elif line.startswith(b"@@vm case "):
            current = {}
            name = line[len(b"@@vm case "):].decode()
        elif line.startswith(b"@@file ") and current is not None:
            _, fname, size = line.decode().split()
            size = int(size)
            chunks = []
            while sum(len(c) for c in chunks) * 3 // 4 < size and i < len(lines):
                chunks.append(lines[i].strip())
                i += 1
            current[fname] = base64.b64decode(b"".join(chunks))[:size] if size else b""
        elif line.startswith(b"@@end ") and current is not None:
            results[name] = current
            current = None
    return results, boot


def first_keys(events, kinds):
    """For each event of KINDS (such as set) its time and the time of the first
    key event after it and before the next such event, or None."""
    out = []
    for line in events.decode().splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        t, what = int(parts[0]), parts[1]
        if what in kinds:
            out.append([t, None])
        elif what == "key" and out and out[-1][1] is None and t > out[-1][0]:
            # (key events of an earlier pass may be read after the move)
            out[-1][1] = t
    return out


def ms(us):
    return us / 1000.0


def percentile(values, share):
    """The smallest value that at least SHARE of VALUES do not exceed."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(len(ordered) * share) - 1)] if ordered else None


def check_latency(case, check, events, figures):
    """For every move (set, probe, ping-pong flip; or, for focus-latency,
    every window activated) the time to the first key event after it; with
    bounds, the median and the 90th percentile must stay below them."""
    what, kinds = MOVES[check[0]]
    moves = first_keys(events, kinds)
    lat = [ms(k - t) for t, k in moves if k is not None]
    missing = len(moves) - len(lat)
    if missing or not lat:
        return ["%s: %d of %d moves got no key event before the next" % (check[0], missing, len(moves))]
    med, p90 = statistics.median(lat), percentile(lat, 0.9)
    figures.append("%s latency of %s: %d moves, median %.2f, 90th percentile %.2f, max %.2f ms"
                   % (what, case.name, len(lat), med, p90, max(lat)))
    if len(check) == 3 and (med >= float(check[1]) or p90 >= float(check[2])):
        return ["%s: median %.2f and 90th percentile %.2f ms; want below %s and %s ms (moves: %s)"
                % (check[0], med, p90, check[1], check[2], ", ".join("%.2f" % x for x in lat))]
    return []


def check_presses(case, check, events, figures):
    """`presses KEY LENGTH [AT ...]` (golden.press_faults) on the time line:
    from the last move (set, hat, button) before KEY's first key down."""
    key = check[1]
    downs, lengths, last_move, first_move, down_since = [], [], None, None, None
    for line in events.decode().splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        t, what = int(parts[0]), parts[1]
        if what in ("set", "hat", "button"):
            last_move = t
        if what != "key" or len(parts) < 4 or parts[3] != key:
            continue
        if parts[2] == "down":
            if not downs:
                first_move = last_move
            downs.append(ms(t))
            down_since = t
        elif parts[2] == "up" and down_since is not None:
            lengths.append(ms(t - down_since))
            down_since = None
    if not downs or first_move is None:
        return ["presses: no press of %s after a move" % key]
    shown_figures, faults = press_faults(key, check[2], check[3:], downs, lengths, ms(first_move))
    figures.append("presses of %s" % case.name + ": " + shown_figures)
    return faults


def switches_figures(case, events, figures):
    for line in events.decode().splitlines():
        parts = line.split()
        if len(parts) == 6 and parts[1] == "switches" and parts[2].isdigit():
            figures.append("context switches of %s: %s in %s ms" % (case.name, parts[2], parts[4]))


def compare(case, got, here, version):
    failures = []
    nodes = {}
    for line in got.get("nodes", b"").decode().splitlines():
        ident, _, node = line.partition(" ")
        nodes[ident] = node
    pids = {}
    for line in got.get("pids", b"").decode().splitlines():
        start, _, pid = line.partition(" ")
        pids[start] = pid

    def fill(data):
        for ident, node in nodes.items():
            data = data.replace(("{node:%s}" % ident).encode(), node.encode())
        for start, pid in pids.items():
            data = data.replace(("{pid:%s}" % start).encode(), pid.encode())
        return data.replace(b"@VERSION@", version.encode())

    driver = got.get("driver", b"")
    if driver:
        failures.append("the driver: " + driver.decode(errors="replace").rstrip())
    for stream in ("stdout", "stderr"):
        expected = fill(case.text(case.part("expected/" + stream)))
        if got.get(stream, b"") != expected:
            failures.append(diff(stream, shown(expected), shown(got.get(stream, b""))))
    expected_status = " ".join(case.text(case.part("expected/status")).decode().split())
    status = " ".join(got.get("status", b"").decode().split())
    if status != expected_status:
        failures.append("exit status %r, expected %r" % (status, expected_status))
    expected_keys = lines_of(fill(case.text(case.part("expected/keys"))))
    keys = lines_of(got.get("keys", b""))
    if keys != expected_keys:
        failures.append(diff("keys", expected_keys, keys))
    figures = []
    for check in case.checks:
        measure = check_presses if check[0] == "presses" else check_latency
        failures += measure(case, check, got.get("events", b""), figures)
    switches_figures(case, got.get("events", b""), figures)
    return failures, figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--hatkeys", default=os.path.join(ROOT, "build/native/hatkeys"),
                        help="the Linux hatkeys, linked statically")
    parser.add_argument("--driver", default=os.path.join(ROOT, "build/native/tests/vm/vm_driver"),
                        help="the test driver, linked statically")
    parser.add_argument("--work", default=os.path.join(ROOT, "build/native/tests/vm/work"),
                        help="scratch folder: the kernel is kept here, the rest remade")
    parser.add_argument("--x-window", default=os.path.join(ROOT, "build/native/tests/x/x_window"),
                        help="the test's X client, linked statically, for the cases that start an X server")
    parser.add_argument("--cases", default=os.path.join(HERE, "cases"))
    parser.add_argument("--e2e-cases", default=os.path.join(ROOT, "tests/e2e/cases"),
                        help="the Windows cases that borrowed cases come from")
    parser.add_argument("--version", default="", help="the project's version, for @VERSION@ in expected output")
    parser.add_argument("--memory", default="384")
    parser.add_argument("--cpus", default="2")
    parser.add_argument("only", nargs="*", help="run only these cases")
    opts = parser.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit("vm: terminated"))
    started = time.monotonic()
    try:
        cases = load_cases(opts.cases, opts.e2e_cases)
        if opts.only:
            missing = set(opts.only) - {c.name for c in cases}
            if missing:
                raise CaseError("no such cases: %s" % ", ".join(sorted(missing)))
            cases = [c for c in cases if c.name in opts.only]
    except CaseError as e:
        print("vm: bad case: %s" % e)
        return 2

    work = os.path.abspath(opts.work)
    os.makedirs(work, exist_ok=True)
    staged = os.path.join(work, "staged")
    shutil.rmtree(staged, ignore_errors=True)
    shutil.rmtree(os.path.join(work, "cases"), ignore_errors=True)
    for c in cases:
        c.stage(os.path.join(staged, c.name))
    # The X server comes along only when a case starts one: it makes the
    # image three times as large.
    with_x = any(c.uses_x() for c in cases)
    try:
        kernel, initramfs, kversion = build(opts.hatkeys, opts.driver, {c.name: os.path.join(staged, c.name)
                                                                         for c in cases},
                                            [c.name for c in cases], work, os.path.join(ROOT, "README.md"),
                                            opts.x_window if with_x else None)
    except BuildError as e:
        print("vm: %s" % e)
        return 2
    built = time.monotonic()

    console, results_log = os.path.join(work, "console.log"), os.path.join(work, "results.log")
    limit = BOOT_SECONDS + CASE_SECONDS * len(cases)
    # idle=poll: an emulated CPU that halts when idle takes up to several
    # milliseconds to wake under TCG, which a real CPU does not; the
    # latencies measured would be the emulator's. Polling costs the host the
    # two CPUs that the test reserves anyway.
    command = ["timeout", "-k", "5", str(limit), "qemu-system-x86_64", "-accel", "tcg", "-m", opts.memory,
               "-smp", opts.cpus, "-kernel", kernel, "-initrd", initramfs,
               "-append", "console=ttyS0 quiet loglevel=1 panic=-1 idle=poll", "-no-reboot", "-nodefaults",
               "-display", "none", "-serial", "file:" + console, "-serial", "file:" + results_log]
    if shutil.which("qemu-system-x86_64") is None:
        print("vm: qemu-system-x86_64 is missing (scripts/install-deps.sh vm installs qemu-system-x86)")
        return 2
    print("vm: %s, kernel %s, %d cases, one VM (TCG, %s MB, %s CPUs)"
          % (opts.hatkeys, kversion, len(cases), opts.memory, opts.cpus), flush=True)
    for path in (console, results_log):
        if os.path.exists(path):
            os.remove(path)
    qemu = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    booted = time.monotonic()
    log = read_bytes(results_log)
    results, boot = parse_results(log)
    if qemu.returncode != 0 or boot is None or b"@@vm done" not in log:
        print("vm: the VM did not run to its end (qemu status %d%s)"
              % (qemu.returncode, ", killed after %d s" % limit if qemu.returncode in (124, 137) else ""))
        if qemu.stdout:
            print("    qemu: " + qemu.stdout.decode(errors="replace").rstrip().replace("\n", "\n    qemu: "))
        tail = read_bytes(console).decode(errors="replace").splitlines()[-15:]
        print("    console, last lines:\n      " + "\n      ".join(tail))

    failed, figures = [], []
    for c in cases:
        here = os.path.join(work, "cases", c.name)
        os.makedirs(here)
        got = results.get(c.name)
        if got is None:
            failed.append(c.name)
            print("FAIL %s\n    no results came back from the VM" % c.name)
            continue
        for fname, data in got.items():
            with open(os.path.join(here, fname), "wb") as f:
                f.write(data)
        failures, figs = compare(c, got, here, opts.version)
        figures += figs
        stamps = [int(line.split()[0]) for line in got.get("events", b"").decode().splitlines() if line]
        took = " (%.1f s)" % ((stamps[-1] - stamps[0]) / 1e6) if stamps else ""
        if failures:
            failed.append(c.name)
            print("FAIL %s%s" % (c.name, took))
            for f in failures + ["events:\n" + got.get("events", b"").decode(errors="replace").rstrip()]:
                print("    " + f.replace("\n", "\n    "))
        else:
            print("ok   %s%s" % (c.name, took))
        for f in figs:
            print("     " + f)
    end = time.monotonic()
    for f in figures:
        print("vm: " + f)
    print("vm: what each case wrote is in %s/cases" % work)
    print("vm: %d passed, %d failed in %.1f s (building %.1f s, the VM %.1f s)%s"
          % (len(cases) - len(failed), len(failed), end - started, built - started, booted - built,
             (": " + ", ".join(failed)) if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
