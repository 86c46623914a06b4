#!/usr/bin/env python3
"""Judges a screen dump of the new-career form by rules: the panel (rows 70-389, columns 20-619 of
the 640 x 480 page) is framed in RGB(8,91,207) and black inside; its labels are drawn in
RGB(85,85,255), right-aligned at column 114 (label pixels in columns 34-114 of the label lines,
none between columns 116 and 121, where the values begin at 122). Writes a PNG of the window when a path is given.
With "arrows" first: every choice line's arrow (the sample's 12 x 12 arrow: columns 276-287, lines from
row 85, 20 apart) looks as the SEX line's does, so no value runs into it, and grey value text stands
left of each.
Usage: career_shot_check.py [arrows] SCREEN.xwd X Y WIDTH HEIGHT [OUT.png]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import read_xwd  # noqa: E402


def arrows(args):
    src = args[0]
    x, y, w, h = (int(v) for v in args[1:5])
    _, _, rows = read_xwd(src)
    sx, sy = w / 640.0, h / 480.0

    def px(r, c):
        return rows[y + int(r * sy)][x + int(c * sx)]

    def block(line):
        top = 85 + 20 * line
        return [px(r, c) for r in range(top, top + 12) for c in range(276, 288)]

    if len(args) > 5:
        from xwd_check import write_png  # noqa: E402
        write_png(args[5], w, h, [row[x:x + w] for row in rows[y:y + h]])
    sex = block(1)
    if sum(1 for p in sex if p != (0, 0, 0)) < 40:
        sys.exit("career_shot_check: no arrow beside SEX")
    for line in (2, 3, 4, 5, 6, 7, 9):
        other = block(line)
        differ = sum(1 for a, b in zip(sex, other) if any(abs(i - j) > 24 for i, j in zip(a, b)))
        if differ > len(sex) // 20:
            sys.exit("career_shot_check: the arrow of line %d differs from SEX's (%d pixels): a value runs into it" % (line, differ))
        top = 85 + 20 * line
        grey = sum(1 for r in range(top, top + 14) for c in range(122, 275)
                   if all(abs(v - 170) <= 24 for v in px(r, c)))
        if grey < 20:
            sys.exit("career_shot_check: no grey value on line %d" % line)
    print("career_shot_check: every value ends before its arrow")


def main():
    if sys.argv[1] == "arrows":
        arrows(sys.argv[2:])
        return
    src = sys.argv[1]
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    _, _, rows = read_xwd(src)
    sx, sy = w / 640.0, h / 480.0

    def px(r, c):
        return rows[y + int(r * sy)][x + int(c * sx)]

    def near(p, rgb, tol=24):
        return all(abs(a - b) <= tol for a, b in zip(p, rgb))

    frame = (8, 91, 207)
    top = sum(1 for c in range(30, 610) if near(px(70, c), frame))
    left = sum(1 for r in range(80, 380) if near(px(r, 20), frame))
    if top < 500 or left < 250:
        sys.exit("career_shot_check: no blue frame around the panel (%d top, %d left pixels)" % (top, left))
    inside = [px(r, c) for r in range(360, 385) for c in range(30, 110)]
    if sum(1 for p in inside if p == (0, 0, 0)) < len(inside) * 0.9:
        sys.exit("career_shot_check: the panel is not black")
    blue = (85, 85, 255)
    label = sum(1 for r in range(85, 285) for c in range(34, 115) if near(px(r, c), blue, 40))
    beyond = sum(1 for r in range(85, 285) for c in range(116, 122) if near(px(r, c), blue, 40))
    if label < 200:
        sys.exit("career_shot_check: no blue labels left of column 114 (%d pixels)" % label)
    if beyond > 0:
        sys.exit("career_shot_check: blue label pixels right of column 114 (%d)" % beyond)
    if len(sys.argv) > 6:
        from xwd_check import write_png  # noqa: E402
        write_png(sys.argv[6], w, h, [row[x:x + w] for row in rows[y:y + h]])
    print("career_shot_check: form shown (%d frame, %d label pixels)" % (top + left, label))


if __name__ == "__main__":
    main()
