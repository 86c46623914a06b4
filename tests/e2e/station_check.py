#!/usr/bin/env python3
"""Judges three 640 x 480 shots of the command craft: its forward view, the view of weapon
station 1 and the forward view again. The cockpit shots (first and third) must show the three
displays' frames (orange outlines along the bottom, y 340..479) and, in the gauge column, the PTA
row's icon (white pixels in x 0..40 of its 20-high row, the row's place taken from the game log's
"gauge column:" line, rows from y 112). The station shot must show the station panel instead:
no display frame and no gauge icon, the sight (a square 18 pixels either way of the screen's
centre: 2.5 degrees in the 60-degree-high view at 640 x 480; its top and left edges in one
colour) and the three station lamps (x 283..297, 313..326, 344..357 at y 376..382), each of one colour, the three alike, unlike what lies above them, and the
heading tape where the cockpit has it, below the eight lines of the crew messages: its box's top
edge (y 121, x 305..335) in the HUD colour (84, 252, 84).
Usage: station_check.py FORWARD.tga STATION.tga BACK.tga "GAUGE COLUMN LINE"."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402

FRAMES = ((255, 169, 42), (160, 106, 26))  # the displays' outlines, focused and not
LAMPS = ((283, 297), (313, 326), (344, 357))
SIGHT_HALF = 18  # pixels either way of the centre at 640 x 480


def near(p, q, tol=12):
    return all(abs(a - b) <= tol for a, b in zip(p, q))


def frame_pixels(rows):
    return sum(1 for y in range(340, 480) for x in range(640) if any(near(rows[y][x], c) for c in FRAMES))


def white_pixels(rows, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(0, 41) if min(rows[y][x]) > 180)


def pta_row(line):
    rows = [part.rsplit(" ", 1)[0] for part in line.split(": ", 1)[1].split(", ")]
    if "pta" not in rows:
        sys.exit("station_check: the gauge column has no PTA row: " + line)
    return rows.index("pta")


def cockpit_errors(name, rows, row):
    errors = []
    n = frame_pixels(rows)
    if n < 1000:
        errors.append(f"{name}: only {n} pixels of the displays' frames")
    y0 = 112 + 20 * row
    n = white_pixels(rows, y0, y0 + 20)
    if n < 10:
        errors.append(f"{name}: the PTA row (y {y0}) shows no icon ({n} white pixels)")
    return errors


def station_errors(rows):
    errors = []
    n = frame_pixels(rows)
    if n > 50:
        errors.append(f"station: {n} pixels of the displays' frames")
    n = white_pixels(rows, 112, 292)
    if n > 20:
        errors.append(f"station: the gauge column's icons ({n} white pixels)")
    lo, hi = 320 - SIGHT_HALF, 320 + SIGHT_HALF
    top = {rows[240 - SIGHT_HALF][x] for x in range(lo, hi + 1)}
    left = {rows[y][lo] for y in range(240 - SIGHT_HALF, 240 + SIGHT_HALF + 1)}
    if len(top) != 1 or top != left:
        errors.append(f"station: no sight around the centre (top edge {sorted(top)[:3]}, left {sorted(left)[:3]})")
    colours = []
    for x0, x1 in LAMPS:
        seen = {rows[y][x] for y in range(376, 383) for x in range(x0, x1 + 1)}
        if len(seen) != 1:
            errors.append(f"station: the lamp at x {x0} is not one colour ({len(seen)} colours)")
            continue
        colour = seen.pop()
        if rows[373][x0 + 3] == colour:
            errors.append(f"station: the lamp at x {x0} is not set off from what lies above it")
        colours.append(colour)
    if len(set(colours)) > 1:
        errors.append(f"station: the three lamps differ: {colours}")
    edge = max(sum(1 for x in range(305, 336) if near(rows[y][x], (84, 252, 84), 24)) for y in (120, 121, 122))
    if edge < 22:
        errors.append(f"station: no heading tape box under the crew messages (its top edge at y 121: {edge} of 31)")
    return errors


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    row = pta_row(sys.argv[4])
    errors = []
    for name, path in (("forward", sys.argv[1]), ("back", sys.argv[3])):
        width, height, rows = read_tga(path)
        if (width, height) != (640, 480):
            sys.exit(f"station_check: {path} is {width} x {height}, not 640 x 480")
        errors += cockpit_errors(name, rows, row)
    width, height, rows = read_tga(sys.argv[2])
    if (width, height) != (640, 480):
        sys.exit(f"station_check: {sys.argv[2]} is {width} x {height}, not 640 x 480")
    errors += station_errors(rows)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
