#!/usr/bin/env python3
"""Judges a flight screen shot taken standing on a planet surface (a TGA written by the game's
screen-shot key at 640 x 480) by rules:
- the sky above the horizon is dark: in the top 40 rows at least 80% of the pixels have every
  channel below 40;
- ground fills the view below the horizon beside the HUD: in the strips left of the HUD's
  symbology (columns 0-179, rows 180-329) and right of it (columns 450-639, rows 150-259) at least
  80% of the pixels are lit (a channel above 20) with green their strongest channel;
- the ground is textured and shaded, not one flat colour: those strips hold at least 12
  different green levels.
Prints what it measured. Writes the picture as PNG for a person to look at.
Usage: surface_check.py SHOT.tga OUT.png"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402
from xwd_check import write_png  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, rows = read_tga(sys.argv[1])
    write_png(sys.argv[2], width, height, rows)
    if (width, height) != (640, 480):
        sys.exit("surface_check: the shot is %d x %d, not 640 x 480" % (width, height))
    sky = [p for row in rows[:40] for p in row]
    dark = sum(1 for p in sky if max(p) < 40)
    strips = [(0, 180, 180, 330), (450, 150, 640, 260)]
    ground = [rows[y][x] for (x0, y0, x1, y1) in strips for y in range(y0, y1) for x in range(x0, x1)]
    lit = sum(1 for p in ground if max(p) > 20 and p[1] >= p[0] and p[1] >= p[2])
    levels = len(set(p[1] for p in ground))
    print("surface_check: sky dark %d/%d, ground lit %d/%d, green levels %d" % (dark, len(sky), lit, len(ground), levels))
    if dark * 10 < len(sky) * 8:
        sys.exit("surface_check: the sky is not dark")
    if lit * 10 < len(ground) * 8:
        sys.exit("surface_check: no ground below the horizon")
    if levels < 12:
        sys.exit("surface_check: the ground is one flat colour")


if __name__ == "__main__":
    main()
