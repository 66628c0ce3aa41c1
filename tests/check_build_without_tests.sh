#!/bin/sh
# Builds hatkeys as a packager does: tests switched off, with no test library
# to be found, in a tree of its own; then installs it with --strip under
# /usr/local into a scratch folder and checks what lands there: a stripped
# program, the manual page, the unit starting the program at that prefix,
# the example profiles for Linux, the profile editor, and none of the Debian package's own files.
#   check_build_without_tests.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configuring with BUILD_TESTING=OFF"; }
cmake --build "$build" -j 4 >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building with BUILD_TESTING=OFF"; }
! [ -e "$build/tests" ] || fail "BUILD_TESTING=OFF still made the tests' folder"

root=$work/root
DESTDIR=$root cmake --install "$build" --strip --prefix /usr/local >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install --strip"; }
(cd "$root" && find . -type f | sort) | tee "$work/files"
expected=$(sort <<LIST
./usr/local/bin/hatkeys
./usr/local/lib/modules-load.d/hatkeys.conf
./usr/local/lib/systemd/user/hatkeys.service
./usr/local/lib/udev/rules.d/70-hatkeys.rules
./usr/local/share/doc/hatkeys/LICENSE
./usr/local/share/doc/hatkeys/README.md
./usr/local/share/doc/hatkeys/docs/hat-sectors.svg
./usr/local/share/doc/hatkeys/docs/linux.md
./usr/local/share/doc/hatkeys/docs/performance.md
./usr/local/share/doc/hatkeys/docs/profile.md
./usr/local/share/doc/hatkeys/editor.html
./usr/local/share/doc/hatkeys/examples/cockpit.ini
./usr/local/share/doc/hatkeys/examples/numpad.ini
./usr/local/share/doc/hatkeys/profiles/default.ini
./usr/local/share/man/man1/hatkeys.1.gz
LIST
)
[ "$(cat "$work/files")" = "$expected" ] || { printf 'expected exactly:\n%s\n' "$expected"; fail "other files"; }

program=$root/usr/local/bin/hatkeys
"$program" --version >/dev/null || fail "the installed program does not run"
! readelf -SW "$program" | grep -E ' \.(symtab|debug_info|comment) ' || fail "the installed program is not stripped"
grep -qx 'ExecStart=/usr/local/bin/hatkeys --wait %E/hatkeys' "$root/usr/local/lib/systemd/user/hatkeys.service" ||
    fail "the unit does not start /usr/local/bin/hatkeys"
! grep -n 'hatkeys\.exe' "$root"/usr/local/share/doc/hatkeys/profiles/*.ini || fail "an installed profile speaks of hatkeys.exe"
echo "ok: built without the tests, installed stripped under /usr/local"
