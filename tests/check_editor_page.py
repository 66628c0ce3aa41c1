#!/usr/bin/env python3
"""Fails unless each page is editor/editor.html with the tables that the
program prints inlined, byte for byte: the editor's tables (the keys of a
profile, the sectors, the key names, the reader's messages) are the
program's, and no page of an older build is shipped.

    check_editor_page.py TABLES_PROGRAM SOURCE_DIR VERSION PAGE...
"""
import subprocess
import sys


def main():
    program, source, version, pages = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    tables = subprocess.run([program], capture_output=True, check=True).stdout
    with open(f"{source}/editor/editor.html", "rb") as f:
        template = f.read()
    if template.count(b"@EDITOR_TABLES@") != 1:
        print("FAIL: editor/editor.html must hold @EDITOR_TABLES@ once")
        return 1
    expected = template.replace(b"@EDITOR_TABLES@", tables).replace(b"@HATKEYS_VERSION@", version.encode())
    failures = 0
    for page in pages:
        with open(page, "rb") as f:
            shipped = f.read()
        if shipped == expected:
            continue
        start = shipped.find(b'<script id="hatkeys-tables"')
        got = shipped[start:shipped.find(b"</script>", start)].split(b">", 1)[-1] if start >= 0 else b""
        what = "its tables differ from the program's" if got != tables else "it is not editor/editor.html"
        print(f"FAIL: {page}: {what}; build it again")
        failures += 1
    if failures:
        return 1
    print(f"ok: {len(pages)} page(s) hold the program's tables")
    return 0


if __name__ == "__main__":
    sys.exit(main())
