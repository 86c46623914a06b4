#!/usr/bin/env python3
"""Judges a 640 x 480 shot of the cockpit HUD (forward view, TACSCAN focused) by rules:
- the three display outlines lie one unit inside their rectangles (TACSCAN 220..419, NID 2..197,
  CVD 442..637, all rows 344..477): top, bottom and the side without the button tab, and the tab's
  outer line (TACSCAN x 201, rows 350..402; NID x 215, 416..473; CVD x 423, 351..464); at least 90 %
  of each line's pixels in the display's colour: (255, 169, 42) for the focused TACSCAN, (160, 106,
  26) for the others (each channel within 8);
- the heading tape's box (x 295..345, y 115..140) and the speed tape's box (x 190..250, y 205..230)
  hold at least 20 pixels of the HUD colour (84, 252, 84).
Usage: hud_check.py SHOT.tga"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402

FOCUSED, OTHER, HUD = (255, 169, 42), (160, 106, 26), (84, 252, 84)
# name, x0, x1, side x (no tab), tab x, tab rows, colour
DISPLAYS = [("TACSCAN", 220, 419, 418, 201, (350, 402), FOCUSED),
            ("NID", 2, 197, 3, 215, (416, 473), OTHER),
            ("CVD", 442, 637, 636, 423, (351, 464), OTHER)]


def near(p, c):
    return all(abs(a - b) <= 8 for a, b in zip(p, c))


def share(rows, points, colour):
    points = list(points)
    return sum(1 for (x, y) in points if near(rows[y][x], colour)) / float(len(points))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    width, height, rows = read_tga(sys.argv[1])
    if (width, height) != (640, 480):
        sys.exit("hud_check: the shot is %dx%d, not 640x480" % (width, height))
    bad = []
    for name, x0, x1, side, tab, (t0, t1), colour in DISPLAYS:
        lines = {
            "top": [(x, 345) for x in range(x0 + 2, x1 - 1)],
            "bottom": [(x, 476) for x in range(x0 + 2, x1 - 1)],
            "side": [(side, y) for y in range(347, 475)],
            "tab": [(tab, y) for y in range(t0 + 2, t1 - 1)],
        }
        for part, points in lines.items():
            s = share(rows, points, colour)
            print("%s %s: %.0f %% in %s" % (name, part, s * 100, colour))
            if s < 0.9:
                bad.append("%s %s" % (name, part))
    for name, (xa, xb, ya, yb) in (("heading", (295, 345, 115, 140)), ("speed", (190, 250, 205, 230))):
        n = sum(1 for y in range(ya, yb) for x in range(xa, xb) if near(rows[y][x], HUD))
        print("%s tape box: %d pixels in the HUD colour" % (name, n))
        if n < 20:
            bad.append(name + " tape")
    if bad:
        sys.exit("hud_check: wrong or missing: " + ", ".join(bad))


if __name__ == "__main__":
    main()
