#!/usr/bin/env python3
"""Judges screens of the key commands by rules.
- strip SCREEN.xwd X Y WIDTH HEIGHT: the message strip (the window's top 12 rows of 480) holds a
  line of text: at least 15 light pixels (every channel above 150).
- back FIRST.tga LATER.tga: the view is back on the station: of the largest lit patch of the
  first shot (the station) at least two thirds are lit again.
Usage: keys_check.py strip SCREEN.xwd X Y WIDTH HEIGHT | keys_check.py back FIRST.tga LATER.tga"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import lit_map, lit_patches, read_tga  # noqa: E402
from xwd_check import read_xwd  # noqa: E402


def strip(path, x0, y0, w, h):
    width, height, rows = read_xwd(path)
    rows_in_strip = max(1, 12 * h // 480)
    light = 0
    for y in range(y0, min(y0 + rows_in_strip, height)):
        for x in range(x0, min(x0 + w, width)):
            if min(rows[y][x]) > 150:
                light += 1
    print("strip: %d light pixels in the top %d rows" % (light, rows_in_strip))
    return light >= 15


def back(first, later):
    width, height, a = read_tga(first)
    w2, h2, b = read_tga(later)
    if (w2, h2) != (width, height):
        sys.exit("keys_check: the shots differ in size")
    station = max(lit_patches(width, height, lit_map(a)), key=len, default=[])
    if len(station) < width * height * 0.003:
        sys.exit("keys_check: no station in the first shot")
    lit = lit_map(b)
    again = sum(1 for (x, y) in station if lit[y][x])
    print("station patch %d pixels, %d lit again" % (len(station), again))
    return again * 3 >= len(station) * 2


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "strip":
        ok = strip(sys.argv[2], *(int(v) for v in sys.argv[3:7]))
    elif len(sys.argv) == 4 and sys.argv[1] == "back":
        ok = back(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
