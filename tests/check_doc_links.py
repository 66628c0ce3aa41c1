#!/usr/bin/env python3
"""Fails when a document of the sources links to a file that does not exist,
or to a heading that its target does not have, and when a message of the
program sends the reader to a section of the README that is not there.

    check_doc_links.py SOURCE_DIR
    check_doc_links.py --shipped DIR

The documents: README.md, HACKING.md, docs/*.md and tests/*/README.md. With
--shipped, DIR is a release as a player has it (the ZIP unpacked, the
package's documentation folder): its documents are every *.md in it, and
each link must lead to a file in DIR, since the sources are not there. A
link is [text](target) or ![text](target) outside code; a target with a
scheme (https:, mailto:) is not checked. An anchor (#...) must be the
GitHub name of one of the target's headings: lower case, without the
punctuation but hyphens and underscores, blanks as hyphens, a repeated one
numbered -1, -2 ...
"""
import glob
import os
import re
import sys

LINK = re.compile(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
MESSAGE_SECTION = re.compile(r'see \\"([^"\\]+)\\" in the README')


def without_code(text):
    """The text with fenced blocks and code spans blanked out, lines kept."""
    lines, fenced = [], False
    for line in text.split("\n"):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            lines.append("")
        elif fenced:
            lines.append("")
        else:
            lines.append(line)
    return re.sub(r"`[^`\n]*`", lambda m: "`" + "x" * (len(m.group(0)) - 2) + "`", "\n".join(lines))


def anchors(path):
    names, seen = set(), {}
    fenced = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.lstrip().startswith("```"):
                fenced = not fenced
            m = None if fenced else HEADING.match(line.rstrip("\n"))
            if not m:
                continue
            title = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", m.group(2))
            slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            names.add(slug if n == 0 else f"{slug}-{n}")
    return names


def headings(path):
    with open(path, encoding="utf-8") as f:
        return {m.group(2) for m in map(HEADING.match, f) if m}


def main():
    shipped = sys.argv[1] == "--shipped"
    src = os.path.abspath(sys.argv[-1])
    if shipped:
        documents = sorted(glob.glob(os.path.join(src, "**", "*.md"), recursive=True))
    else:
        documents = [os.path.join(src, name) for name in ("README.md", "HACKING.md")]
        documents += sorted(glob.glob(os.path.join(src, "docs", "*.md")))
        documents += sorted(glob.glob(os.path.join(src, "tests", "*", "README.md")))
    where_from = "the release" if shipped else "the sources"
    failures, checked = [], 0
    for doc in documents:
        if not os.path.isfile(doc):
            failures.append(f"missing document {os.path.relpath(doc, src)}")
            continue
        with open(doc, encoding="utf-8") as f:
            text = without_code(f.read())
        for m in LINK.finditer(text):
            target = m.group(2)
            line = text.count("\n", 0, m.start()) + 1
            where = f"{os.path.relpath(doc, src)}:{line}: {target}"
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue
            checked += 1
            path, _, anchor = target.partition("#")
            file = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
            if not file.startswith(src + os.sep):
                failures.append(f"{where}: outside {where_from}")
            elif not os.path.exists(file):
                failures.append(f"{where}: no such file" + (" in the release" if shipped else ""))
            elif anchor:
                if not file.endswith(".md"):
                    failures.append(f"{where}: an anchor into a file that has no headings")
                elif anchor not in anchors(file):
                    failures.append(f"{where}: {os.path.relpath(file, src)} has no heading #{anchor}")
    # Messages that name a section of the README (in the sources).
    readme = headings(os.path.join(src, "README.md")) if not shipped else set()
    codes = [] if shipped else glob.glob(os.path.join(src, "src", "**", "*.cpp"), recursive=True)
    for code in sorted(codes):
        with open(code, encoding="utf-8") as f:
            for section in MESSAGE_SECTION.findall(f.read()):
                checked += 1
                if section not in readme:
                    failures.append(f"{os.path.relpath(code, src)}: its message names \"{section}\", "
                                    "which is no heading of README.md")
    for failure in failures:
        print("FAIL:", failure)
    if failures or checked == 0:
        return 1
    print(f"ok: {checked} links and sections in {len(documents)} documents of {where_from} lead somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
