#!/usr/bin/env python3
"""Judges the three screen shots of hotspots_e2e.sh (uncompressed TGA files PHOTO000..002 in the
folder PICTURES) by rules:
- PHOTO000, the pointer resting on a gauge row at (PX, PY): the hover help lies right of the
  pointer with its bottom at PY: in the strip x PX+10..PX+60, y PY-12..PY-2 most pixels are white
  (every channel above 200) and some are dark (every channel below 90: the text);
- PHOTO001, after a click in the NID's area: no pixel of either display outline colour (focused
  (255, 169, 42), dim (160, 106, 26)) in the NID's rectangle x 0..199, y 340..479, while the
  TACSCAN's outline (x 218..421) is there;
- PHOTO002, after a click on the NID's select button: the NID's rectangle holds the focused outline
  colour and the TACSCAN's only the dim one.
Writes each picture as PNG into OUT for a person to look at.
Usage: hotspots_check.py PICTURES PX PY OUT"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402
from xwd_check import write_png  # noqa: E402

FOCUSED = (255, 169, 42)
DIM = (160, 106, 26)


def near(p, c, tol=10):
    return all(abs(a - b) <= tol for a, b in zip(p, c))


def count(rows, x0, x1, y0, y1, test):
    n = 0
    for y in range(max(0, y0), min(len(rows), y1 + 1)):
        row = rows[y]
        for x in range(max(0, x0), min(len(row), x1 + 1)):
            n += 1 if test(row[x]) else 0
    return n


def main():
    shots, px, py, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    pictures = []
    for i in range(3):
        w, h, rows = read_tga(os.path.join(shots, "PHOTO%03d.TGA" % i))
        write_png(os.path.join(out, "kvl_hotspots_%d.png" % i), w, h, rows)
        pictures.append(rows)
    errors = []

    help_rows = pictures[0]
    area = 51 * 11
    white = count(help_rows, px + 10, px + 60, py - 12, py - 2, lambda p: min(p) > 200)
    dark = count(help_rows, px + 10, px + 60, py - 12, py - 2, lambda p: max(p) < 90)
    if white < area // 2 or dark < 10:
        errors.append("no help box beside the pointer: %d white and %d dark of %d pixels" % (white, dark, area))

    def outline(rows, x0, x1, colour):
        return count(rows, x0, x1, 340, 479, lambda p: near(p, colour))

    off = pictures[1]
    if outline(off, 0, 199, FOCUSED) + outline(off, 0, 199, DIM) > 0:
        errors.append("the NID's outline is still drawn after the click on its area")
    if outline(off, 218, 421, FOCUSED) + outline(off, 218, 421, DIM) < 20:
        errors.append("the TACSCAN's outline is missing")

    on = pictures[2]
    if outline(on, 0, 199, FOCUSED) < 20:
        errors.append("the NID's outline is not drawn focused after the click on its select button")
    if outline(on, 218, 421, FOCUSED) > 0 or outline(on, 218, 421, DIM) < 20:
        errors.append("the TACSCAN's outline is not dim once the NID has the focus")

    for e in errors:
        print("FAIL: " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
