#!/usr/bin/env python3
"""Judges the main menu's notice by rules: two screen dumps of the game window, the main menu
without a notice (BEFORE) and with one (AFTER). The notice is text on an opaque dark box at the
window's top left, clear of the menu's buttons: in the band of its first line (rows 8 to 24,
columns 8 to 320 of the window), AFTER must hold a dark box (at least a third of the band's pixels
with every channel below 24, and more than BEFORE held) with lit text in it (at least 40 pixels
with a channel above 120), and differ from BEFORE in at least a tenth of the band. Writes AFTER as
a PNG.
Usage: notice_shot_check.py BEFORE.xwd AFTER.xwd X Y WIDTH HEIGHT OUT.png"""
import sys

from xwd_check import read_xwd, write_png


def band(rows, x, y, x0, x1, y0, y1):
    return [rows[y + yy][x + xx] for yy in range(y0, y1) for xx in range(x0, x1)]


def main():
    before_path, after_path = sys.argv[1], sys.argv[2]
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    out = sys.argv[7]
    _, _, before = read_xwd(before_path)
    width, height, after = read_xwd(after_path)
    write_png(out, width, height, after)
    if w < 640 or h < 480:
        sys.exit("notice_shot_check: the window is %dx%d, smaller than the menu's 640x480" % (w, h))
    a = band(after, x, y, 8, 320, 8, 24)
    b = band(before, x, y, 8, 320, 8, 24)
    dark_after = sum(1 for p in a if max(p) < 24)
    dark_before = sum(1 for p in b if max(p) < 24)
    lit = sum(1 for p in a if max(p) > 120)
    changed = sum(1 for p, q in zip(a, b) if max(abs(p[i] - q[i]) for i in range(3)) > 40)
    print("notice band: %d dark (%d before), %d lit, %d changed of %d" % (dark_after, dark_before, lit, changed, len(a)))
    if dark_after * 3 < len(a) or dark_after <= dark_before:
        sys.exit("notice_shot_check: no dark box behind the notice (%d dark pixels, %d before)" % (dark_after, dark_before))
    if lit < 40:
        sys.exit("notice_shot_check: only %d lit pixels: no text in the box" % lit)
    if changed * 10 < len(a):
        sys.exit("notice_shot_check: the band changed in only %d of %d pixels" % (changed, len(a)))


if __name__ == "__main__":
    main()
