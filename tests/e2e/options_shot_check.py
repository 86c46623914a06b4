#!/usr/bin/env python3
"""Judges screen dumps of the game window showing the options screen, by rules. One dump: the
labels are green (85, 255, 85) and end at column 200 (none right of it before the values), the
values are yellow (255, 255, 0) from column 236, the left column's rows run from row 80 down.
The window is saved as PNG when a path is given. With a second dump: the first row's value
differs between the two (an arrow changed it).
Usage: options_shot_check.py SCREEN.xwd X Y WIDTH HEIGHT [PNG|-] [SECOND.xwd]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import read_xwd, write_png  # noqa: E402

GREEN = (85, 255, 85)
YELLOW = (255, 255, 0)


def main():
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    png = sys.argv[6] if len(sys.argv) > 6 else "-"
    _, _, rows = read_xwd(sys.argv[1])
    sx, sy = w / 640.0, h / 480.0

    def band(rs, row0, row1, col0, col1):
        return [rs[y + int(r * sy)][x + int(c * sx)] for r in range(row0, row1) for c in range(col0, col1)]

    def near(p, rgb, tol=8):
        return all(abs(a - b) <= tol for a, b in zip(p, rgb))

    if len(sys.argv) > 7:
        _, _, second = read_xwd(sys.argv[7])
        a, b = band(rows, 80, 96, 236, 330), band(second, 80, 96, 236, 330)
        if a == b:
            sys.exit("options_shot_check: the first row's value did not change")
        if not any(near(p, YELLOW) for p in b):
            sys.exit("options_shot_check: the changed value is not yellow")
        print("options_shot_check: the value changed")
        return

    if png != "-":
        write_png(png, w, h, [r[x:x + w] for r in rows[y:y + h]])
    left = band(rows, 80, 400, 40, 201)
    gap = band(rows, 80, 400, 202, 205)
    values = band(rows, 80, 400, 236, 330)
    first_row = band(rows, 80, 96, 100, 201)
    above = band(rows, 66, 78, 100, 201)
    green = sum(1 for p in left if near(p, GREEN))
    if green < 200:
        sys.exit("options_shot_check: no green labels left of column 200 (%d pixels)" % green)
    if any(near(p, GREEN) for p in gap):
        sys.exit("options_shot_check: green right of column 201: the labels do not end at column 200")
    if not any(near(p, GREEN) for p in first_row) or any(near(p, GREEN) for p in above):
        sys.exit("options_shot_check: the labels do not start at row 80")
    yellow = sum(1 for p in values if near(p, YELLOW))
    if yellow < 200:
        sys.exit("options_shot_check: no yellow values from column 236 (%d pixels)" % yellow)
    if any(near(p, YELLOW) for p in band(rows, 80, 400, 200, 235)):
        sys.exit("options_shot_check: yellow left of column 236")
    print("options_shot_check: options screen seen (%d green, %d yellow pixels)" % (green, yellow))


if __name__ == "__main__":
    main()
