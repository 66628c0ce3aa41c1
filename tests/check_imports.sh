#!/bin/sh
# Fails unless the given executable imports only KERNEL32, USER32, WINMM, ADVAPI32,
# SETUPAPI, HID and msvcrt: a user must not need any DLL that Windows does not
# ship.
set -eu
exe=$1
[ -f "$exe" ] || { echo "missing: $exe (build its preset first)"; exit 1; }
dlls=$(objdump -p "$exe" 2>/dev/null || x86_64-w64-mingw32-objdump -p "$exe")
dlls=$(printf '%s\n' "$dlls" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u | tr '\n' ' ')
echo "imports: $dlls"
for d in $dlls; do
    case "$d" in
        KERNEL32.DLL|USER32.DLL|WINMM.DLL|ADVAPI32.DLL|HID.DLL|SETUPAPI.DLL|MSVCRT.DLL) ;;
        *) echo "unexpected import: $d"; exit 1 ;;
    esac
done
case "$dlls" in *KERNEL32.DLL*) ;; *) echo "no imports found"; exit 1 ;; esac
