#!/usr/bin/env python3
"""Judges two flight screen shots of the sample start region taken before and after the player
held the Right key, by rules:
- before: the station is drawn, the largest 8-connected patch of lit pixels (any channel above
  40) covering at least 0.3% of the picture;
- after: the view has turned off it, fewer than a third of that patch's pixels are still lit.
Usage: flight_check.py BEFORE.tga AFTER.tga"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import lit_map, lit_patches, read_tga  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, before = read_tga(sys.argv[1])
    w2, h2, after = read_tga(sys.argv[2])
    if (w2, h2) != (width, height):
        sys.exit("flight_check: the shots differ in size")
    station = max(lit_patches(width, height, lit_map(before)), key=len, default=[])
    if len(station) < width * height * 0.003:
        sys.exit("flight_check: no station in the first shot (largest patch %d pixels)" % len(station))
    lit_after = lit_map(after)
    still = sum(1 for (x, y) in station if lit_after[y][x])
    print("station patch %d pixels, %d still lit after the turn" % (len(station), still))
    if still * 3 >= len(station):
        sys.exit("flight_check: the view did not turn off the station")


if __name__ == "__main__":
    main()
