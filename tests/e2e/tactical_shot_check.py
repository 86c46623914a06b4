#!/usr/bin/env python3
"""Judges screen dumps of the game window showing the tactical computer, by rules (positions in
the 640 x 480 page, scaled to the window).
  header SHOT X Y W H TOP LEFT RIGHT [PNG]: the crew page's header: grey (170, 170, 170) text on
    both header lines (rows TOP to TOP + 27) between columns LEFT and RIGHT, nothing grey in the
    ten rows above it, and two grey rules across the table at rows TOP + 28 and TOP + 30 with a
    gap between them.
  text SHOT X Y W H ROW COL0 COL1 [PNG]: grey text in the 14 rows from ROW between the columns.
  launch SHOT X Y W H [PNG]: the launch page: the kind caption (fill (28, 48, 72)) at row 15 from
    column 25, the craft's lit picture (fill (40, 72, 104)) beside it to its right on the same
    rows, and system lines in the system colours from row 145 with none in the rows just above; the
    flight status line (rows 50-63, columns 25-240) holds grey text and nothing of a frame (the
    title band's rule (112, 160, 208), the picture's lit edge (192, 224, 255)) runs through it.
Usage: tactical_shot_check.py MODE ..."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from logistix_shot_check import GREY, Shot, near  # noqa: E402


def header(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    top, left, right = (int(v) for v in args[5:8])
    shot.save(args[8] if len(args) > 8 else None)
    for line in (0, 1):
        grey = sum(1 for p in shot.band(top + 14 * line, top + 14 * line + 13, left, right) if near(p, GREY))
        if grey < 60:
            sys.exit("tactical_shot_check: header line %d has no grey text (%d pixels)" % (line + 1, grey))
    if any(near(p, GREY) for p in shot.band(top - 10, top - 1, left, right)):
        sys.exit("tactical_shot_check: grey above the header at row %d" % top)
    span = right - left
    for rule in (top + 28, top + 30):
        grey = sum(1 for c in range(left, right) if near(shot.at(rule, c), GREY))
        if grey < span * 0.9:
            sys.exit("tactical_shot_check: no rule across the table at row %d (%d of %d)" % (rule, grey, span))
    gap = sum(1 for c in range(left, right) if near(shot.at(top + 29, c), GREY))
    if gap > span * 0.5:
        sys.exit("tactical_shot_check: the two rules run together at row %d" % (top + 29))
    print("tactical_shot_check: two-line header from row %d over two rules" % top)


def text(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    row, c0, c1 = (int(v) for v in args[5:8])
    shot.save(args[8] if len(args) > 8 else None)
    grey = sum(1 for p in shot.band(row, row + 14, c0, c1) if near(p, GREY))
    if grey < 30:
        sys.exit("tactical_shot_check: no grey text at row %d, columns %d-%d (%d pixels)" % (row, c0, c1, grey))
    print("tactical_shot_check: grey text at row %d" % row)


SYSTEM_COLOURS = ((85, 255, 85), (255, 255, 0), (255, 210, 185), (85, 255, 255), (255, 0, 0))


def launch(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    shot.save(args[5] if len(args) > 5 else None)
    caption = sum(1 for p in shot.band(17, 35, 27, 140) if near(p, (28, 48, 72)))
    if caption < 300:
        sys.exit("tactical_shot_check: no kind caption at row 15 (%d pixels)" % caption)
    columns = [c for c in range(25, 320) if any(near(shot.at(r, c), (40, 72, 104)) for r in range(18, 50, 4))]
    if len(columns) < 30 or columns[0] <= 140:
        sys.exit("tactical_shot_check: no craft picture right of the caption (columns %s)" % columns[:3])
    def system_ink(r0, r1):
        return sum(1 for p in shot.band(r0, r1, 25, 240) if any(near(p, c) for c in SYSTEM_COLOURS))
    first = system_ink(145, 158)
    if first < 20:
        sys.exit("tactical_shot_check: no system line at row 145 (%d pixels)" % first)
    if system_ink(140, 144) > 0:
        sys.exit("tactical_shot_check: system colours above row 145")
    status = shot.band(50, 64, 25, 241)
    if sum(1 for p in status if near(p, GREY)) < 30:
        sys.exit("tactical_shot_check: no grey flight status line at row 50")
    border = sum(1 for p in status if near(p, (112, 160, 208)) or near(p, (192, 224, 255)))
    if border > 0:
        sys.exit("tactical_shot_check: a frame runs through the flight status line (%d pixels)" % border)
    print("tactical_shot_check: caption, craft picture from column %d, systems from row 145" % columns[0])


def main():
    modes = {"header": header, "text": text, "launch": launch}
    if len(sys.argv) < 2 or sys.argv[1] not in modes:
        sys.exit(__doc__)
    modes[sys.argv[1]](sys.argv[2:])


if __name__ == "__main__":
    main()
