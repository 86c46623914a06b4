#!/usr/bin/env python3
"""Judges 640 x 480 shots of the tactical map.

tacops_check.py grid SHOT.tga
    The grid shows as at least 12 vertical and 12 horizontal lines (columns and rows whose middle
    stretch is one lit colour for at least 80 % of its pixels).
tacops_check.py markers SHOT.tga GAME.LOG COUNT [--share CRAFT=HOST]... NAME...
    The "tacops marker:" lines of the game log's first report name at least COUNT objects, all
    inside the screen, together spread over at least half the screen's width or height, each on
    a point of its own, at least 5 pixels from any other (closer markers merge). Two exceptions:
    objects whose places in the region (as the log gives them) lie within 10 pixels' worth of
    the world at their depth (as the log gives it) may share a point; and a craft that lies where
    it was launched from, as --share names them (parts of the names), may stand on its
    launcher's point. Every object with a wanted part of its name has at least 4 lit pixels within 8
    pixels of its logged point. Exit status 3 when two markers stand closer than 5 pixels (the
    count and the screen's bounds met: craft that have closed on each other may part again),
    1 for any other fault.
"""
import math
import os
import re
import sys
from collections import Counter

APART = 5  # pixels between two markers' points
PILED = 3  # the exit status when two markers stand closer than APART (every other failure: 1)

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
    pattern = re.compile(r"^tacops marker: (.*) at (-?\d+),(-?\d+); world (-?\d+) (-?\d+) (-?\d+); ([\d.]+) a pixel$")
    markers = []
    with open(log, "rb") as f:
        for raw in f:
            m = pattern.match(raw.decode("latin-1").rstrip("\n"))
            if not m:
                continue
            if markers and m.group(1) == markers[0][0]:
                break
            markers.append((m.group(1), int(m.group(2)), int(m.group(3)),
                            tuple(int(m.group(i)) for i in (4, 5, 6)), float(m.group(7))))
    return markers


def markers(shot, log, count, shares, wanted):
    width, height, rows = read_tga(shot)
    found = first_report(log)
    if len(found) < count:
        print("tacops_check: %d markers logged, %d wanted" % (len(found), count))
        return 1
    points = [(x, y) for _, x, y, _, _ in found]
    off = [(n, x, y) for n, x, y, _, _ in found if not (0 <= x < width and 0 <= y < height)]
    if off:
        print("tacops_check: markers off the screen: %s" % off)
        return 1
    # Points of their own: markers closer than APART pixels merge on the screen. The one
    # exception: a craft still at its launcher may stand on the launcher's point (and beside a
    # craft launched with it), nowhere else.
    def close(a, b):
        return (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2 < APART ** 2

    def at_launcher(a, b):
        return any(c in a[0] and h in b[0] for c, h in shares) or any(
            c in a[0] and c in b[0] and any(h in m[0] and close(m, a) and close(m, b) for m in found)
            for c, h in shares)

    # Objects close together in the region (a wing in formation, craft arriving through one
    # gate, a picket beside its station) stand on one point at the map's scale: two markers may
    # merge when their objects lie within twice APART pixels' worth of the world at their depth.
    def together(a, b):
        return math.dist(a[3], b[3]) < 2 * APART * max(a[4], b[4])

    for i, a in enumerate(found):
        for b in found[i + 1:]:
            if close(a, b) and not (together(a, b) or at_launcher(a, b) or at_launcher(b, a)):
                print("tacops_check: %s at %d,%d and %s at %d,%d are not %d pixels apart, %.0f units apart "
                      "in the region" % (a[0], a[1], a[2], b[0], b[1], b[2], APART,
                                         math.dist(a[3], b[3])))
                return PILED
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    spread_x, spread_y = max(xs) - min(xs), max(ys) - min(ys)
    if spread_x < width // 2 and spread_y < height // 2:
        print("tacops_check: markers spread over only %d x %d pixels" % (spread_x, spread_y))
        return 1
    for name in wanted:
        named = [(n, x, y) for n, x, y, _, _ in found if name in n]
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
        shares, wanted, args = [], [], sys.argv[5:]
        while args:
            if args[0] == "--share" and len(args) > 1 and "=" in args[1]:
                shares.append(tuple(args[1].split("=", 1)))
                args = args[2:]
            else:
                wanted.append(args.pop(0))
        return markers(sys.argv[2], sys.argv[3], int(sys.argv[4]), shares, wanted)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
