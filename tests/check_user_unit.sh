#!/bin/sh
# Checks the systemd user unit as the user manager would load it: installs
# the tree under /usr into a scratch folder, points the unit's ExecStart at
# the program installed there (the check wants it to exist) and the manual
# page search there (the check opens the unit's Documentation), and runs
# systemd-analyze verify. Any complaint fails, also one that systemd only
# warns about, such as a misspelt key. Two broken copies must fail the same
# check, or it proves nothing.
#   check_user_unit.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing: scripts/install-deps.sh package"; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; exit 1; }
unit=$work/root/usr/lib/systemd/user/hatkeys.service
[ -f "$unit" ] || { echo "FAIL: no /usr/lib/systemd/user/hatkeys.service"; exit 1; }
cat "$unit"

# The user manager's runtime folder: a container has none.
export XDG_RUNTIME_DIR=$work/run HOME=$work/home MANPATH=$work/root/usr/share/man
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# verify UNIT_NAME: 0 when systemd-analyze accepts it without a word.
verify() {
    (cd "$work/units" && systemd-analyze --user verify "./$1") >"$work/verify.log" 2>&1 && [ ! -s "$work/verify.log" ]
}
mkdir "$work/units"
sed "s|^ExecStart=/usr/bin/hatkeys |ExecStart=$work/root/usr/bin/hatkeys |" "$unit" >"$work/units/hatkeys.service"
grep -q "^ExecStart=$work/root/usr/bin/hatkeys --wait " "$work/units/hatkeys.service" ||
    { echo "FAIL: the unit does not start /usr/bin/hatkeys --wait"; exit 1; }
verify hatkeys.service || { cat "$work/verify.log"; echo "FAIL: systemd-analyze verify"; exit 1; }

sed 's/^Restart=/Restrat=/' "$work/units/hatkeys.service" >"$work/units/misspelt.service"
sed "s|^ExecStart=$work/root/usr/bin/hatkeys |ExecStart=$work/root/usr/bin/nothing |" \
    "$work/units/hatkeys.service" >"$work/units/no-program.service"
for broken in misspelt no-program; do
    ! verify $broken.service || { echo "FAIL: the check accepts the broken $broken.service"; exit 1; }
done

# The behaviour a user relies on, which verify cannot see.
for line in 'PartOf=graphical-session.target' 'WantedBy=graphical-session.target' 'Restart=on-failure' \
            'StartLimitBurst=3'; do
    grep -qx "$line" "$unit" || { echo "FAIL: no line $line"; exit 1; }
done
echo "ok: the user unit passes systemd-analyze verify"
