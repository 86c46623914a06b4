#!/usr/bin/env python3
"""Judges a flight screen shot taken standing on a planet surface (a TGA written by the game's
screen-shot key at 640 x 480) by rules. The sample start is the plain round the corner of Ashby's
maps at 13:00 on a 1440-minute day, so the light ramp is at its brightest: the sky is
(180, 180, 240); the craft faces two surface objects about 5 km ahead.
- the sky has the daylight colour: in rows 20-59 at least 80% of the pixels have blue as their
  strongest channel, above 200, and red and green between 150 and 210;
- the near ground (rows 336-419 beside the HUD: columns 0-179 and 460-639) is lit and textured: at least 80% of its pixels have green as the strongest
  channel, and it holds at least 8 different green levels;
- surface objects stand on the horizon ahead: in columns 260-379, rows 222-239, at least 20
  pixels are neither near the sky colour nor the HUD's green, and fewer than half of them have the
  fog colour (252, 240, 240): at 5 km they lie before the fog, which starts at 8 km.
With --fogged (the view range lowered to 2 km, the fog from 1.6 to 1.8 km) the sky rule holds and
the objects ahead show in the fog colour: at least 20 such pixels, at least 80% of them near it
(every channel above 200).
Prints what it measured. Writes the picture as PNG for a person to look at.
Usage: surface_check.py [--fogged] SHOT.tga OUT.png"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402
from xwd_check import write_png  # noqa: E402

SKY = (180, 180, 240)


def beside_hud(rows, y0, y1):
    # Left of the pitch ladder, and right of it short of the status box at the right edge.
    return [rows[y][x] for y in range(y0, y1) for x in list(range(0, 180)) + list(range(460, 590))]


def near_sky(p):
    return max(abs(a - b) for a, b in zip(p, SKY)) <= 12


def hud_like(p):  # the HUD's green lines and their edges blended into the sky
    return p[1] > 200 and p[1] - p[0] > 40


def require(ok, what):
    if not ok:
        sys.exit("surface_check: " + what)


def main():
    args = sys.argv[1:]
    fog_mode = bool(args) and args[0] == "--fogged"
    if fog_mode:
        args = args[1:]
    if len(args) != 2:
        sys.exit(__doc__)
    width, height, rows = read_tga(args[0])
    write_png(args[1], width, height, rows)
    require((width, height) == (640, 480), "the shot is %d x %d, not 640 x 480" % (width, height))
    sky = [p for row in rows[20:60] for p in row]
    day = sum(1 for (r, g, b) in sky if b > 200 and b >= r and b >= g and 150 <= r <= 210 and 150 <= g <= 210)
    print("surface_check: daylight sky %d/%d" % (day, len(sky)))
    require(day * 10 >= len(sky) * 8, "the sky does not have the daylight colour")
    ahead = [rows[y][x] for y in range(222, 240) for x in range(260, 380)]
    solid = [p for p in ahead if not near_sky(p) and not hud_like(p)]
    in_fog = sum(1 for p in solid if min(p) > 200)
    print("surface_check: object pixels ahead %d, in the fog colour %d" % (len(solid), in_fog))
    require(len(solid) >= 20, "no surface object ahead")
    if fog_mode:
        require(in_fog * 10 >= len(solid) * 8, "the objects ahead are not in the fog")
        return
    require(in_fog * 2 < len(solid), "the objects ahead are in the fog at the full view range")
    # The band between the horizon and the cockpit panels (the NID's radar map covers the ground
    # further down on the left).
    near = beside_hud(rows, 250, 290)
    lit = sum(1 for p in near if max(p) > 20 and p[1] >= p[0] and p[1] >= p[2])
    levels = len(set(p[1] for p in near))
    print("surface_check: near ground lit %d/%d, green levels %d" % (lit, len(near), levels))
    require(lit * 10 >= len(near) * 8, "no ground below the horizon")
    require(levels >= 8, "the ground is one flat colour")


if __name__ == "__main__":
    main()
