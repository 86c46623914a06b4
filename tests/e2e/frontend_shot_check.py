#!/usr/bin/env python3
"""Judges a screen dump of the game window showing a management placeholder screen, by rules:
the title band near the top is not black, the icon bar's tab of the shared background is at the
top right, light title text lies around row 200 of the page, and green button text around row
300. With "roster" it judges the roster's statistics page (white title at row 85, grey labels
below it). With "strip" it judges the icon bar unrolled instead: below row 50, in columns 452-564, the
strip's item bands and one highlighted band.
Usage: frontend_shot_check.py SCREEN.xwd X Y WIDTH HEIGHT [strip]"""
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

    def near(p, rgb, tol=6):
        return all(abs(a - b) <= tol for a, b in zip(p, rgb))

    if len(sys.argv) > 6 and sys.argv[6] == "strip":
        strip = band(51, 220, 452, 564)
        items = sum(1 for p in strip if near(p, (0x24, 0x34, 0x44), 3))
        lit = sum(1 for p in strip if near(p, (0x38, 0x70, 0xB0)))
        if items < 1000:
            from collections import Counter
            print("frontend_shot_check: most common colours below row 50:", Counter(strip).most_common(6))
            sys.exit("frontend_shot_check: no strip items below row 50 (%d pixels)" % items)
        if lit < 500:
            sys.exit("frontend_shot_check: no highlighted strip item (%d pixels)" % lit)
        print("frontend_shot_check: icon strip unrolled (%d item, %d lit pixels)" % (items, lit))
        return

    if len(sys.argv) > 6 and sys.argv[6] == "roster":
        tab = band(27, 48, 456, 560)
        if sum(1 for p in tab if near(p, (0x2C, 0x40, 0x58), 3)) < 500:
            sys.exit("frontend_shot_check: no icon bar tab at the top right (locbak.bmp)")
        title = band(84, 100, 110, 240)
        if sum(1 for p in title if min(p) >= 230) < 20:
            sys.exit("frontend_shot_check: no white STATISTICS title at row 85")
        labels = band(116, 300, 26, 120)
        if sum(1 for p in labels if near(p, (170, 170, 170), 30)) < 200:
            sys.exit("frontend_shot_check: no grey statistics labels below the title")
        print("frontend_shot_check: roster statistics page shown")
        return

    tab = band(27, 48, 456, 560)
    if sum(1 for p in tab if near(p, (0x2C, 0x40, 0x58), 3)) < 500:
        sys.exit("frontend_shot_check: no icon bar tab at the top right (locbak.bmp)")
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
