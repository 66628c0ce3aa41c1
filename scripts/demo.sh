#!/bin/sh
# The main job of hatkeys, shown under Wine: builds hatkeys.exe for 64-bit
# Windows, runs it on the example profile with a scripted joystick that sweeps
# the hat once around and then again with the up button held, and prints the
# program's own trace beside the keys that the system received. Installs what
# it needs first.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

echo "== checking the Debian packages (CMake, Python, MinGW-w64, Wine)"
scripts/install-deps.sh native windows wine
echo "== building hatkeys.exe, the scripted joystick service and the key recorder (windows-x64)"
cmake --preset windows-x64 >/dev/null
cmake --build build/windows-x64 -j "$jobs" >build/demo-build.log 2>&1 || { cat build/demo-build.log; exit 1; }
exec python3 tests/e2e/demo.py --exe build/windows-x64/hatkeys.exe --tools build/windows-x64/e2e \
    --profile profiles/default.ini --work build/demo
