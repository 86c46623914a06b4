#!/usr/bin/env python3
"""Judges screen dumps of the game window showing the logistics computer, by rules (positions in
the 640 x 480 page, scaled to the window).
  tabs SHOT X Y W H [PNG]: the three tabs along the bottom left (rows 427-459, columns 52-219) are
    drawn (their blue fill), none blacked out.
  power SHOT X Y W H CONSUMERS [PNG]: the consumers' names are grey (170, 170, 170) from column 320,
    the first row at row 74 and none above it, nothing grey between the summary and the names
    (columns 290-318); each of the CONSUMERS rows has its gauge frame at column 505 (the frame's
    top edge from column 517), and no gauge follows the last row.
  strip SHOT X Y W H [PNG]: the decks page's category strip (fill (28, 48, 72)) stands at row 205
    from column 72, across its four parts (58 columns apart).
  next SHOT X Y W H [PNG]: the item strip's next arrow (its triangle, plain (160, 168, 176) or lit
    (240, 240, 255)) shows at row 205 right of the strip and left of the system list (column 330),
    whose rows would otherwise take its clicks.
  parts SHOT X Y W H [PNG]: the selected first system row's highlight bar (yellow, a damaged
    system) from column 330 at rows 73-86 with black text on it, and the repair panel's header
    image (its frame (72, 76, 80) or lit (192, 224, 255)) along row 250 from column 45.
  notes SHOT X Y W H [PNG]: deck 1's second row (the bridge, a sound system) chosen: its bar is green
    (85, 255, 85) from column 330 at rows 91-102 with black text on it; the repair panel says
    "<SYSTEM CANNOT BE REPLACED>" (grey under the replace button, rows 272-285) and nothing grey
    where "<SYSTEM CAN ONLY BE REPLACED>" would stand (rows 306-321); the viewer above the
    category strip (rows 24-200, columns 42-314) shows none of the title band's blue (28, 44, 64)
    or its edge (112, 160, 208): the item's picture and title stand on a panel of their own.
  vehicle SHOT X Y W H [PNG]: the decks page of a craft the player is aboard: the power charge's
    figure (green, right-aligned at column 265, rows 270-283) stands clear of its gauge, which ends
    before column 241.
  changed A B X Y W H ROW0 ROW1 COL0 COL1 WHAT: the region differs between the two dumps.
Usage: logistix_shot_check.py MODE ..."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import read_xwd, write_png  # noqa: E402

GREY = (170, 170, 170)
TAB = (28, 48, 72)
GAUGE_EDGE = (96, 144, 192)


def near(p, rgb, tol=10):
    return all(abs(a - b) <= tol for a, b in zip(p, rgb))


class Shot:
    def __init__(self, path, x, y, w, h):
        _, _, self.rows = read_xwd(path)
        self.x, self.y, self.w, self.h = x, y, w, h
        self.sx, self.sy = w / 640.0, h / 480.0

    def at(self, r, c):
        return self.rows[self.y + int(r * self.sy)][self.x + int(c * self.sx)]

    def band(self, r0, r1, c0, c1):
        return [self.at(r, c) for r in range(r0, r1) for c in range(c0, c1)]

    def save(self, png):
        if png and png != "-":
            write_png(png, self.w, self.h, [r[self.x:self.x + self.w] for r in self.rows[self.y:self.y + self.h]])


def tabs(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    shot.save(args[5] if len(args) > 5 else None)
    for left, right, name in ((52, 107, "decks"), (108, 163, "cargo"), (164, 219, "power")):
        fill = sum(1 for p in shot.band(432, 455, left + 3, right - 3) if near(p, TAB))
        if fill < 100:
            sys.exit("logistix_shot_check: the %s tab is not drawn (%d pixels of its fill)" % (name, fill))
    print("logistix_shot_check: three tabs shown")


def power(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    consumers = int(args[5])
    shot.save(args[6] if len(args) > 6 else None)
    first_row = sum(1 for p in shot.band(74, 88, 320, 420) if near(p, GREY))
    if first_row < 30:
        sys.exit("logistix_shot_check: no grey name at row 74 from column 320 (%d pixels)" % first_row)
    if any(near(p, GREY) for p in shot.band(60, 72, 320, 480)):
        sys.exit("logistix_shot_check: grey above row 74 over the names")
    if any(near(p, GREY) for p in shot.band(74, 74 + 17 * consumers, 290, 318)):
        sys.exit("logistix_shot_check: grey left of column 320 beside the names")
    for n in range(consumers):
        row = 73 + 17 * n
        edge = sum(1 for c in range(517, 565) if near(shot.at(row, c), GAUGE_EDGE, 24))
        if edge < 30:
            sys.exit("logistix_shot_check: consumer %d has no gauge at column 505 (%d edge pixels)" % (n, edge))
        names = sum(1 for p in shot.band(row + 1, row + 14, 320, 420) if near(p, GREY))
        if names < 10:
            sys.exit("logistix_shot_check: consumer %d has no grey name" % n)
    after = 73 + 17 * consumers
    if sum(1 for c in range(517, 565) if near(shot.at(after, c), GAUGE_EDGE, 24)) >= 30:
        sys.exit("logistix_shot_check: a gauge below the last consumer")
    print("logistix_shot_check: %d consumers with grey names and gauges" % consumers)


def strip(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    shot.save(args[5] if len(args) > 5 else None)
    for part in range(4):
        left = 72 + part * 58
        fill = sum(1 for p in shot.band(208, 234, left + 2, left + 54) if near(p, TAB))
        if fill < 300:
            sys.exit("logistix_shot_check: part %d of the category strip is missing (%d fill pixels)" % (part, fill))
    print("logistix_shot_check: the category strip stands at row 205")


def next_arrow(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    shot.save(args[5] if len(args) > 5 else None)
    band = shot.band(205, 218, 250, 330)
    triangle = sum(1 for p in band if near(p, (160, 168, 176)) or near(p, (240, 240, 255)))
    if triangle < 8:
        sys.exit("logistix_shot_check: no next arrow right of the item strip before column 330 (%d pixels)" % triangle)
    print("logistix_shot_check: the item strip's next arrow stands left of the system list")


def parts(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    shot.save(args[5] if len(args) > 5 else None)
    bar = shot.band(74, 86, 330, 600)
    yellow = sum(1 for p in bar if near(p, (255, 255, 0), 12))
    black = sum(1 for p in bar if near(p, (0, 0, 0), 12))
    if yellow < len(bar) // 2 or black < 20:
        sys.exit("logistix_shot_check: no highlight bar at column 330 (%d yellow, %d black of %d)" % (yellow, black, len(bar)))
    if not near(shot.at(80, 330), (255, 255, 0), 12):
        sys.exit("logistix_shot_check: the highlight bar does not start at column 330")
    edge = sum(1 for c in range(45, 299) if near(shot.at(250, c), (72, 76, 80), 12) or near(shot.at(250, c), (192, 224, 255), 12))
    if edge < 200:
        sys.exit("logistix_shot_check: no panel header along row 250 from column 45 (%d pixels)" % edge)
    print("logistix_shot_check: highlight bar and parts panel shown")


def notes(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    shot.save(args[5] if len(args) > 5 else None)
    bar = shot.band(91, 103, 330, 600)
    green = sum(1 for p in bar if near(p, (85, 255, 85), 12))
    black = sum(1 for p in bar if near(p, (0, 0, 0), 12))
    if green < len(bar) // 2 or black < 20:
        sys.exit("logistix_shot_check: the bridge's bar is not green with black text (%d green, %d black of %d)"
                 % (green, black, len(bar)))
    cannot = sum(1 for p in shot.band(272, 286, 45, 300) if near(p, GREY))
    if cannot < 30:
        sys.exit("logistix_shot_check: no '<SYSTEM CANNOT BE REPLACED>' under the replace button (%d grey)" % cannot)
    only = sum(1 for p in shot.band(306, 322, 45, 300) if near(p, GREY))
    if only:
        sys.exit("logistix_shot_check: a second note below the repair button (%d grey pixels)" % only)
    band = sum(1 for p in shot.band(24, 201, 42, 315) if near(p, (28, 44, 64), 6) or near(p, (112, 160, 208), 6))
    if band:
        sys.exit("logistix_shot_check: the title band shows in the viewer (%d pixels)" % band)
    print("logistix_shot_check: one note, the bar and the viewer as drawn")


def vehicle(args):
    shot = Shot(args[0], *(int(v) for v in args[1:5]))
    shot.save(args[5] if len(args) > 5 else None)
    figure = sum(1 for p in shot.band(270, 284, 241, 266) if near(p, (0, 170, 0), 12))
    if figure < 25:
        sys.exit("logistix_shot_check: the power charge's figure is hidden (%d green pixels)" % figure)
    gauge = sum(1 for r in range(270, 284) if near(shot.at(r, 245), GAUGE_EDGE, 24))
    if gauge:
        sys.exit("logistix_shot_check: the gauge reaches column 245")
    print("logistix_shot_check: the power charge's figure beside its gauge")


def changed(args):
    x, y, w, h = (int(v) for v in args[2:6])
    a, b = Shot(args[0], x, y, w, h), Shot(args[1], x, y, w, h)
    r0, r1, c0, c1 = (int(v) for v in args[6:10])
    if a.band(r0, r1, c0, c1) == b.band(r0, r1, c0, c1):
        sys.exit("logistix_shot_check: %s did not change" % args[10])
    print("logistix_shot_check: %s changed" % args[10])


def main():
    modes = {"tabs": tabs, "power": power, "strip": strip, "next": next_arrow, "parts": parts, "notes": notes, "vehicle": vehicle,
             "changed": changed}
    if len(sys.argv) < 2 or sys.argv[1] not in modes:
        sys.exit(__doc__)
    modes[sys.argv[1]](sys.argv[2:])


if __name__ == "__main__":
    main()
