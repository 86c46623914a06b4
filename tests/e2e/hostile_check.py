#!/usr/bin/env python3
"""Judges the shots of hostile_e2e.sh (positions in the 640 x 480 page).
  cvd BEFORE.tga AFTER.tga: inside the CVD panel (x 444..635, y 346..475) the warning tint of a
    damaged system's icon (yellow: red and green above 80, blue below half the green) covers at
    least 20 pixels more after the hits than before (the icons in their normal dark red).
  deck SHOT.xwd X Y W H: deck 1's system list (rows 73..280, columns 330..601) holds at least 10
    pixels of the damaged colour (255, 255, 0) or the destroyed colour (255, 0, 0).
Usage: hostile_check.py MODE ..."""
import os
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
    return sum(1 for y in range(346, 476) for x in range(444, 636) if warning(rows[y][x]))


def cvd(before, after):
    b, a = tinted(before), tinted(after)
    print("CVD warning tint: %d pixels before, %d after" % (b, a))
    return 0 if a - b >= 20 else 1


def window(path, x, y, w, h):
    _, _, rows = read_xwd(path)
    return lambda r, c: rows[y + int(r * h / 480.0)][x + int(c * w / 640.0)]


def deck(path, x, y, w, h):
    at = window(path, x, y, w, h)
    damaged = sum(1 for r in range(73, 281) for c in range(330, 602)
                  if near(at(r, c), (255, 255, 0)) or near(at(r, c), (255, 0, 0)))
    print("deck 1: %d pixels in the damaged colours" % damaged)
    return 0 if damaged >= 10 else 1


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "cvd" and len(args) == 2:
        return cvd(*args)
    if mode == "deck" and len(args) == 5:
        return deck(args[0], *[int(a) for a in args[1:]])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
