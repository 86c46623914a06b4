#!/usr/bin/env python3
"""Judges two cockpit screen shots of the quick-start fighter's forward view: BEFORE with no gun
fired, AFTER taken while its gun beams burn (Enter). The light pulse's beams are red-orange ribbons,
so their pixels are warm: red at least 120, at least the green and at least 40 above the blue (the
stars are grey, the sky box dark and the HUD green). Counted over the view above the HUD's lamp
row and between the side columns (the top 65% of the picture, its middle 60% across, clear of the
crew portrait, the gauges and the displays):
- before: at most 40 such pixels;
- after: at least 150 more than before.
Writes AFTER as PNG for a person to look at. Usage: beams_check.py BEFORE.tga AFTER.tga OUT.png"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_shot_pair  # noqa: E402
from xwd_check import write_png  # noqa: E402


def beam_pixels(width, height, rows):
    count = 0
    for y in range(height * 65 // 100):
        for r, g, b in rows[y][width // 5: width * 4 // 5]:
            if r >= 120 and r >= g and r - b >= 40:
                count += 1
    return count


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    width, height, before, after = read_shot_pair(sys.argv[1], sys.argv[2], "beams_check")
    write_png(sys.argv[3], width, height, after)
    quiet, firing = beam_pixels(width, height, before), beam_pixels(width, height, after)
    print("beam pixels: %d before, %d with the guns firing" % (quiet, firing))
    if quiet > 40:
        sys.exit("beams_check: %d beam-coloured pixels before the guns fired" % quiet)
    if firing < quiet + 150:
        sys.exit("beams_check: the gun beams do not show from the cockpit")


if __name__ == "__main__":
    main()
