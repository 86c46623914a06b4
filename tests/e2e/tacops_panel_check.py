#!/usr/bin/env python3
"""Judges a shot of the tactical map with its command panel open: every panel row the game log
lists ("tacops panel row N "LABEL" at X0,Y0-X1,Y1 colour C", the last listing of each row) is
outlined in amber (255, 192, 0): at least 80 % of the pixels along its top or its bottom edge are
(one edge can meet the blended fill of the row or the bar below it).
Usage: tacops_panel_check.py SHOT.tga GAME.LOG FIRST-ROW LAST-ROW"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402


def amber(p):
    return p[0] > 220 and 160 < p[1] < 224 and p[2] < 60


def main():
    width, height, rows = read_tga(sys.argv[1])
    first, last = int(sys.argv[3]), int(sys.argv[4])
    pattern = re.compile(r'^tacops panel row (\d+) "(.*)" at (\d+),(\d+)-(\d+),(\d+) colour (\d+)$')
    boxes = {}
    with open(sys.argv[2], "rb") as f:
        for raw in f:
            m = pattern.match(raw.decode("latin-1").rstrip("\n"))
            if m:
                boxes[int(m.group(1))] = tuple(int(m.group(i)) for i in range(3, 7))
    for row in range(first, last + 1):
        if row not in boxes:
            print("tacops_panel_check: row %d was not drawn" % row)
            return 1
        x0, y0, x1, y1 = boxes[row]
        share = 0.0
        for y in (min(y0, height - 1), min(y1, height - 1)):
            edge = [rows[y][x] for x in range(x0, min(x1, width - 1) + 1)]
            share = max(share, sum(1 for p in edge if amber(p)) / max(1, len(edge)))
        if share < 0.8:
            print("tacops_panel_check: row %d at %s: %.0f %% of its edge is amber" % (row, boxes[row], 100 * share))
            return 1
    print("tacops_panel_check: rows %d-%d outlined" % (first, last))
    return 0


if __name__ == "__main__":
    sys.exit(main())
