#!/usr/bin/env python3
"""Fails unless each page is editor/editor.html with the tables that the
program prints inlined, byte for byte: the editor's tables (the keys of a
profile, the sectors, the key names, the reader's messages) are the
program's, and no page of an older build is shipped. Fails too unless
each page's Content-Security-Policy lets its scripts run by their hashes
alone: every script of the page that runs is allowed by its SHA-256, no
other hash is there, and no 'unsafe-inline'.

    check_editor_page.py TABLES_PROGRAM SOURCE_DIR VERSION PAGE...
"""
import base64
import hashlib
import re
import subprocess
import sys


def running_scripts(page):
    """The text of each script of the page that runs: a <script> without a
    type or with a JavaScript one (a JSON block is data)."""
    scripts = []
    for match in re.finditer(rb"<script\b([^>]*)>(.*?)</script>", page, re.S):
        kind = re.search(rb"""\btype\s*=\s*["']?([^"'\s>]+)""", match.group(1))
        if kind is None or kind.group(1).lower() in (b"text/javascript", b"module", b"application/javascript"):
            scripts.append(match.group(2))
    return scripts


def sha256_source(script):
    return "'sha256-" + base64.b64encode(hashlib.sha256(script).digest()).decode() + "'"


def policy_problem(page):
    """Why the page's policy does not allow exactly its own scripts, or None."""
    metas = re.findall(rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)"', page)
    if len(metas) != 1:
        return f"{len(metas)} Content-Security-Policy lines, not one"
    directives = {d.split()[0]: d.split()[1:] for d in metas[0].decode().split(";") if d.split()}
    sources = directives.get("script-src")
    if sources is None:
        return "no script-src"
    if "'unsafe-inline'" in sources or "'unsafe-eval'" in sources:
        return "script-src allows " + " and ".join(s for s in sources if s.startswith("'unsafe"))
    wanted = sorted(sha256_source(s) for s in running_scripts(page))
    if sorted(sources) != wanted:
        return f"script-src is {' '.join(sources)}, but the page's scripts hash to {' '.join(wanted)}"
    return None


def main():
    program, source, version, pages = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    tables = subprocess.run([program], capture_output=True, check=True).stdout
    with open(f"{source}/editor/editor.html", "rb") as f:
        template = f.read()
    if template.count(b"@EDITOR_TABLES@") != 1:
        print("FAIL: editor/editor.html must hold @EDITOR_TABLES@ once")
        return 1
    expected = template.replace(b"@EDITOR_TABLES@", tables).replace(b"@HATKEYS_VERSION@", version.encode())
    scripts = running_scripts(expected)
    if len(scripts) != 1:
        print(f"FAIL: editor/editor.html must hold one script that runs, not {len(scripts)}")
        return 1
    expected = expected.replace(b"'@EDITOR_SCRIPT_HASH@'", sha256_source(scripts[0]).encode())
    failures = 0
    for page in pages:
        with open(page, "rb") as f:
            shipped = f.read()
        problem = policy_problem(shipped)
        if problem:
            print(f"FAIL: {page}: its Content-Security-Policy does not fit its script: {problem}")
            failures += 1
            continue
        if shipped == expected:
            continue
        start = shipped.find(b'<script id="hatkeys-tables"')
        got = shipped[start:shipped.find(b"</script>", start)].split(b">", 1)[-1] if start >= 0 else b""
        what = "its tables differ from the program's" if got != tables else "it is not editor/editor.html"
        print(f"FAIL: {page}: {what}; build it again")
        failures += 1
    if failures:
        return 1
    print(f"ok: {len(pages)} page(s) hold the program's tables, and run their own script alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
