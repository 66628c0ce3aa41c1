"""Reading and comparing golden files, for the end-to-end runner under Wine
and the runner of the Linux virtual machine alike."""

import difflib


def read_bytes(path):
    """The file's bytes, or b"" when there is no such file."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def lines_of(data):
    """Expectation lines of `data` (bytes) without comments ("#" to the end)
    and blank lines, their white space made single blanks."""
    out = []
    for line in data.decode("utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            out.append(" ".join(line.split()))
    return out


def shown(data):
    """Byte lines in a form that shows every byte: \\r, \\t, \\xNN, a missing last \\n."""
    return [repr(line)[2:-1] for line in data.splitlines(keepends=True)]


def diff(what, expected, actual):
    return "\n".join(difflib.unified_diff(expected, actual, "expected " + what, "actual " + what, lineterm=""))


# How far a timed press may stray from its time: the program's clock counts
# whole milliseconds, and the wait ends at the millisecond asked for. The
# first key down after a move comes with the latency of any key besides
# (its goal: the 90th percentile below 3 ms); the later ones are timed from
# it, on the program's own clock.
PRESS_EARLY_MS = 1.0
PRESS_LATE_MS = 2.0
FIRST_KEY_MS = 3.0


def press_faults(key, length, at, downs, lengths, first_move):
    """`presses KEY LENGTH [AT ...]` of the VM's checks and the Wine stack's
    steps: every press of KEY (its key downs at DOWNS, lasting LENGTHS, in ms)
    lasts LENGTH ms ("-": any length), and its key downs come AT ms after
    FIRST_MOVE, the last move before the first of them. The figures, and the
    faults (empty for none)."""
    offsets = [t - first_move for t in downs]
    figures = "%s at %s ms, lasting %s ms" % (key, ", ".join("%.2f" % o for o in offsets),
                                             ", ".join("%.2f" % x for x in lengths))
    faults = []
    if length != "-":
        want = float(length)
        if len(lengths) != len(downs) or any(not want - PRESS_EARLY_MS <= x <= want + PRESS_LATE_MS for x in lengths):
            faults.append("presses: %s lasted %s ms; want %s ms each" % (
                key, ", ".join("%.2f" % x for x in lengths), length))
    at = [float(t) for t in at]
    if at:
        first_ok = len(at) == len(offsets) and \
            at[0] - PRESS_EARLY_MS <= offsets[0] <= at[0] + PRESS_LATE_MS + FIRST_KEY_MS
        others_ok = first_ok and all(a - at[0] - PRESS_EARLY_MS <= o - offsets[0] <= a - at[0] + PRESS_LATE_MS
                                     for a, o in zip(at[1:], offsets[1:]))
        if not others_ok:
            faults.append("presses: %s went down at %s ms; want %s ms" % (
                key, ", ".join("%.2f" % o for o in offsets), ", ".join("%g" % a for a in at)))
    return figures, faults
