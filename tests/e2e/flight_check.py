#!/usr/bin/env python3
"""Judges two forward-view flight screen shots taken before and after the player held the Right
key, by the HUD's heading tape (the green scale of headings across the top of the view, rows
112-140 and columns 200-440 of a 640 x 480 picture, scaled for other sizes):
- before: the tape is drawn, at least 200 of its pixels bright green;
- after: the craft has turned, so the tape's marks and figures have moved: at least 100 of its
  pixels changed their green by more than 60.
Usage: flight_check.py BEFORE.tga AFTER.tga"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_shot_pair  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, before, after = read_shot_pair(sys.argv[1], sys.argv[2], "flight_check")
    xs = range(width * 200 // 640, width * 440 // 640)
    ys = range(height * 112 // 480, height * 140 // 480)
    tape = sum(1 for y in ys for x in xs if before[y][x][1] > 150 and before[y][x][0] < 120)
    moved = sum(1 for y in ys for x in xs if abs(before[y][x][1] - after[y][x][1]) > 60)
    print("heading tape %d pixels, %d changed after the turn" % (tape, moved))
    if tape < 200:
        sys.exit("flight_check: no heading tape in the first shot")
    if moved < 100:
        sys.exit("flight_check: the heading tape did not move: the craft did not turn")


if __name__ == "__main__":
    main()
