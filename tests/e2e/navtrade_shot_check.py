#!/usr/bin/env python3
"""Judges screen dumps of the game window showing the navigation computer, by rules (positions in
the 640 x 480 page, scaled to the window).
  navitron SHOT X Y W H [PNG]: the galaxy map fills the view (rows 60-409, columns 20-609: most of
    it is not black and it holds a planet mark, the yellow (255, 208, 64) square), and the status
    captions are green (85, 255, 85) from column 285 at row 420, with nothing green left of them.
Usage: navtrade_shot_check.py MODE ..."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from logistix_shot_check import Shot, near  # noqa: E402

GREEN = (85, 255, 85)
MARK = (255, 208, 64)


def navitron(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    shot.save(args[5] if len(args) > 5 else None)
    view = [shot.at(r, c) for r in range(62, 408, 4) for c in range(22, 608, 4)]
    lit = sum(1 for p in view if max(p) > 0)
    if lit * 2 < len(view):
        sys.exit("navtrade_shot_check: the map view is mostly black (%d of %d points lit)" % (lit, len(view)))
    marks = sum(1 for p in shot.band(60, 410, 20, 610) if near(p, MARK, 24))
    if marks < 9:
        sys.exit("navtrade_shot_check: no planet mark in the map view (%d mark pixels)" % marks)
    captions = sum(1 for p in shot.band(420, 470, 285, 430) if near(p, GREEN, 30))
    if captions < 40:
        sys.exit("navtrade_shot_check: no green captions from column 285 at row 420 (%d pixels)" % captions)
    left = sum(1 for p in shot.band(420, 470, 240, 283) if near(p, GREEN, 30))
    if left:
        sys.exit("navtrade_shot_check: green left of column 285 (%d pixels)" % left)
    print("navtrade_shot_check: map with %d mark pixels, %d green caption pixels" % (marks, captions))


if __name__ == "__main__":
    modes = {"navitron": navitron}
    if len(sys.argv) < 2 or sys.argv[1] not in modes:
        sys.exit(__doc__)
    modes[sys.argv[1]](sys.argv[2:])
