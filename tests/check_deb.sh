#!/bin/sh
# Makes the Linux package from a configured and built tree and fails unless
# it holds exactly the program and its manual page, the udev rule, the module
# list, the user unit, the README with its picture, the profile's reference,
# the Linux notes and the figures, the licence, the example
# profiles, the profile editor and Debian's copyright, changelog and lintian overrides, each where
# a Debian system looks for it and each made from the file in the sources;
# and that every link of its documents leads to a file it holds.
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
for script in postinst postrm; do
    dpkg-deb --ctrl-tarfile "$deb" | tar tvf - | grep -q "^-rwxr-xr-x.* \./$script\$" || fail "no executable $script"
done

# Every file with its mode, and nothing else.
dpkg-deb -c "$deb" | tee "$work/listing"
listing=$(grep -v '^d' "$work/listing" | awk '{print $1, $6}' | sort)
expected=$(sort <<LIST
-rwxr-xr-x ./usr/bin/hatkeys
-rw-r--r-- ./usr/lib/udev/rules.d/70-hatkeys.rules
-rw-r--r-- ./usr/lib/modules-load.d/hatkeys.conf
-rw-r--r-- ./usr/lib/systemd/user/hatkeys.service
-rw-r--r-- ./usr/share/man/man1/hatkeys.1.gz
-rw-r--r-- ./usr/share/doc/hatkeys/copyright
-rw-r--r-- ./usr/share/doc/hatkeys/changelog.gz
-rw-r--r-- ./usr/share/lintian/overrides/hatkeys
-rw-r--r-- ./usr/share/doc/hatkeys/README.md
-rw-r--r-- ./usr/share/doc/hatkeys/LICENSE
-rw-r--r-- ./usr/share/doc/hatkeys/editor.html
-rw-r--r-- ./usr/share/doc/hatkeys/docs/hat-sectors.svg
-rw-r--r-- ./usr/share/doc/hatkeys/docs/profile.md
-rw-r--r-- ./usr/share/doc/hatkeys/docs/linux.md
-rw-r--r-- ./usr/share/doc/hatkeys/docs/performance.md
-rw-r--r-- ./usr/share/doc/hatkeys/profiles/default.ini
-rw-r--r-- ./usr/share/doc/hatkeys/examples/numpad.ini
-rw-r--r-- ./usr/share/doc/hatkeys/examples/cockpit.ini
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
same usr/share/doc/hatkeys/docs/profile.md docs/profile.md
same usr/share/doc/hatkeys/docs/linux.md docs/linux.md
same usr/share/doc/hatkeys/docs/performance.md docs/performance.md
same usr/share/lintian/overrides/hatkeys packaging/linux/lintian-overrides
same usr/share/doc/hatkeys/copyright packaging/linux/copyright
# The profile editor is the build's page, whose tables check_editor_page.py
# holds to the program's.
cmp -s "$work/root/usr/share/doc/hatkeys/editor.html" "$build/editor.html" || fail "editor.html is not the build's"
zcat "$work/root/usr/share/doc/hatkeys/changelog.gz" | cmp -s - "$src/packaging/linux/changelog" || fail "changelog.gz is not packaging/linux/changelog"
# The copyright file's licence is LICENSE's, in Debian's form.
sed -n '/^Permission/,$p' "$src/LICENSE" | sed -e 's/^$/./' -e 's/^/ /' >"$work/licence"
sed -n '/^ Permission/,$p' "$work/root/usr/share/doc/hatkeys/copyright" | cmp -s - "$work/licence" ||
    fail "the licence in copyright is not the one in LICENSE"
# A release needs its changelog entry.
top=$(head -n 1 "$src/packaging/linux/changelog")
[ "$top" = "hatkeys ($version) unstable; urgency=medium" ] || fail "packaging/linux/changelog begins \"$top\", not with version $version"

# The example profiles: the sources' files, but for their paragraph that
# says how to start hatkeys, which speaks of Linux.
without_start() { awk '/^# Start hatkeys/ {skip = 1} skip && !/^#./ {skip = 0} !skip' "$1"; }
for profile in profiles/default.ini examples/numpad.ini examples/cockpit.ini; do
    installed=$work/root/usr/share/doc/hatkeys/$profile
    [ "$(without_start "$installed")" = "$(without_start "$src/$profile")" ] ||
        fail "$profile: the installed copy differs beyond its start paragraph"
    ! grep -n 'hatkeys\.exe\|\\' "$installed" || fail "the installed $profile speaks of Windows"
    grep -q '^# Start hatkeys' "$installed" || fail "the installed $profile does not say how to start hatkeys"
done

# The manual page, compressed as Debian wants (best compression, no name,
# no time stamp), and
# the unit, starting the packaged program.
[ "$(head -c 10 "$work/root/usr/share/man/man1/hatkeys.1.gz" | od -An -tx1 | tr -d ' ')" = 1f8b0800000000000203 ] ||
    fail "hatkeys.1.gz is not made by gzip -9n"
zcat "$work/root/usr/share/man/man1/hatkeys.1.gz" | grep -q "^\.TH HATKEYS 1 .*\"hatkeys $version\"" ||
    fail "the manual page is not of version $version"
grep -qx 'ExecStart=/usr/bin/hatkeys --wait %E/hatkeys' "$work/root/usr/lib/systemd/user/hatkeys.service" ||
    fail "the unit does not start /usr/bin/hatkeys --wait on the user's profile folder"

# The program: this version, needing no shared library when linked
# statically, and sending --help readers to the README installed beside it.
program=$work/root/usr/bin/hatkeys
[ "$("$program" --version)" = "hatkeys $version" ] || fail "--version: $("$program" --version)"
if [ "$linking" = static ]; then
    ! readelf -lW "$program" | grep -q INTERP || fail "the program needs a dynamic loader"
fi
"$program" --help | grep -qF "($work/root/usr/share/doc/hatkeys/README.md)" || fail "--help does not name the installed README"
# The documents as a user reads them there: no link into the sources.
"$src/tests/check_doc_links.py" --shipped "$work/root/usr/share/doc/hatkeys" || fail "a link of the installed documents leads nowhere"
echo "ok: hatkeys_${version}_${arch}.deb holds exactly its sixteen files"
