#!/usr/bin/env python3
"""Judges the shots and the game log of hostile_e2e.sh and condition_e2e.sh (positions in the
640 x 480 page).
  cvd BEFORE AFTER: the game's own shots (TGA, 640 x 480): inside the CVD panel (x 444..635, y 346..475) the warning tint of a
    damaged system's icon (yellow: red and green above 80, blue below half the green) covers at
    least 20 pixels more after the hits than before (the icons in their normal dark red; the
    smallest glyph, the dot, covers 25 pixels).
  row SHOT.xwd X Y W H LINE: line LINE (0 on) of the decks page's system list (rows from 73 + 17 x
    LINE, 14 high; columns 330..601) holds at least 10 pixels of the damaged colour (255, 255, 0)
    or the destroyed colour (255, 0, 0).
  condition LOG: the ship's condition changed because of the hits: the management screens drew
    "condition line: GREEN" before the first hit on the command ship; the first change of the
    rating after it ("ship condition X") is YELLOW, logged by the hit that took HULL/ARMOR (system
    63) below 36; and the condition line drawn last is the rating the hits left.
Usage: hostile_check.py MODE ..."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402
from xwd_check import read_xwd  # noqa: E402


def near(p, rgb, tol=12):
    return all(abs(a - b) <= tol for a, b in zip(p, rgb))


def warning(p):
    r, g, b = p[:3]
    return r > 80 and g > 80 and b < g / 2


def tinted(path):
    width, height, rows = read_tga(path)
    if (width, height) != (640, 480):
        sys.exit("hostile_check: %s is %dx%d, not 640x480" % (path, width, height))
    return sum(1 for r in range(346, 476) for c in range(444, 636) if warning(rows[r][c]))


def cvd(before, after):
    b, a = tinted(before), tinted(after)
    print("CVD warning tint: %d pixels before, %d after" % (b, a))
    return 0 if a - b >= 20 else 1


def window(path, x, y, w, h):
    _, _, rows = read_xwd(path)
    return lambda r, c: rows[y + int(r * h / 480.0)][x + int(c * w / 640.0)]


def row(path, x, y, w, h, line):
    at = window(path, x, y, w, h)
    top = 73 + 17 * line
    damaged = sum(1 for r in range(top, top + 14) for c in range(330, 602)
                  if near(at(r, c), (255, 255, 0)) or near(at(r, c), (255, 0, 0)))
    print("system list line %d: %d pixels in the damaged colours" % (line, damaged))
    return 0 if damaged >= 10 else 1


HIT = re.compile(r"^craft 0 system (\d+) damaged by (\d+) to (\d+)$")


def condition(path):
    with open(path, "rb") as f:
        lines = [l.decode("latin-1").rstrip("\r\n") for l in f]
    first_hit = next((i for i, l in enumerate(lines) if HIT.match(l)), None)
    if first_hit is None:
        print("no hit on the command ship")
        return 1
    drawn = [(i, l[len("condition line: "):]) for i, l in enumerate(lines) if l.startswith("condition line: ")]
    green = [i for i, level in drawn if i < first_hit and level == "GREEN"]
    if not green:
        print("no GREEN condition line before the first hit (line %d): %s" % (first_hit + 1, drawn))
        return 1
    changes = [(i, l[len("ship condition "):]) for i, l in enumerate(lines)
               if l.startswith("ship condition ") and i > green[-1]]
    if not changes or changes[0][1] != "YELLOW":
        print("the first change of the rating after the hits began is not YELLOW: %s" % changes[:3])
        return 1
    at = changes[0][0]
    # The hit's own line follows the rating it gave (the record is rated before the hit is logged).
    cause = next((HIT.match(l) for l in lines[at + 1:] if HIT.match(l)), None)
    if not cause or cause.group(1) != "63" or int(cause.group(3)) >= 36:
        print("the change to YELLOW (line %d) did not come with HULL/ARMOR below 36: %s" %
              (at + 1, cause.group(0) if cause else None))
        return 1
    last_drawn_at, last_drawn = drawn[-1]
    rated = [level for i, level in changes if i < last_drawn_at]
    if last_drawn != rated[-1]:
        print("the condition line drawn last is %s, the rating %s" % (last_drawn, rated[-1]))
        return 1
    print("condition: GREEN, then %s with HULL/ARMOR at %s (%s); drawn last: %s" %
          (changes[0][1], cause.group(3), cause.group(0), last_drawn))
    return 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "cvd" and len(args) == 2:
        return cvd(args[0], args[1])
    if mode == "row" and len(args) == 6:
        return row(args[0], *[int(a) for a in args[1:]])
    if mode == "condition" and len(args) == 1:
        return condition(args[0])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
