#!/usr/bin/env python3
"""Judges 640 x 480 shots of the tactical map.

tacops_check.py grid SHOT.tga
    The grid shows as at least 12 vertical and 12 horizontal lines (columns and rows whose middle
    stretch is one lit colour for at least 80 % of its pixels).
tacops_check.py markers SHOT.tga GAME.LOG COUNT NAME...
    The "tacops marker:" lines of the game log's first report name at least COUNT objects, all
    inside the screen, together spread over at least half the screen's width or height, on at
    least half as many points of their own as there are objects (a docked craft is listed at its
    host's position, and craft a few hundred units apart share a pixel when the region's far
    planet is in the frame); every object with a wanted part of its name has at least 4 lit
    pixels within 8 pixels of its logged point.
"""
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


def grid(shot):
    width, height, rows = read_tga(shot)
    columns = [[rows[y][x] for y in range(height // 3, 2 * height // 3)] for x in range(width)]
    lines_v = line_count(columns)
    lines_h = line_count([rows[y][width // 3: 2 * width // 3] for y in range(height)])
    if lines_v < 12 or lines_h < 12:
        print("tacops_check: grid lines %d vertical, %d horizontal" % (lines_v, lines_h))
        return 1
    print("tacops_check: grid %d x %d lines" % (lines_v, lines_h))
    return 0


def first_report(log):
    """The marker lines of the first report, in the log's order: it ends where the first object
    is named again (a later report) or at the log's end."""
    pattern = re.compile(r"^tacops marker: (.*) at (-?\d+),(-?\d+)$")
    markers = []
    with open(log, "rb") as f:
        for raw in f:
            m = pattern.match(raw.decode("latin-1").rstrip("\n"))
            if not m:
                continue
            if markers and m.group(1) == markers[0][0]:
                break
            markers.append((m.group(1), int(m.group(2)), int(m.group(3))))
    return markers


def markers(shot, log, count, wanted):
    width, height, rows = read_tga(shot)
    found = first_report(log)
    if len(found) < count:
        print("tacops_check: %d markers logged, %d wanted" % (len(found), count))
        return 1
    points = [(x, y) for _, x, y in found]
    off = [(n, x, y) for n, x, y in found if not (0 <= x < width and 0 <= y < height)]
    if off:
        print("tacops_check: markers off the screen: %s" % off)
        return 1
    if 2 * len(set(points)) < len(points):
        shared = [(p, k) for p, k in Counter(points).items() if k > 1]
        print("tacops_check: %d markers on only %d points: %s" % (len(points), len(set(points)), shared))
        return 1
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    spread_x, spread_y = max(xs) - min(xs), max(ys) - min(ys)
    if spread_x < width // 2 and spread_y < height // 2:
        print("tacops_check: markers spread over only %d x %d pixels" % (spread_x, spread_y))
        return 1
    for name in wanted:
        named = [(n, x, y) for n, x, y in found if name in n]
        if not named:
            print("tacops_check: no marker logged for %s" % name)
            return 1
        for n, mx, my in named:
            near = [rows[y][x] for y in range(max(0, my - 8), min(height, my + 9))
                    for x in range(max(0, mx - 8), min(width, mx + 9))]
            if sum(1 for p in near if lit(p)) < 4:
                print("tacops_check: nothing drawn at the marker of %s (%d, %d)" % (n, mx, my))
                return 1
    print("tacops_check: %d markers on %d points, spread %d x %d" % (len(found), len(set(points)), spread_x, spread_y))
    return 0


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "grid":
        return grid(sys.argv[2])
    if len(sys.argv) >= 5 and sys.argv[1] == "markers":
        return markers(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
