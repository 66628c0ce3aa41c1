#!/usr/bin/env python3
"""The end-to-end runner's own checks, on made-up call logs and key events:
each check must pass a good log and fail a log with the fault it is for."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_cases as rc  # noqa: E402
from wine_session import SessionError  # noqa: E402


def log(lines):
    """Call log bytes from (time, text) pairs."""
    return "".join("%.1f %s\r\n" % (t, text) for t, text in lines).encode("latin-1")


def passes(start, count, every, id_=0, result=0):
    out = []
    for i in range(count):
        t = start + i * every
        out += [(t, "joyGetPosEx id=%d size=52 flags=0x240 -> %d" % (id_, result)),
                (t, "joyGetPos id=%d -> %d" % (id_, result))]
    return out


def search(t, results):
    return [(t, "joyConfigChanged 0 -> 0"), (t, "joyGetNumDevs -> %d" % len(results))] + \
           [(t, "joyGetDevCapsA id=%d size=404 -> %d" % (i, r)) for i, r in enumerate(results)]


class CallsPattern(unittest.TestCase):
    EXPECTED = ["joyGetNumDevs -> 1", "(", "joyGetPosEx id=0 -> 0", "joyGetPos id=0 -> 0", ") x2-3",
                "joyConfigChanged 0 -> 0 x1", "end 3"]
    PASS = ["joyGetPosEx id=0 -> 0", "joyGetPos id=0 -> 0"]

    def test_repeats(self):
        cases = [
            ("the fewest repeats", 2, ["joyConfigChanged 0 -> 0"], True),
            ("the most repeats", 3, ["joyConfigChanged 0 -> 0"], True),
            ("too few repeats", 1, ["joyConfigChanged 0 -> 0"], False),
            ("too many repeats", 4, ["joyConfigChanged 0 -> 0"], False),
            ("a line missing", 2, [], False),
            ("a line twice", 2, ["joyConfigChanged 0 -> 0"] * 2, False),
        ]
        pattern = rc.calls_pattern(self.EXPECTED)
        for name, count, middle, matches in cases:
            with self.subTest(name):
                actual = ["joyGetNumDevs -> 1"] + self.PASS * count + middle + ["end 3"]
                self.assertEqual(bool(pattern.match("".join(a + "\n" for a in actual))), matches)

    def test_text_is_literal(self):
        pattern = rc.calls_pattern(["joyGetPos id=0 -> 0"])
        self.assertFalse(pattern.match("joyGetPos id=0 -> 0 \n"))
        self.assertFalse(pattern.match("joyGetPosXid=0 -> 0\n"))

    def test_bad_groups(self):
        for lines in (["("], [") x2"], ["(", "a", ") b"]):
            with self.subTest(lines):
                self.assertRaises(SessionError, rc.calls_pattern, lines)

    def test_changes_left_out(self):
        raw = log([(1, "joyGetNumDevs -> 1"), (2, "change 0 0"), (3, "end 3")])
        self.assertEqual(rc.call_lines(raw), ["joyGetNumDevs -> 1", "end 3"])


class Period(unittest.TestCase):
    def test_table(self):
        cases = [
            ("on time at 100", 100, 100.3, 12, True),
            ("on time at 10", 10, 10.2, 60, True),
            ("short passes", 100, 90.0, 12, False),
            ("Windows' default tick at 10", 10, 15.6, 60, False),
            ("twice the interval", 100, 200.0, 12, False),
            ("too few passes", 100, 100.3, 4, False),
        ]
        for name, interval, every, count, good in cases:
            with self.subTest(name):
                failures, _ = rc.period_failures(log(passes(1000, count + 1, every)), interval)
                self.assertEqual(failures == [], good, failures)


class Latency(unittest.TestCase):
    def run_check(self, changes, keys, interval):
        raw = log([(t, "change 0 0") for t in changes])
        return rc.latency_failures(raw, [(k, "down", 0x48, True, True) for k in keys], interval)

    def test_table(self):
        cases = [
            ("each seen within the interval", [100, 300, 500], [150, 320, 590], 100, True),
            ("the first slower, within its own bound", [100, 300, 500], [250, 320, 590], 100, True),
            ("the first too slow", [100, 300, 500], [300.5, 320, 590], 10, False),
            ("a pass of 100 ms at poll 10", [100, 300, 500], [150, 320, 561], 10, False),
            ("one seen late", [100, 300, 500], [150, 320, 651], 100, False),
            ("one missed", [100, 300, 500], [150, 590], 100, False),
            ("a key before the change does not count", [100, 300], [99, 150], 10, False),
            ("one change only", [100], [110], 100, False),
        ]
        for name, changes, keys, interval, good in cases:
            with self.subTest(name):
                failures, _ = self.run_check(changes, keys, interval)
                self.assertEqual(failures == [], good, failures)

    def test_figures_leave_out_the_first(self):
        _, note = self.run_check([100, 300, 500, 700], [190, 310, 530, 750], 100)
        self.assertIn("median 30.0 ms, max 50.0 over 3 changes (the first: 90.0)", note)


class Lost(unittest.TestCase):
    def good(self, interval=100):
        """Held, unplugged at 1000, lost at 2000, searched at 3000 and 4000,
        found at 4000 at id 2."""
        calls = passes(0, 10, interval) + [(1000, "unplug 0")] + \
            passes(1000, int(1000 / interval) + 1, interval, result=167)
        calls += search(3000, [167, 165, 165])
        calls += [(3990, "plug 2 0x1f 4 Stick")] + search(4000, [167, 165, 0])
        calls += passes(4000, 3, interval, id_=2)
        return calls

    def check(self, calls, keys=(1000.5,), interval=100):
        failures, _ = rc.lost_check(log(calls), [(k, "up", 0x48, True, True) for k in keys], 0, interval)
        return failures

    def test_good(self):
        for interval in (100, 10):
            with self.subTest(interval=interval):
                self.assertEqual(self.check(self.good(interval), interval=interval), [])

    def test_faults(self):
        good = self.good()
        poll_again = sorted(good + [(3500, "joyGetPosEx id=0 size=52 flags=0x240 -> 167")], key=lambda c: c[0])
        caps_again = sorted(good + [(3200, "joyGetDevCapsA id=0 size=404 -> 167")], key=lambda c: c[0])
        no_config = [c for c in good if not (c[0] == 4000 and c[1].startswith("joyConfigChanged"))]
        lost_late = [c for c in good if c[0] < 2001] + passes(2100, 5, 100, result=167) + \
            [c for c in good if c[0] > 2001]
        lost_early = [c for c in good if c[0] < 1600 or c[0] > 2001]
        cases = [
            ("the dead id polled after the loss", poll_again, (1000.5,)),
            ("the dead id's caps asked twice in a second", caps_again, (1000.5,)),
            ("a search without joyConfigChanged", no_config, (1000.5,)),
            ("lost more than a pass after a second", lost_late, (1000.5,)),
            ("lost before a second", lost_early, (1000.5,)),
            ("the keys released a pass late", good, (1151,)),
            ("no key event at all", good, ()),
            ("no unplug in the log", [c for c in good if not c[1].startswith("unplug")], (1000.5,)),
        ]
        for name, calls, keys in cases:
            with self.subTest(name):
                self.assertNotEqual(self.check(sorted(calls, key=lambda c: c[0]), keys), [])

    def test_searches_once_a_second(self):
        # searched at 3000 and then only at 5000: a search was skipped
        calls = [c for c in self.good() if c[0] < 3999] + [(4990, "plug 2 0x1f 4 Stick")] + \
            search(5000, [167, 165, 0]) + passes(5000, 3, 100, id_=2)
        self.assertNotEqual(self.check(calls), [])


def text_file(test, text):
    """A file holding `text`, removed after the test."""
    handle, path = tempfile.mkstemp(prefix="hatkeys-e2e-")
    with os.fdopen(handle, "w") as f:
        f.write(text)
    test.addCleanup(os.remove, path)
    return path


class Registry(unittest.TestCase):
    def write(self, text):
        return text_file(self, text)

    def test_add_and_remove(self):
        add, remove = rc.registry_files(self.write(
            '# a comment\n'
            'HKCU\\Sys\\A /v One /d "x \\ "\n'
            'HKCU\\Sys\\A /v Two /t REG_DWORD /d 0x10\n'
            'HKLM\\Sys\\B&C /v Name /d "T.16000M FCS"\n'))
        self.assertEqual(add, 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Sys\\A]\n"One"="x \\\\ "\n"Two"=dword:00000010\n\n'
                              '[HKEY_LOCAL_MACHINE\\Sys\\B&C]\n"Name"="T.16000M FCS"\n\n')
        self.assertEqual(remove, 'REGEDIT4\n\n[-HKEY_CURRENT_USER\\Sys\\A]\n\n[-HKEY_LOCAL_MACHINE\\Sys\\B&C]\n\n')

    def test_bad_lines(self):
        for line in ('HKCR\\A /v N /d D', 'HKCU /v N /d D', 'HKCU\\A /v N', 'HKCU\\A /d D',
                     'HKCU\\A /v N /t REG_BINARY /d 00', 'HKCU\\A /v N /d D /f'):
            with self.subTest(line):
                self.assertRaises(SessionError, rc.registry_files, self.write(line + "\n"))


class Checks(unittest.TestCase):
    def test_arguments(self):
        cases = [("period", {"period": []}), ("period 10", {"period": [10.0]}), ("lost 1 10", {"lost": [1.0, 10.0]}),
                 ("latency 100", {"latency": [100.0]}), ("interrupt", {"interrupt": []})]
        for text, parsed in cases:
            with self.subTest(text):
                path = text_file(self, text + "\n")
                self.assertEqual(rc.parse_checks(path, "case"), parsed)
        for text in ("latency", "period x", "lost", "interrupt 3", "speed 3"):
            with self.subTest(text):
                self.assertRaises(SessionError, rc.parse_checks, text_file(self, text + "\n"), "case")


if __name__ == "__main__":
    unittest.main()
