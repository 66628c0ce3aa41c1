#!/usr/bin/env python3
"""check_layers.py against small trees of its own, each with one include
that runs back up or closes a circle, and against a copy of the real src/
with the include that platform_extras.h once had."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")


def tree(files):
    """A src/ folder holding `files` (path: text) under a fresh folder."""
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


# One file of each layer, each including the one below it.
GOOD = {
    "app/main.cpp": '#include "run/joystick.h"\n',
    "run/joystick.h": '#include "profile/profile.h"\n',
    "profile/profile.h": '#include "core/model.h"\n',
    "core/model.h": '#include "platform/stick.h"\n#include "platform.h"\n',
    "core/key_names.h": '#include "platform.h"\n',
    "platform/stick.h": '#include "platform.h"\n',
    "platform/winapi/platform.h": "",
    "platform/win/platform.h": "",
    "platform/win/hid_reports.h": '#include "platform.h"\n',
    "platform/win/stick_reports.cpp": '#include "hid_reports.h"\n#include "platform/stick.h"\n',
    "platform/win/send_input.cpp": '#include "core/key_names.h"\n',
}


class layers(unittest.TestCase):
    def problems(self, changed):
        root = tree({**GOOD, **changed})
        self.addCleanup(shutil.rmtree, root)
        return check_layers.check(root)[0]

    def test_each_layer_including_the_ones_below_passes(self):
        self.assertEqual(self.problems({}), [])

    def test_an_include_up_the_layers_is_named_by_file_line_and_layers(self):
        cases = [
            ("run/joystick.h", '#include "profile/profile.h"\n#include "app/options.h"\n', "app/options.h",
             "src/run/joystick.h:2: run includes app/options.h of app"),
            ("profile/profile.h", '#include "run/joystick.h"\n', None,
             "src/profile/profile.h:1: profile includes run/joystick.h of run"),
            ("core/model.h", '#include "profile/profile.h"\n', None,
             "src/core/model.h:1: core includes profile/profile.h of profile"),
            ("platform/stick.h", '#include "core/model.h"\n', None,
             "src/platform/stick.h:1: seams includes core/model.h of core"),
            # A backend reads the key table and nothing else above the seams.
            ("platform/win/stick_reports.cpp", '#include "core/model.h"\n', None,
             "src/platform/win/stick_reports.cpp:1: win includes core/model.h of core"),
            ("platform/win/stick_reports.cpp", '#include "run/joystick.h"\n', None,
             "src/platform/win/stick_reports.cpp:1: win includes run/joystick.h of run"),
        ]
        for path, text, extra, expected in cases:
            changed = {path: text}
            if extra:
                changed[extra] = ""
            # Where the file below includes the one above already, the
            # arrow closes a circle too: that is the second problem.
            arrows = [p for p in self.problems(changed) if not p.endswith("in a circle")]
            self.assertEqual(len(arrows), 1, (path, arrows))
            self.assertTrue(arrows[0].startswith(expected), (arrows[0], expected))

    def test_an_include_of_another_backends_folder_is_caught_by_its_bare_name(self):
        got = self.problems({"platform/linux/joysticks.cpp": '#include "hid_reports.h"\n'})
        self.assertEqual(len(got), 1, got)
        self.assertTrue(got[0].startswith("src/platform/linux/joysticks.cpp:1: linux includes "
                                          "platform/win/hid_reports.h of win"), got[0])

    def test_modules_that_include_one_another_make_a_circle(self):
        got = self.problems({
            "run/keyboard.h": "",
            "run/keyboard.cpp": '#include "run/joystick.h"\n',
            "run/joystick.cpp": '#include "run/keyboard.h"\n',
        })
        self.assertEqual(got, ["run/joystick -> run/keyboard -> run/joystick: modules include one another in a circle"])

    def test_the_real_sources_pass_and_fail_with_the_seam_that_included_the_run(self):
        problems, count = check_layers.check(SRC)
        self.assertEqual(problems, [])
        self.assertGreater(count, 100)
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        copy = os.path.join(root, "src")
        shutil.copytree(SRC, copy)
        extras = os.path.join(copy, "platform", "platform_extras.h")
        with open(extras, encoding="utf-8") as f:
            text = f.read()
        with open(extras, "w", encoding="utf-8") as f:
            f.write(text.replace('#include "platform.h"\n', '#include "platform.h"\n#include "run/console_window.h"\n', 1))
        problems = check_layers.check(copy)[0]
        self.assertTrue(any(p.startswith("src/platform/platform_extras.h:8: seams includes run/console_window.h of run")
                            for p in problems), problems)
        # console_window.h includes platform_extras.h: a circle as well.
        self.assertIn("platform/platform_extras -> run/console_window -> platform/platform_extras: "
                      "modules include one another in a circle", problems)


if __name__ == "__main__":
    unittest.main()
