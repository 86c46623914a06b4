#!/usr/bin/env python3
"""Judges a screen dump of the game window showing the save screen or the profiles screen, by
rules: row buttons (the sample "blnkbut.bmp": a blue-grey frame around a dark blue face) stand in
the slot column at column 330 from row 80, one every 30 rows; the profile column at column 25
holds the marked (white) row of profile P (save screen) or a button row for each profile
(profiles screen). Writes the dump as PNG when OUT is given.
Usage: saves_shot_check.py SCREEN.xwd X Y WIDTH HEIGHT save|profiles P [OUT.png]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import read_xwd, write_png  # noqa: E402

FACE = (0x1C, 0x30, 0x48)
WHITE = (0xFF, 0xFF, 0xFF)


def main():
    src = sys.argv[1]
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    kind, profile = sys.argv[6], int(sys.argv[7])
    width, height, rows = read_xwd(src)
    if len(sys.argv) > 8:
        write_png(sys.argv[8], width, height, rows)
    sx, sy = w / 640.0, h / 480.0

    def at(row, col):
        return rows[y + int(row * sy)][x + int(col * sx)]

    def near(p, rgb, tol=10):
        return all(abs(a - b) <= tol for a, b in zip(p, rgb))

    problems = []
    # The face of a row button: a few pixels inside its left end (titles are drawn in the middle).
    for n in range(10):
        top = 80 + 30 * n
        if kind == "save" and not near(at(top + 12, 330 + 6), FACE):
            problems.append("no slot button at row %d (pixel %s)" % (top, at(top + 12, 330 + 6)))
        if kind == "profiles":
            want = FACE
            if not near(at(top + 12, 25 + 6), want):
                problems.append("no profile row at row %d (pixel %s)" % (top, at(top + 12, 25 + 6)))
    if kind == "save" and not near(at(80 + 30 * profile + 12, 25 + 6), WHITE):
        problems.append("profile %d is not marked at column 25 (pixel %s)" % (profile, at(80 + 30 * profile + 12, 31)))
    if problems:
        print("\n".join(problems))
        sys.exit(1)


if __name__ == "__main__":
    main()
