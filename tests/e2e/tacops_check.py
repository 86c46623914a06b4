#!/usr/bin/env python3
"""Judges a 640 x 480 shot of the tactical map: the grid shows as at least 12 vertical and 12
horizontal lines (columns and rows whose middle stretch is one lit colour for at least 80 % of its
pixels), and every object the "tacops marker:" lines of the game log name with a wanted part of
its name has at least 4 lit pixels within 8 pixels of its logged point.
Usage: tacops_check.py SHOT.tga GAME.LOG NAME..."""
import os
import re
import sys
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402


def lit(p):
    return max(p) > 40


def line_count(lines):
    n = 0
    for line in lines:
        colours = Counter(p for p in line if lit(p))
        if colours and colours.most_common(1)[0][1] >= 0.8 * len(line):
            n += 1
    return n


def main():
    width, height, rows = read_tga(sys.argv[1])
    wanted = sys.argv[3:]
    columns = [[rows[y][x] for y in range(height // 3, 2 * height // 3)] for x in range(width)]
    lines_v = line_count(columns)
    lines_h = line_count([rows[y][width // 3: 2 * width // 3] for y in range(height)])
    if lines_v < 12 or lines_h < 12:
        print("tacops_check: grid lines %d vertical, %d horizontal" % (lines_v, lines_h))
        return 1
    markers = {}
    pattern = re.compile(r"^tacops marker: (.*) at (-?\d+),(-?\d+)$")
    with open(sys.argv[2], "rb") as f:
        for raw in f:
            m = pattern.match(raw.decode("latin-1").rstrip("\n"))
            if m:
                markers[m.group(1)] = (int(m.group(2)), int(m.group(3)))
    for name in wanted:
        found = [(n, p) for n, p in markers.items() if name in n]
        if not found:
            print("tacops_check: no marker logged for %s" % name)
            return 1
        for n, (mx, my) in found:
            near = [rows[y][x] for y in range(max(0, my - 8), min(height, my + 9))
                    for x in range(max(0, mx - 8), min(width, mx + 9))]
            if sum(1 for p in near if lit(p)) < 4:
                print("tacops_check: nothing drawn at the marker of %s (%d, %d)" % (n, mx, my))
                return 1
    print("tacops_check: grid %d x %d lines, %d markers" % (lines_v, lines_h, len(markers)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
