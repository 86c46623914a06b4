#!/usr/bin/env python3
"""Judges the CVD shots of hostile_e2e.sh (640 x 480): inside the CVD panel (x 444..635,
y 346..475) the warning tint of a damaged system's icon (yellow: red and green above 80, blue
below half the green) covers at least 20 pixels more in AFTER (a system of the damage grid below
90) than in BEFORE (every system at 90, the icons in their normal dark red).
Usage: hostile_check.py BEFORE.tga AFTER.tga"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402


def warning(p):
    r, g, b = p[:3]
    return r > 80 and g > 80 and b < g / 2


def tinted(path):
    width, height, rows = read_tga(path)
    if (width, height) != (640, 480):
        sys.exit("hostile_check: %s is %dx%d, not 640x480" % (path, width, height))
    return sum(1 for y in range(346, 476) for x in range(444, 636) if warning(rows[y][x]))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    before, after = tinted(sys.argv[1]), tinted(sys.argv[2])
    print("CVD warning tint: %d pixels before, %d after" % (before, after))
    if after - before < 20:
        print("hostile_check: no damaged system's icon took the warning tint")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
