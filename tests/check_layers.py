#!/usr/bin/env python3
"""Fails when an include of src/ runs back up the layers, or when modules
include one another in a circle.

    check_layers.py [SRC]

The layers, from the top: app (the program's modes) -> run -> profile ->
core (the types) -> the platform's seams (the headers and sources directly
in src/platform/, and "platform.h", which each platform's folder gives) <-
the backends (src/platform/win, linux, winapi, standin). A file may include
its own layer and the layers below it, as ALLOWED says; a backend includes
its own folder and the seams, and of the layers above only what ALSO_ALLOWED
names. A module is a header with its source (folder/name); no module may
include, through the others, itself.
"""
import os
import re
import sys

BACKENDS = ("win", "linux", "winapi", "standin")

# What each layer may include, besides itself.
ALLOWED = {
    "app": {"run", "profile", "core", "seams"},
    "run": {"profile", "core", "seams"},
    "profile": {"core", "seams"},
    "core": {"seams"},
    "seams": set(),
    "win": {"seams"},
    "linux": {"seams"},
    "winapi": {"seams"},
    "standin": {"seams"},
}

# Single files above a layer that it may include all the same: the key
# table, whose rows hold each platform's codes of a key, which the keyboard
# seam hands to the backend (send_key_event) and which the Linux keyboard
# declares whole.
ALSO_ALLOWED = {
    "win": {"core/key_names.h"},
    "linux": {"core/key_names.h"},
    "standin": {"core/key_names.h"},
}

SOURCE = re.compile(r"\.(h|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    """The layer of a file by its path under src/, or None for another."""
    parts = path.split("/")
    if parts[0] in ("app", "run", "profile", "core"):
        return parts[0]
    if parts[0] == "platform":
        if len(parts) == 2:
            return "seams"
        if parts[1] in BACKENDS:
            return parts[1]
    return None


def resolve(including, name, files):
    """The file under src/ that `#include "name"` in `including` means:
    beside it, else from src/, else in a backend's folder (their folders are
    on the include path); "platform.h" is the seam of the Win32 calls,
    whichever platform's folder gives it."""
    if name == "platform.h":
        return "platform.h"
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if beside in files:
        return beside
    if name in files:
        return name
    for backend in BACKENDS:
        candidate = "platform/" + backend + "/" + name
        if candidate in files:
            return candidate
    return None


def module_of(path):
    return SOURCE.sub("", path)


def includes_of(src):
    """Every quoted include of src/: (file, line, included file)."""
    files = set()
    for folder, _, names in os.walk(src):
        for n in names:
            if SOURCE.search(n):
                files.add(os.path.relpath(os.path.join(folder, n), src).replace(os.sep, "/"))
    found = []
    for path in sorted(files):
        with open(os.path.join(src, path), encoding="utf-8") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            target = resolve(path, m.group(1), files)
            if target is not None:
                found.append((path, line, target))
    return found


def wrong_arrows(found):
    problems = []
    for path, line, target in found:
        source_layer = layer_of(path)
        target_layer = "seams" if target == "platform.h" else layer_of(target)
        if source_layer is None or target_layer is None or source_layer == target_layer:
            continue
        if target_layer in ALLOWED[source_layer] or target in ALSO_ALLOWED.get(source_layer, ()):
            continue
        may = sorted(ALLOWED[source_layer]) + sorted(ALSO_ALLOWED.get(source_layer, ()))
        problems.append(f"src/{path}:{line}: {source_layer} includes {target} of {target_layer}, "
                        f"a layer it may not reach (it may include {', '.join(may) or 'nothing else'})")
    return problems


def circles(found):
    """Each circle of modules, once, as the modules in include order."""
    edges = {}
    for path, _, target in found:
        a, b = module_of(path), module_of(target)
        if a != b:
            edges.setdefault(a, set()).add(b)
    seen, on_path, stack, found_circles = set(), set(), [], []

    def visit(node):
        seen.add(node)
        on_path.add(node)
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt in on_path:
                found_circles.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in seen:
                visit(nxt)
        stack.pop()
        on_path.discard(node)

    for node in sorted(edges):
        if node not in seen:
            visit(node)
    return [" -> ".join(c) + ": modules include one another in a circle" for c in found_circles]


def check(src):
    found = includes_of(src)
    return wrong_arrows(found) + circles(found), len(found)


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    problems, count = check(src)
    for p in problems:
        print("FAIL: " + p)
    if count < 100:
        print(f"FAIL: only {count} includes found under {src}")
        return 1
    if not problems:
        print(f"{count} includes of {src}, every one down the layers, no circle")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
