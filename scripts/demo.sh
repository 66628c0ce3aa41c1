#!/bin/sh
# Builds hatkeys.exe for 64-bit Windows and runs it under Wine on the example
# profile. Installs what it needs first.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh windows wine
echo "== building hatkeys.exe (windows-x64)"
cmake --preset windows-x64 >/dev/null
cmake --build build/windows-x64 -j "$jobs"

export WINEPREFIX="$PWD/build/wine-demo" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== preparing a Wine prefix in $WINEPREFIX (once, about 20 s)"
    wineboot -i >/dev/null 2>&1
fi
echo "== running: wine build/windows-x64/hatkeys.exe profiles/default.ini"
set +e
wine build/windows-x64/hatkeys.exe profiles/default.ini >build/demo.out 2>build/demo.err
status=$?
set -e
cat build/demo.out build/demo.err | tr -d '\r'
echo "== hatkeys ended with status $status (Wine's own joystick service reports no joystick)"
