#!/bin/sh
# Fails unless the release ZIP holds exactly the program, the README with its
# picture and the documents it links to (the profile's reference, the Linux
# notes, the figures), the licence, the example profiles, the profile editor
# and the scripts that start hatkeys with a game and hatkeys --watch, at its top with no folder
# around them (as the README's paths have them once it is unpacked), each the
# same as the file it was made from: nothing else of the build tree may reach
# a user, and no stale copy either. Every link of its documents must lead to
# a file in the ZIP.
#   check_package.sh ZIP SOURCE_DIR   (the ZIP lies beside its hatkeys.exe and editor.html)
set -eu
zip=$1
src=$2
[ -f "$zip" ] || { echo "missing: $zip (build the preset's package target first)"; exit 1; }
zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")  # read again from another folder
# Each file of the ZIP and the file of the sources it is made from.
files="LICENSE:LICENSE README.md:README.md docs/hat-sectors.svg:docs/hat-sectors.svg
docs/profile.md:docs/profile.md docs/linux.md:docs/linux.md docs/performance.md:docs/performance.md
profiles/default.ini:profiles/default.ini examples/numpad.ini:examples/numpad.ini examples/cockpit.ini:examples/cockpit.ini
hatkeys-and-game.bat:windows/hatkeys-and-game.bat watch-the-stick.bat:windows/watch-the-stick.bat"
# cmake -E tar reads ZIP files too, so no unzip is needed.
listing=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$( (for pair in $files; do echo "${pair%%:*}"; done; echo hatkeys.exe; echo editor.html) | sort)
echo "$listing"
if [ "$listing" != "$expected" ]; then
    echo "the ZIP should hold exactly:"
    echo "$expected"
    exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
(cd "$dir" && cmake -E tar xf "$zip")
for pair in $files; do
    in_zip=${pair%%:*}
    cmp -s "$dir/$in_zip" "$src/${pair#*:}" || { echo "differs from $src/${pair#*:}: $in_zip"; exit 1; }
done
# The build's own program and page (the page's tables are checked against
# the program's by check_editor_page.py).
for built in hatkeys.exe editor.html; do
    cmp -s "$dir/$built" "$(dirname "$zip")/$built" || { echo "differs from $(dirname "$zip")/$built: $built"; exit 1; }
done
"$src/tests/check_doc_links.py" --shipped "$dir"
