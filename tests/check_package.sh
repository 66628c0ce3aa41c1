#!/bin/sh
# Fails unless the release ZIP holds exactly the program, the README with its
# picture and the documents it links to (the profile's reference, the Linux
# notes), the licence, the example profiles and the script that starts
# hatkeys and a game, in one folder named after the ZIP, each the same as the
# file it was made from: nothing else of the build tree may reach a user, and
# no stale copy either.
#   check_package.sh ZIP SOURCE_DIR   (the ZIP lies beside its hatkeys.exe)
set -eu
zip=$1
src=$2
[ -f "$zip" ] || { echo "missing: $zip (build the preset's package target first)"; exit 1; }
top=$(basename "$zip" .zip)
# cmake -E tar reads ZIP files too, so no unzip is needed.
listing=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' LICENSE README.md docs/hat-sectors.svg docs/profile.md docs/linux.md hatkeys.exe profiles/default.ini examples/numpad.ini \
    hatkeys-and-game.bat \
    | sed "s|^|$top/|" | sort)
echo "$listing"
if [ "$listing" != "$expected" ]; then
    echo "the ZIP should hold exactly:"
    echo "$expected"
    exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
(cd "$dir" && cmake -E tar xf "$zip")
for f in LICENSE README.md docs/hat-sectors.svg docs/profile.md docs/linux.md profiles/default.ini examples/numpad.ini windows/hatkeys-and-game.bat; do
    in_zip=${f#windows/}  # the script lies at the top of the folder
    cmp -s "$dir/$top/$in_zip" "$src/$f" || { echo "differs from $src/$f: $top/$in_zip"; exit 1; }
done
exe=$(dirname "$zip")/hatkeys.exe
cmp -s "$dir/$top/hatkeys.exe" "$exe" || { echo "differs from $exe: $top/hatkeys.exe"; exit 1; }
