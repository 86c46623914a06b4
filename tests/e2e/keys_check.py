#!/usr/bin/env python3
"""Judges screens of the key commands by rules.
- strip SCREEN.xwd X Y WIDTH HEIGHT: the message strip (the window's top 12 rows of 480) holds a
  line of text: at least 15 light pixels (every channel above 150).
- off FIRST.tga LATER.tga: the view has turned from the forward cockpit: the middle third of the
  first shot holds the HUD's green symbology (at least 50 pixels: green above 200, red and blue
  below 150), the later one none of it (at most 5), whatever lies ahead or behind.
- back FIRST.tga LATER.tga: the view is as it was: at most 15 % of the middle third's pixels
  changed colour (by more than 60 in a channel).
Usage: keys_check.py strip SCREEN.xwd X Y WIDTH HEIGHT | keys_check.py off|back FIRST.tga LATER.tga"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402
from xwd_check import read_xwd  # noqa: E402


def strip(path, x0, y0, w, h):
    width, height, rows = read_xwd(path)
    rows_in_strip = max(1, 12 * h // 480)
    light = 0
    for y in range(y0, min(y0 + rows_in_strip, height)):
        for x in range(x0, min(x0 + w, width)):
            if min(rows[y][x]) > 150:
                light += 1
    print("strip: %d light pixels in the top %d rows" % (light, rows_in_strip))
    return light >= 15


def centre_changed(first, later):
    """Share of the pixels in the middle third of two TGA shots whose colour differs by more than
    60 in some channel."""
    width, height, a = read_tga(first)
    w2, h2, b = read_tga(later)
    if (w2, h2) != (width, height):
        sys.exit("keys_check: the shots differ in size")
    xs, ys = range(width // 3, 2 * width // 3), range(height // 3, 2 * height // 3)
    changed = sum(1 for y in ys for x in xs if max(abs(p - q) for p, q in zip(a[y][x], b[y][x])) > 60)
    return changed / float(len(xs) * len(ys))


def centre_hud(path):
    """HUD-green pixels in the middle third of a TGA shot."""
    width, height, rows = read_tga(path)
    xs, ys = range(width // 3, 2 * width // 3), range(height // 3, 2 * height // 3)
    return sum(1 for y in ys for x in xs if rows[y][x][1] > 200 and rows[y][x][0] < 150 and rows[y][x][2] < 150)


def compare(mode, first, later):
    if mode == "off":
        before, after = centre_hud(first), centre_hud(later)
        print("off: %d HUD pixels in the middle third before, %d after" % (before, after))
        return before >= 50 and after <= 5
    share = centre_changed(first, later)
    print("%s: %.1f %% of the middle third changed" % (mode, share * 100))
    return share <= 0.15


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "strip":
        ok = strip(sys.argv[2], *(int(v) for v in sys.argv[3:7]))
    elif len(sys.argv) == 4 and sys.argv[1] in ("off", "back"):
        ok = compare(sys.argv[1], sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
