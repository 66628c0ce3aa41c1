#!/bin/sh
# Usage: check_unreadable_profile.sh HATKEYS
# A profile path that names a folder without profiles (*.ini files), or a
# file that opens but cannot be read, ends the program with status 1 and one
# message on standard error, and nothing on standard output.
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
check() {
    path=$1 message=$2
    "$program" "$path" >"$dir/out" 2>"$dir/err"
    code=$?
    printf '%s\n' "$message" >"$dir/want"
    if [ "$code" != 1 ]; then
        echo "FAIL: $path: exit status $code, wanted 1"; status=1
    fi
    if ! cmp -s "$dir/err" "$dir/want"; then
        echo "FAIL: $path: standard error was:"; cat "$dir/err"; status=1
    fi
    if [ -s "$dir/out" ]; then
        echo "FAIL: $path: standard output was:"; cat "$dir/out"; status=1
    fi
}
# A folder holds profiles, but this one none; /proc/self/mem opens and only
# its read fails.
check "$dir" "No profiles (*.ini files) in folder $dir"
check "$dir/" "No profiles (*.ini files) in folder $dir/"
check /proc/self/mem "Failed to read the profile"
[ "$status" = 0 ] && echo "ok: status 1 and one message for a folder without profiles and an unreadable file"
exit "$status"
