#!/usr/bin/env python3
"""Judges the NID panel of a 640 x 480 cockpit shot: the radar grid's colour (the last "nid page 0,
grid colour rgb RRGGBB" line of the game log) covers at least 60 pixels inside the panel
(x 4..195, y 346..475), and those pixels span at least 40 columns (lines of the grid, not a blip).
Usage: nid_check.py SHOT.tga GAME.LOG"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402

X0, X1, Y0, Y1 = 4, 195, 346, 475


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    shot, log = sys.argv[1], sys.argv[2]
    rgb = None
    with open(log, "rb") as f:
        for raw in f:
            m = re.match(r"nid page 0, grid colour rgb ([0-9a-f]{6})", raw.decode("latin-1"))
            if m:
                h = m.group(1)
                rgb = tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
    if not rgb:
        print("nid_check: the log names no grid colour")
        return 1
    width, height, rows = read_tga(shot)
    if (width, height) != (640, 480):
        print("nid_check: %s is %dx%d, not 640x480" % (shot, width, height))
        return 1
    hits = [(x, y) for y in range(Y0, Y1 + 1) for x in range(X0, X1 + 1)
            if all(abs(a - b) <= 12 for a, b in zip(rows[y][x], rgb))]
    columns = len({x for x, _ in hits})
    print("nid grid colour %s: %d pixels over %d columns" % (rgb, len(hits), columns))
    return 0 if len(hits) >= 60 and columns >= 40 else 1


if __name__ == "__main__":
    sys.exit(main())
