#!/bin/sh
# Builds everything and runs all the tests: the native unit tests and the
# checks of the real Windows builds (also on Wine's own joystick stack), the
# Linux program in a virtual machine, and the profile editor in a real
# browser. Installs what it needs first.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh native windows wine fuzz vm package winestack editor

echo "== building the native tests"
cmake --preset native >/dev/null
cmake --build build/native -j "$jobs"
for preset in windows-x64 windows-x86; do
    echo "== building hatkeys.exe ($preset)"
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" -j "$jobs"
    cmake --build "build/$preset" --target package
done

echo "== running the tests"
ctest --test-dir build/native --output-on-failure -j "$jobs"

echo "== running the unit tests under ASan and UBSan"
cmake --preset sanitize >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize -L unit --output-on-failure -j "$jobs"

echo "== fuzzing the profile reader for 30 s"
scripts/fuzz.sh 30
