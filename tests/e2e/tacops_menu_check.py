#!/usr/bin/env python3
"""Judges a screen shot of the tactical map for a pop-up menu drawn over a row rectangle (the
game log's "menu row" corners): most of its pixels are the menus' blue (48, 48, 128, within a
small tolerance), which neither the map's black nor its markers are.

Usage: tacops_menu_check.py SHOT.tga X0 Y0 X1 Y1
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402


def menu_blue(p):
    r, g, b = p
    return abs(r - 48) <= 12 and abs(g - 48) <= 12 and abs(b - 128) <= 16


def main():
    shot = sys.argv[1]
    x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
    width, height, rows = read_tga(shot)
    # The shot may be of another size than the 640 x 480 page the rows are given in.
    sx, sy = width / 640.0, height / 480.0
    points = [(int(x * sx), int(y * sy)) for y in range(y0 + 2, y1 - 1) for x in range(x0 + 2, x1 - 1)]
    points = [(x, y) for x, y in points if 0 <= x < width and 0 <= y < height]
    if not points:
        print("FAIL: the rectangle %d,%d-%d,%d is off the shot" % (x0, y0, x1, y1))
        return 1
    blue = sum(1 for x, y in points if menu_blue(rows[y][x]))
    share = blue / len(points)
    if share < 0.6:
        print("FAIL: %.0f %% of the menu's row at %d,%d-%d,%d is the menus' blue" % (share * 100, x0, y0, x1, y1))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
