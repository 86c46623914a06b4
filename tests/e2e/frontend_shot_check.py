#!/usr/bin/env python3
"""Judges a screen dump of the game window showing a management placeholder screen, by rules:
the title band near the top is not black, light title text lies around row 200 of the page, and
green button text around row 300. Usage: frontend_shot_check.py SCREEN.xwd X Y WIDTH HEIGHT"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import read_xwd  # noqa: E402


def main():
    src = sys.argv[1]
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    _, _, rows = read_xwd(src)
    sx, sy = w / 640.0, h / 480.0

    def band(row0, row1, col0, col1):
        return [rows[y + int(r * sy)][x + int(c * sx)] for r in range(row0, row1) for c in range(col0, col1)]

    title_band = band(10, 40, 100, 540)
    if all(p == (0, 0, 0) for p in title_band):
        sys.exit("frontend_shot_check: the title band is black")
    title = band(198, 216, 280, 360)
    if not any(min(p) >= 150 for p in title):
        sys.exit("frontend_shot_check: no light title text around row 200")
    button = band(298, 316, 250, 390)
    if not any(p[1] >= 150 and p[0] <= 60 and p[2] <= 60 for p in button):
        sys.exit("frontend_shot_check: no green button text around row 300")
    print("frontend_shot_check: placeholder screen seen")


if __name__ == "__main__":
    main()
