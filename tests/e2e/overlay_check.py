#!/usr/bin/env python3
"""Judges two 640 x 480 shots of the external view with the object debug overlay (white text
from the top left): OWN shows the quick start's interceptor (no turrets), DEPOT the Videzo depot
(four turrets). In the upper half (rows 20..249) the overlay block is the rows holding white text
pixels (each channel above 200). The depot's block reaches at least two text lines (24 rows)
further down than the interceptor's, and its last line, the turret line with its four class
names, runs past column 330 (in the overlay font's cell of 6 pixels a character on average).
Usage: overlay_check.py OWN.tga DEPOT.tga"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402


def text_rows(path):
    width, height, rows = read_tga(path)
    if (width, height) != (640, 480):
        sys.exit("overlay_check: %s is %dx%d, not 640x480" % (path, width, height))
    out = {}
    for y in range(20, 250):
        xs = [x for x in range(width) if all(c > 200 for c in rows[y][x][:3])]
        if len(xs) >= 2:
            out[y] = max(xs)
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    own, depot = text_rows(sys.argv[1]), text_rows(sys.argv[2])
    if not own or not depot:
        print("overlay_check: no overlay text (own craft %d rows, depot %d rows)" % (len(own), len(depot)))
        return 1
    own_bottom, depot_bottom = max(own), max(depot)
    last_line = max(x for y, x in depot.items() if y > depot_bottom - 12)
    print("overlay block ends at row %d (own craft) and %d (depot); the depot's last line reaches column %d"
          % (own_bottom, depot_bottom, last_line))
    if depot_bottom - own_bottom < 24:
        print("overlay_check: the depot's block is not two lines longer than the interceptor's")
        return 1
    if last_line <= 330:
        print("overlay_check: the depot's last line (the turret line) is short")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
