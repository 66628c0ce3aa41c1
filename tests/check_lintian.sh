#!/bin/sh
# Makes the Linux package from a configured and built tree and runs Debian's
# own checks on it: fails on any error or warning of lintian, and on an
# override that no longer matches anything (its reason would be stale).
#   check_lintian.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v lintian >/dev/null || { echo "lintian is missing: scripts/install-deps.sh package"; exit 1; }
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$work/out/hatkeys_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "missing: $deb"; ls "$work/out"; exit 1; }

# Root gets a warning of its own on stderr; the tags come on stdout.
status=0
lintian --display-info --fail-on error,warning "$deb" >"$work/tags" 2>"$work/stderr" || status=$?
cat "$work/tags"
grep -v '^running with root privileges is not recommended!$' "$work/stderr" >&2 || true
[ "$status" = 0 ] || { echo "FAIL: lintian found errors or warnings (exit status $status)"; exit 1; }
! grep -E '^[EW]: |unused-override|mismatched-override' "$work/tags" || { echo "FAIL: see the tags above"; exit 1; }
echo "ok: lintian finds no error and no warning in hatkeys_$version"
