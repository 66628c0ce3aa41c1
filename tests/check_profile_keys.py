#!/usr/bin/env python3
"""Fails when a key that the profile reader accepts is missing from --help,
from the manual page or from docs/profile.md, so that the three cannot fall
behind the reader.

    check_profile_keys.py KEYS_PROGRAM HATKEYS MANUAL_PAGE PROFILE_MD

KEYS_PROGRAM prints the reader's keys, one a line (profile_keys()). A key
counts as shown only where a reader looks it up, not wherever the word
happens to stand ("hat" and "program" are in every description):
- --help: among the words that begin one of its key lines, the lines
  indented by exactly two blanks, up to the first run of two blanks;
- the manual page: as the first word of a .TP tag, or as a cell of a table;
- docs/profile.md: as a code span of its own, `key` or `key VALUE`.
In --help and the manual page, which are summaries, the keys of the up
layer (up-fwd ...) count as shown when the sector is shown and the up-
form is named (up-fwd ... up-a315, up\\- SECTOR); docs/profile.md names each.
Besides the keys, the line of a section, [NAME], must be shown as a key is.
"""
import re
import subprocess
import sys

# The lines that are no key but stand among the keys: a section's.
LINE_FORMS = ["[NAME]"]


def help_words(text):
    words = set()
    for line in text.split("\n"):
        m = re.match(r"^  (\S.*)$", line)
        if m:
            head = re.split(r" {2,}", m.group(1))[0]
            words.update(w.strip(",;.") for w in head.split())
    return words


def unescape(roff):
    roff = re.sub(r"\\f[BIRP]|\\f\(\w\w|\\&|\\c", "", roff)
    return roff.replace("\\-", "-").replace("\\(dq", '"')


def page_words(source):
    words = set()
    lines = source.split("\n")
    in_table, table_format = False, False
    for i, line in enumerate(lines):
        if line.startswith(".TS"):
            in_table, table_format = True, True
            continue
        if line.startswith(".TE"):
            in_table = False
            continue
        if in_table:
            if table_format:
                table_format = not line.rstrip().endswith(".")
                continue
            words.update(unescape(cell).strip() for cell in line.split("\t"))
            continue
        if i > 0 and lines[i - 1].startswith((".TP", ".TQ")):
            tag = unescape(line)
            if tag.startswith("."):
                tag = tag.split(None, 1)[1] if " " in tag else ""
            tag = tag.strip().strip('"')
            if tag:
                words.add(tag.split()[0].strip('"'))
    return words


def markdown_words(text):
    words = set()
    for span in re.findall(r"`([^`\n]+)`", text):
        words.add(span)
        words.add(span.split(" ")[0])
    return words


def missing(keys, shown, summary):
    sectors = {k for k in keys if "up-" + k in keys}
    up_layer = any(w.startswith("up-") and (w == "up-" or w[3:] in sectors) for w in shown)
    gone = []
    for key in keys:
        if key in shown:
            continue
        if summary and key.startswith("up-") and key[3:] in sectors and key[3:] in shown and up_layer:
            continue
        gone.append(key)
    return gone


def main():
    keys_program, hatkeys, page, profile_md = sys.argv[1:5]
    keys = subprocess.run([keys_program], capture_output=True, text=True, check=True).stdout.split()
    if len(keys) < 2:
        print(f"FAIL: {keys_program} named {len(keys)} keys")
        return 1
    keys += LINE_FORMS
    help_text = subprocess.run([hatkeys, "--help"], capture_output=True, text=True, check=True).stdout
    with open(page, encoding="utf-8") as f:
        page_source = f.read()
    with open(profile_md, encoding="utf-8") as f:
        reference = f.read()
    failures = 0
    for where, shown, summary in (("hatkeys --help", help_words(help_text), True),
                                  (page, page_words(page_source), True),
                                  (profile_md, markdown_words(reference), False)):
        for key in missing(keys, shown, summary):
            print(f"FAIL: {where} does not show the profile key {key}")
            failures += 1
    if failures:
        return 1
    print(f"ok: --help, the manual page and docs/profile.md show all {len(keys) - len(LINE_FORMS)} keys of the profile"
          f" and its section line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
