#!/bin/sh
# Makes the Linux package from a configured and built tree and fails unless
# it holds exactly the program, the udev rule, the module list, the README
# with its picture, the licence and the example profiles, each where a
# Debian system looks for it and each the same as the file it was made from.
#   check_deb.sh BUILD_DIR SOURCE_DIR VERSION static|dynamic
set -eu
build=$1
src=$2
version=$3
linking=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arch=$(dpkg --print-architecture)
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$work/out/hatkeys_${version}_${arch}.deb
[ -f "$deb" ] || { echo "missing: hatkeys_${version}_${arch}.deb"; ls "$work/out"; exit 1; }
fail() { echo "FAIL: $*"; exit 1; }

# The control fields a user and dpkg see.
dpkg-deb -I "$deb" >"$work/info"
cat "$work/info"
for field in "Package: hatkeys" "Version: $version" "Architecture: $arch" "Section: utils"; do
    grep -qx " $field" "$work/info" || fail "no control field \"$field\""
done
! grep -q "^ Depends:" "$work/info" || fail "the statically linked program should depend on nothing"
dpkg-deb --ctrl-tarfile "$deb" | tar tvf - | grep -q '^-rwxr-xr-x.* \./postinst$' || fail "no executable postinst"

# Every file with its mode, and nothing else.
dpkg-deb -c "$deb" | tee "$work/listing"
listing=$(grep -v '^d' "$work/listing" | awk '{print $1, $6}' | sort)
expected=$(sort <<LIST
-rwxr-xr-x ./usr/bin/hatkeys
-rw-r--r-- ./usr/lib/udev/rules.d/70-hatkeys.rules
-rw-r--r-- ./usr/lib/modules-load.d/hatkeys.conf
-rw-r--r-- ./usr/share/doc/hatkeys/README.md
-rw-r--r-- ./usr/share/doc/hatkeys/LICENSE
-rw-r--r-- ./usr/share/doc/hatkeys/docs/hat-sectors.svg
-rw-r--r-- ./usr/share/doc/hatkeys/profiles/default.ini
-rw-r--r-- ./usr/share/doc/hatkeys/profiles/numpad.ini
LIST
)
[ "$listing" = "$expected" ] || { printf 'the package should hold exactly:\n%s\n' "$expected"; fail "other files"; }
! grep '^d' "$work/listing" | grep -v '^drwxr-xr-x root/root' || fail "a folder not 755 root/root"
! grep -v '^d' "$work/listing" | grep -v ' root/root ' || fail "a file not owned by root"

# Each file as it is in the sources.
dpkg-deb -x "$deb" "$work/root"
same() { cmp -s "$work/root/$1" "$src/$2" || fail "/$1 differs from $2"; }
same usr/lib/udev/rules.d/70-hatkeys.rules packaging/linux/70-hatkeys.rules
same usr/lib/modules-load.d/hatkeys.conf packaging/linux/hatkeys.conf
same usr/share/doc/hatkeys/README.md README.md
same usr/share/doc/hatkeys/LICENSE LICENSE
same usr/share/doc/hatkeys/docs/hat-sectors.svg docs/hat-sectors.svg
same usr/share/doc/hatkeys/profiles/default.ini profiles/default.ini
same usr/share/doc/hatkeys/profiles/numpad.ini profiles/numpad.ini

# The program: this version, needing no shared library when linked
# statically, and sending --help readers to the README installed beside it.
program=$work/root/usr/bin/hatkeys
[ "$("$program" --version)" = "hatkeys $version" ] || fail "--version: $("$program" --version)"
if [ "$linking" = static ]; then
    ! readelf -lW "$program" | grep -q INTERP || fail "the program needs a dynamic loader"
fi
"$program" --help | grep -qF "($work/root/usr/share/doc/hatkeys/README.md)" || fail "--help does not name the installed README"
echo "ok: hatkeys_${version}_${arch}.deb holds exactly its eight files"
