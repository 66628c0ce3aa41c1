#!/usr/bin/env python3
"""Draws the hat's eight sectors with both of their names and the keys that a
profile holds in each, in both layers, as an SVG picture for the README.

    scripts/hat_svg.py profiles/default.ini -o docs/hat-sectors.svg
    scripts/hat_svg.py --check docs/hat-sectors.svg profiles/default.ini

--check makes the picture afresh and fails when the file differs from it, so
that the picture cannot drift away from the profile.
"""
import argparse
import difflib
import math
import os
import re
import sys
from xml.sax.saxutils import escape

SECTORS = [("a0", "fwd"), ("a45", "fwd-right"), ("a90", "right"), ("a135", "bck-right"),
           ("a180", "bck"), ("a225", "bck-left"), ("a270", "left"), ("a315", "fwd-left")]
LETTERS = "LRUDFB"  # bit i of a direction mask is LETTERS[i]
KEY_NAMES = {
    "normal": {"L": "Left arrow", "R": "Right arrow", "U": "Page Up", "D": "Page Down",
               "F": "Up arrow", "B": "Down arrow"},
    "numpad": {"L": "keypad 4", "R": "keypad 6", "U": "keypad 9", "D": "keypad 3",
               "F": "keypad 8", "B": "keypad 2"},
}
SHOWN_ORDER = "FBUDLR"  # forward/back first, then up/down, then sideways
BLANK = re.compile(r"[ \t\v\f\r]+")


class ProfileError(Exception):
    pass


def direction_mask(key, value):
    mask = 0
    for c in value:
        if c not in LETTERS:
            raise ProfileError(f"Invalid position for {key}={c}")
        mask |= 1 << LETTERS.index(c)
    for k in range(0, 6, 2):
        if (mask >> k) & 3 == 3:
            raise ProfileError(f"Invalid combination of {LETTERS[k]} and {LETTERS[k + 1]} for {key}")
    return mask


def read_profile(text):
    """The profile's tables and settings, read by the program's rules."""
    tables = {"hat": [0] * 8, "hat_up": [0] * 8, "up": 0, "button": -1, "mode": "normal"}
    for line in text.split("\n"):
        # Text mode drops the CR of a CR LF line end.
        line = line[:-1] if line.endswith("\r") else line
        if not line or line[0] == "#":
            continue
        tokens = [t for t in BLANK.split(line) if t]
        if len(tokens) < 2:
            raise ProfileError(f"Invalid Entry {line}")
        key, value = tokens[0], tokens[1]
        if key == "mode":
            if value not in ("normal", "numpad"):
                raise ProfileError(f"Invalid value {value} of a key {key}")
            tables["mode"] = value
        elif key == "button":
            m = re.match(r"[+-]?\d*", value).group(0)
            tables["button"] = int(m) if m.lstrip("+-") else 0
        elif key == "debug":
            if value not in ("yes", "no"):
                raise ProfileError(f"Invalid value {value} of a key {key}")
        elif key == "up":
            tables["up"] = direction_mask(key, value)
        else:
            row, name = ("hat_up", key[3:]) if key.startswith("up-") else ("hat", key)
            for i, names in enumerate(SECTORS):
                if name in names:
                    tables[row][i] = direction_mask(key, value)
                    break
            else:
                raise ProfileError(f"Invalid key {key}")
    return tables


def letters_of(mask):
    return "".join(c for c in SHOWN_ORDER if mask & (1 << LETTERS.index(c)))


def keys_of(mask, mode):
    letters = letters_of(mask)
    return " + ".join(KEY_NAMES[mode][c] for c in letters) if letters else "nothing"


# Layout, in pixels. The hat's centre, the ring of sectors around it and the
# cards with the keys, each placed at its sector's starting angle.
WIDTH, HEIGHT = 900, 920
CX, CY = 450, 450
RING_IN, RING_OUT = 92, 128
CARD_RADIUS = 300
CARD_W, CARD_H = 236, 82
RELEASED, HELD = "#1f5fa8", "#c0541a"
FONT = "DejaVu Sans, Verdana, Arial, sans-serif"


def point(angle, radius):
    """Screen point at an angle clockwise from forward (up on the page)."""
    a = math.radians(angle)
    return CX + radius * math.sin(a), CY - radius * math.cos(a)


def fmt(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


def wedge(angle, fill):
    x1, y1 = point(angle, RING_OUT)
    x2, y2 = point(angle + 45, RING_OUT)
    x3, y3 = point(angle + 45, RING_IN)
    x4, y4 = point(angle, RING_IN)
    return (f'<path d="M{fmt(x1)},{fmt(y1)} A{RING_OUT},{RING_OUT} 0 0 1 {fmt(x2)},{fmt(y2)} '
            f'L{fmt(x3)},{fmt(y3)} A{RING_IN},{RING_IN} 0 0 0 {fmt(x4)},{fmt(y4)} Z" '
            f'fill="{fill}" stroke="#ffffff" stroke-width="1.5"/>')


def badge(x, y, mask, colour):
    """The direction letters on a coloured key cap; returns the svg and its width."""
    text = letters_of(mask) or "–"
    w = 12 + 10 * len(text)
    svg = (f'<rect x="{fmt(x)}" y="{fmt(y - 13)}" width="{w}" height="18" rx="4" fill="{colour}"/>'
           f'<text x="{fmt(x + w / 2)}" y="{fmt(y)}" text-anchor="middle" fill="#ffffff" '
           f'font-weight="bold" font-size="12">{escape(text)}</text>')
    return svg, w


def layer_line(x, y, mask, colour, mode):
    svg, w = badge(x, y, mask, colour)
    return svg + (f'<text x="{fmt(x + w + 6)}" y="{fmt(y)}" font-size="12.5" fill="#222222">'
                  f'{escape(keys_of(mask, mode))}</text>')


def card(i, tables):
    angle = 45 * i
    cx, cy = point(angle, CARD_RADIUS)
    x, y = cx - CARD_W / 2, cy - CARD_H / 2
    angle_name, word_name = SECTORS[i]
    lx, ly = point(angle, RING_OUT + 4)
    ex, ey = point(angle, CARD_RADIUS - 46)
    return "\n".join([
        f'<line x1="{fmt(lx)}" y1="{fmt(ly)}" x2="{fmt(ex)}" y2="{fmt(ey)}" stroke="#9a9a9a" '
        f'stroke-width="1.5" stroke-dasharray="4 3"/>',
        f'<circle cx="{fmt(lx)}" cy="{fmt(ly)}" r="3.5" fill="#444444"/>',
        f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{CARD_W}" height="{CARD_H}" rx="8" '
        f'fill="#ffffff" stroke="#8a8a8a" stroke-width="1.2"/>',
        f'<text x="{fmt(x + 12)}" y="{fmt(y + 23)}" font-size="15" fill="#111111">'
        f'<tspan font-weight="bold">{angle_name}</tspan>  ·  {word_name}</text>',
        layer_line(x + 12, y + 48, tables["hat"][i], RELEASED, tables["mode"]),
        layer_line(x + 12, y + 71, tables["hat_up"][i], HELD, tables["mode"]),
    ])


def picture(tables, title):
    mode = tables["mode"]
    button = tables["button"]
    held = f"button {button} held" if button > 0 else "up button held (none set)"
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
        f'viewBox="0 0 {WIDTH} {HEIGHT}" font-family="{FONT}">',
        f'<title>{escape(title)}</title>',
        f'<rect width="{WIDTH}" height="{HEIGHT}" fill="#fbfbf8"/>',
        f'<text x="{CX}" y="34" text-anchor="middle" font-size="20" font-weight="bold" '
        f'fill="#111111">{escape(title)}</text>',
        f'<text x="{CX}" y="58" text-anchor="middle" font-size="13" fill="#444444">'
        f'Each hat direction has two names, an angle and a word; either may be used.</text>',
    ]
    for i in range(8):
        parts.append(wedge(45 * i, "#d9e2ec" if i % 2 == 0 else "#eef2f6"))
    parts += [
        f'<circle cx="{CX}" cy="{CY}" r="{RING_IN - 6}" fill="#ffffff" stroke="#8a8a8a" stroke-width="1.2"/>',
        f'<text x="{CX}" y="{CY - 36}" text-anchor="middle" font-size="13" font-weight="bold" '
        f'fill="#111111">centred</text>',
        f'<text x="{CX}" y="{CY - 14}" text-anchor="middle" font-size="12" fill="{RELEASED}">nothing held</text>',
    ]
    up_letters = letters_of(tables["up"])
    if up_letters:
        svg, w = badge(CX - (12 + 10 * len(up_letters)) / 2, CY + 14, tables["up"], HELD)
        parts.append(svg)
    parts.append(f'<text x="{CX}" y="{CY + 36}" text-anchor="middle" font-size="12" '
                 f'fill="{HELD}">{escape(keys_of(tables["up"], mode))}</text>')
    parts.append(f'<text x="{CX}" y="{CY + 52}" text-anchor="middle" font-size="10.5" '
                 f'fill="#555555">("up" entry)</text>')
    for i in range(8):
        parts.append(card(i, tables))

    # Legend: the two layers, and where a sector begins.
    ly = HEIGHT - 84
    parts.append(f'<rect x="40" y="{ly - 13}" width="26" height="18" rx="4" fill="{RELEASED}"/>')
    parts.append(f'<text x="74" y="{ly}" font-size="13" fill="#222222">hat alone (up button released)</text>')
    parts.append(f'<rect x="330" y="{ly - 13}" width="26" height="18" rx="4" fill="{HELD}"/>')
    parts.append(f'<text x="364" y="{ly}" font-size="13" fill="#222222">with {escape(held)} '
                 f'(the "up-" entries)</text>')
    parts.append(f'<text x="40" y="{ly + 28}" font-size="12.5" fill="#444444">Each shaded sector '
                 f'begins at its angle (the dot) and covers the 45° clockwise after it.</text>')
    parts.append(f'<text x="40" y="{ly + 48}" font-size="12.5" fill="#444444">Letters in the '
                 f'profile: F forward, B back, L left, R right, U up, D down.</text>')
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("profile")
    parser.add_argument("-o", "--output", help="write the picture here (default: standard output)")
    parser.add_argument("--check", metavar="SVG", help="fail unless SVG is the picture of the profile")
    args = parser.parse_args()
    try:
        with open(args.profile, encoding="latin-1", newline="") as f:
            text = f.read()
        tables = read_profile(text)
    except OSError as e:
        sys.exit(f"hat_svg: {e}")
    except ProfileError as e:
        sys.exit(f"hat_svg: {args.profile}: {e}")
    name = os.path.basename(args.profile)
    svg = picture(tables, f"The keys that {name} holds in each hat direction")

    if args.check:
        try:
            with open(args.check, encoding="utf-8", newline="") as f:
                old = f.read()
        except OSError as e:
            sys.exit(f"hat_svg: {e}")
        if old == svg:
            print(f"{args.check} is the picture of {args.profile}")
            return 0
        sys.stdout.writelines(difflib.unified_diff(old.splitlines(True), svg.splitlines(True),
                                                   args.check, "from " + args.profile, n=1))
        print(f"\n{args.check} is out of date; make it again with\n"
              f"  scripts/hat_svg.py {args.profile} -o {args.check}")
        return 1
    if args.output:
        with open(args.output, "w", encoding="utf-8", newline="\n") as f:
            f.write(svg)
    else:
        sys.stdout.write(svg)
    return 0


if __name__ == "__main__":
    sys.exit(main())
