#!/usr/bin/env python3
"""Fails when the key names of docs/profile.md are not the program's key
table, row for row: the same names in the same order, each with the same
Windows scan code and Linux key code, and the same aliases.

    check_key_names.py PRINT_KEY_NAMES PROFILE_MD [INPUT_EVENT_CODES_H]

PRINT_KEY_NAMES prints the table ("key NAME 0xE01D CODE", then "alias
NAME KEY"). The document shows the Linux codes by their names in the
kernel's header, which gives their numbers here.
"""
import re
import subprocess
import sys


def section(text, heading):
    start = text.index("\n" + heading + "\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def main():
    program, profile_md = sys.argv[1:3]
    header = sys.argv[3] if len(sys.argv) > 3 else "/usr/include/linux/input-event-codes.h"
    with open(header, encoding="utf-8") as f:
        codes = {m.group(1): int(m.group(2), 0)
                 for m in re.finditer(r"^#define\s+(KEY_\w+)\s+(0x[0-9a-fA-F]+|\d+)\b", f.read(), re.M)}
    printed = subprocess.run([program], capture_output=True, text=True, check=True).stdout.split("\n")
    keys = [tuple(line.split()[1:]) for line in printed if line.startswith("key ")]
    aliases = [tuple(line.split()[1:]) for line in printed if line.startswith("alias ")]
    if len(keys) < 100:
        print(f"FAIL: {program} printed {len(keys)} keys")
        return 1
    with open(profile_md, encoding="utf-8") as f:
        names = section(f.read(), "## Key names")
    shown_keys, shown_aliases = [], []
    for line in names.split("\n"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0].startswith("`") and cells[2].startswith("`0x"):
            linux = cells[3].strip("`")
            if linux not in codes:
                print(f"FAIL: {profile_md}: {cells[0]} has {linux}, which {header} does not define")
                return 1
            shown_keys.append((cells[0].strip("`"), cells[2].strip("`"), str(codes[linux])))
        elif len(cells) == 2 and cells[0].startswith("`") and cells[1].startswith("`"):
            shown_aliases.append((cells[0].strip("`"), cells[1].strip("`")))
    failures = 0
    for what, program_rows, doc_rows in (("key", keys, shown_keys), ("alias", aliases, shown_aliases)):
        if program_rows == doc_rows:
            continue
        missing = [r for r in program_rows if r not in doc_rows]
        extra = [r for r in doc_rows if r not in program_rows]
        for r in missing:
            print(f"FAIL: {profile_md} lacks the {what} {' '.join(r)}")
        for r in extra:
            print(f"FAIL: {profile_md} shows the {what} {' '.join(r)}, which the program does not have")
        if not missing and not extra:
            print(f"FAIL: {profile_md} shows the {what}s in another order than the program")
        failures += 1
    if failures:
        return 1
    print(f"ok: docs/profile.md lists the {len(keys)} keys and {len(aliases)} aliases of the program's table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
