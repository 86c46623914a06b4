#!/usr/bin/env python3
"""Judges a 640 x 480 flight screen shot of the forward cockpit view (a TGA written by the game's
screen-shot key) by rules:
- the three display outlines lie along their rectangles: TACSCAN (220..419 x 344..477, the focused
  display) in (255, 169, 42), NID (2..197) and CVD (442..637) in (160, 106, 26); each top edge
  (one unit inside the rectangle) and the tab's outer edge mostly in that colour;
- the heading tape box (303..337 x 121..134) and the speed tape box (195..245 x 211..225) have
  their top and bottom edges in the HUD colour, light green (84, 252, 84).
Each edge may lie one pixel off (line rasterisers differ). Writes the picture as PNG for a person to
look at. Usage: cockpit_check.py SHOT.tga OUT.png"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402
from xwd_check import write_png  # noqa: E402

FOCUS = (255, 169, 42)
DIM = (160, 106, 26)
HUD = (84, 252, 84)


def close(p, colour, tol=24):
    return all(abs(a - b) <= tol for a, b in zip(p, colour))


def share_on_row(rows, y, x0, x1, colour):
    """The best share of pixels x0..x1 in the colour on rows y-1..y+1."""
    best = 0.0
    for yy in (y - 1, y, y + 1):
        hits = sum(1 for x in range(x0, x1 + 1) if close(rows[yy][x], colour))
        best = max(best, hits / (x1 - x0 + 1))
    return best


def share_on_column(rows, x, y0, y1, colour):
    best = 0.0
    for xx in (x - 1, x, x + 1):
        hits = sum(1 for y in range(y0, y1 + 1) if close(rows[y][xx], colour))
        best = max(best, hits / (y1 - y0 + 1))
    return best


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, rows = read_tga(sys.argv[1])
    write_png(sys.argv[2], width, height, rows)
    if (width, height) != (640, 480):
        sys.exit("cockpit_check: %dx%d, not 640x480" % (width, height))
    failures = []

    def need(what, share, minimum=0.7):
        print("%s: %.0f%%" % (what, share * 100))
        if share < minimum:
            failures.append("%s: only %.0f%% of its pixels in colour" % (what, share * 100))

    # Outlines: top edges (y 345), bottom edges (y 476) and the tabs' outer edges.
    need("TACSCAN top", share_on_row(rows, 345, 225, 414, FOCUS))
    need("TACSCAN bottom", share_on_row(rows, 476, 225, 414, FOCUS))
    need("TACSCAN tab", share_on_column(rows, 201, 354, 398, FOCUS))
    need("NID top", share_on_row(rows, 345, 7, 192, DIM))
    need("NID tab", share_on_column(rows, 215, 420, 469, DIM))
    need("CVD top", share_on_row(rows, 345, 447, 632, DIM))
    need("CVD tab", share_on_column(rows, 423, 355, 460, DIM))
    # The focused colour is not the dim one: NID's top edge holds none of it.
    if share_on_row(rows, 345, 7, 192, FOCUS) > 0.1:
        failures.append("NID drawn in the focus colour")
    # Tape boxes in the HUD colour.
    need("heading box top", share_on_row(rows, 121, 305, 335, HUD))
    need("heading box bottom", share_on_row(rows, 134, 305, 335, HUD))
    need("speed box top", share_on_row(rows, 211, 197, 243, HUD))
    need("speed box bottom", share_on_row(rows, 225, 197, 243, HUD))
    if failures:
        sys.exit("; ".join(failures))


if __name__ == "__main__":
    main()
