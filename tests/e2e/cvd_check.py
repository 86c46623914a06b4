#!/usr/bin/env python3
"""Judges the CVD page shots of cvd_e2e.sh (640 x 480): inside the CVD panel (x 444..635,
y 346..475) each page's shot differs from the one before it in at least 40 pixels, and the filter
list page holds at least 20 pixels near one of the two list colours the game log names ("cvd page
7, list colours rgb RRGGBB RRGGBB").
Usage: cvd_check.py WORK-DIR GAME.LOG"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402

X0, X1, Y0, Y1 = 444, 635, 346, 475
PAGES = ["damage", "crew", "career", "filter"]


def panel(path):
    width, height, rows = read_tga(path)
    if (width, height) != (640, 480):
        sys.exit("cvd_check: %s is %dx%d, not 640x480" % (path, width, height))
    return [rows[y][X0:X1 + 1] for y in range(Y0, Y1 + 1)]


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    work, log = sys.argv[1], sys.argv[2]
    shots = {p: panel(os.path.join(work, "cvd_%s.tga" % p)) for p in PAGES}
    ok = True
    for before, after in zip(PAGES, PAGES[1:]):
        changed = sum(1 for ra, rb in zip(shots[before], shots[after]) for a, b in zip(ra, rb) if not near(a, b, 8))
        print("%s -> %s: %d pixels changed" % (before, after, changed))
        if changed < 40:
            print("cvd_check: the %s page looks like the %s page" % (after, before))
            ok = False
    colours = None
    with open(log, "rb") as f:
        for raw in f:
            m = re.match(r"cvd page 7, list colours rgb ([0-9a-f]{6}) ([0-9a-f]{6})", raw.decode("latin-1"))
            if m:
                colours = [tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) for h in m.groups()]
    if not colours:
        print("cvd_check: the log names no filter list colours")
        return 1
    listed = sum(1 for row in shots["filter"] for px in row if any(near(px, c, 24) for c in colours))
    print("filter list: %d pixels in the list colours %s" % (listed, colours))
    if listed < 20:
        print("cvd_check: the filter list's rows are not in their colours")
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
