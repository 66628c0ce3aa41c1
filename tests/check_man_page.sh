#!/bin/sh
# Renders the manual page as man and groff do, with all their warnings, and
# fails on any of them; and fails when an option that the program's --help
# shows is missing from the page.
#   check_man_page.sh PAGE PROGRAM
set -eu
page=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

groff -t -man -Tutf8 -ww -z "$page" >"$work/groff.log" 2>&1 || true
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$page" >"$work/page" 2>"$work/man.log" || true
if [ -s "$work/groff.log" ] || [ -s "$work/man.log" ] || [ ! -s "$work/page" ]; then
    cat "$work/groff.log" "$work/man.log"
    echo "FAIL: $page does not render cleanly"
    exit 1
fi

"$program" --help >"$work/help"
# The options: words at the start of a line or after a blank that begin
# with a hyphen; in the page's source each hyphen of them is \-.
for option in $(grep -oE '(^| )--?[a-z]+' "$work/help" | sort -u); do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    grep -q -- "$escaped\\b" "$page" || grep -q -- "$escaped\$" "$page" ||
        { echo "FAIL: the page does not show $option, which --help names"; exit 1; }
done
echo "ok: $page renders without a warning and shows every option of --help"
