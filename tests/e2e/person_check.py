#!/usr/bin/env python3
"""Judges a 640 x 480 shot of a person on foot against the game log: the "person item groups
drawn:" line names the four carried item groups with their counts; each group with a count above
0 must show its icon (white pixels) in the right column, one 40-high row each from y 300 upwards at
x 599..639, and the first three also in the gauge column's equipment row (its place from the
"gauge column:" line; person rows are 40 high from y 112), in 20 x 20 cells left of the bar: two
above, one below. The places after the last group stay empty. Each group's two icons show the same
item: the right column's icon, halved, matches its own equipment cell better than any other.
With the game log open the heading tape runs along the top of the view: its box (x 303..337,
y 18..31) holds the heading's degrees, at least 12 pixels of the HUD colour (84, 252, 84) inside it.
Usage: person_check.py SHOT.tga "GAUGE COLUMN LINE" "ITEM GROUPS LINE"."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402


def white(p):
    return min(p) > 180


def groups_shown(line):
    counts = re.findall(r"(1hw|2hw|grenades|equipment) (\d+)", line)
    if len(counts) != 4:
        sys.exit("person_check: unreadable item groups line: " + line)
    return [name for name, n in counts if int(n) > 0]


def equipment_row(line):
    rows = [part.rsplit(" ", 1)[0] for part in line.split(": ", 1)[1].split(", ")]
    if "equipment" not in rows:
        sys.exit("person_check: the gauge column has no equipment row: " + line)
    return rows.index("equipment")


def mask(rows, x0, y0, size, step):
    """A 20 x 20 mask of white pixels over a size x size square (step 2: any of each 2 x 2 block)."""
    return [[any(white(rows[y0 + step * j + b][x0 + step * i + a]) for a in range(step) for b in range(step))
             for i in range(20)] for j in range(20)]


def count(m):
    return sum(v for row in m for v in row)


def agreement(a, b):
    both = sum(1 for j in range(20) for i in range(20) if a[j][i] and b[j][i])
    either = sum(1 for j in range(20) for i in range(20) if a[j][i] or b[j][i])
    return both / either if either else 0.0


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    width, height, rows = read_tga(sys.argv[1])
    if (width, height) != (640, 480):
        sys.exit(f"person_check: the shot is {width} x {height}, not 640 x 480")
    shown = groups_shown(sys.argv[3])
    if not shown:
        sys.exit("person_check: the person carries nothing: " + sys.argv[3])
    y0 = 112 + 40 * equipment_row(sys.argv[2])
    cells = [mask(rows, (k % 2) * 20, y0 + (k // 2) * 20, 20, 1) for k in range(4)]
    icons = [mask(rows, 599, 300 - 40 * k, 40, 2) for k in range(4)]
    errors = []
    for k in range(4):
        name = shown[k] if k < len(shown) else None
        if name and count(icons[k]) < 10:
            errors.append(f"right column row {k}: no icon for {name} ({count(icons[k])} white)")
        if not name and count(icons[k]) > 5:
            errors.append(f"right column row {k}: an icon without a group ({count(icons[k])} white)")
        if k < 3 and name and count(cells[k]) < 10:
            errors.append(f"equipment cell {k}: no icon for {name} ({count(cells[k])} white)")
        if (k == 3 or not name) and count(cells[k]) > 5:
            errors.append(f"equipment cell {k}: an icon without a group ({count(cells[k])} white)")
    for k in range(min(3, len(shown))):
        own = agreement(cells[k], icons[k])
        others = [agreement(cells[k], icons[m]) for m in range(len(shown)) if m != k]
        if own < 0.4 or any(own < o + 0.15 for o in others):
            errors.append(f"{shown[k]}: its equipment cell does not match its right column icon "
                          f"({own:.2f} against {[round(o, 2) for o in others]})")
    degrees = sum(1 for y in range(20, 30) for x in range(306, 335)
                  if all(abs(a - b) <= 24 for a, b in zip(rows[y][x], (84, 252, 84))))
    print(f"heading box: {degrees} pixels of the HUD colour")
    if degrees < 12:
        errors.append(f"the heading tape's box is empty ({degrees} pixels of the HUD colour)")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
