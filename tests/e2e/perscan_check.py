#!/usr/bin/env python3
"""Judges a 640 x 480 shot with the personnel roster window open by its outline colour
(255, 192, 0), each channel within 8:
- at least two rows hold 300 or more outline pixels between x 150 and 490 (a header box's top and
  bottom, 318 units wide, with the window centred at x 160);
- column 160 (the window's left side) holds at least 20 outline pixels.
Writes the picture as PNG for a person to look at. Usage: perscan_check.py SHOT.tga OUT.png"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402
from xwd_check import write_png  # noqa: E402

OUTLINE = (255, 192, 0)


def near(p):
    return all(abs(a - b) <= 8 for a, b in zip(p, OUTLINE))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, rows = read_tga(sys.argv[1])
    write_png(sys.argv[2], width, height, rows)
    if (width, height) != (640, 480):
        sys.exit("perscan_check: the shot is %dx%d, not 640x480" % (width, height))
    long_rows = [y for y in range(height) if sum(1 for x in range(150, 491) if near(rows[y][x])) >= 300]
    left = sum(1 for y in range(height) if near(rows[y][160]))
    print("rows with a header line: %d; outline pixels in column 160: %d" % (len(long_rows), left))
    if len(long_rows) < 2 or left < 20:
        sys.exit("perscan_check: no roster outline in (255, 192, 0)")


if __name__ == "__main__":
    main()
