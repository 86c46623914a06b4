#!/usr/bin/env python3
"""Judges the tractor beam of a tow in the real kvl.

tow_check.py points GAME.LOG MODELS.TXT MODEL NAME
    The game log's "tractor beam: T tows X, hull point I at x y z" lines for the towed object
    whose name holds NAME name all six hull points, each once, and each lies on the hull of MODEL
    as data/models/models.txt describes it: point I holds the model's largest or smallest extent
    on its axis (in the game's axes, x = model z, y = -model x, z = model y; I = 0..5: largest and
    smallest x, y, z), within the model's box on the other two axes. So a beam ends on the hull,
    not on the sphere round the craft (a point at the radius on one axis and 0 on the others).
tow_check.py shot SHOT.tga
    The external view of the towed craft: the craft is drawn at the middle of the picture, at
    least 400 lit pixels within 40 pixels of the centre. (The beams are 2.5 % of the towed
    craft's radius wide, under a pixel at this distance: the log's hull points show them.)
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402


def model_box(models, name):
    """The model's box in game axes: (low, high) triples, from its box, wedge and cylinder parts
    placed at their nodes' chained pivot offsets."""
    nodes, lo, hi, inside = {}, None, None, False
    with open(models) as f:
        for raw in f:
            w = raw.split("#")[0].split()
            if not w:
                continue
            if w[0] == "model":
                if inside:
                    break
                inside = " ".join(w[1:]).upper() == name.upper()
                continue
            if not inside:
                continue
            if w[0] == "node":
                parent = nodes.get(w[2], (0.0, 0.0, 0.0))
                nodes[w[1]] = tuple(parent[i] + float(w[3 + i]) for i in range(3))
            elif w[0] in ("box", "wedge", "cylinder"):
                base = nodes.get(w[1], (0.0, 0.0, 0.0))
                c = [base[i] + float(w[2 + i]) for i in range(3)]
                h = [float(w[5]), float(w[5]), float(w[6])] if w[0] == "cylinder" else [float(v) for v in w[5:8]]
                a = [c[i] - h[i] for i in range(3)]
                b = [c[i] + h[i] for i in range(3)]
                lo = a if lo is None else [min(lo[i], a[i]) for i in range(3)]
                hi = b if hi is None else [max(hi[i], b[i]) for i in range(3)]
    if lo is None:
        sys.exit("tow_check: no model %s in %s" % (name, models))
    # game axes: x = model z, y = -model x, z = model y
    return (lo[2], -hi[0], lo[1]), (hi[2], -lo[0], hi[1])


def points(log, models, model, name):
    low, high = model_box(models, model)
    pattern = re.compile(r"^tractor beam: (.*) tows (.*), hull point (\d) at (\S+) (\S+) (\S+)$")
    seen = {}
    with open(log, "rb") as f:
        for raw in f:
            m = pattern.match(raw.decode("latin-1").rstrip("\n"))
            if not m or name not in m.group(2):
                continue
            i = int(m.group(3))
            if i in seen:
                print("tow_check: hull point %d named twice in one lock" % i)
                return 1
            seen[i] = [float(m.group(k)) for k in (4, 5, 6)]
    if sorted(seen) != list(range(6)):
        print("tow_check: hull points named: %s, all six wanted" % sorted(seen))
        return 1
    tolerance = 0.05
    for i, p in sorted(seen.items()):
        axis = i // 2
        want = high[axis] if i % 2 == 0 else low[axis]
        if abs(p[axis] - want) > tolerance:
            print("tow_check: hull point %d at %s, not at the model's extent %.2f on its axis" % (i, p, want))
            return 1
        for k in range(3):
            if not low[k] - tolerance <= p[k] <= high[k] + tolerance:
                print("tow_check: hull point %d at %s lies outside the model's box %s..%s" % (i, p, low, high))
                return 1
    print("tow_check: six hull points on %s's extents %s..%s" % (model, low, high))
    return 0


def shot(path):
    width, height, rows = read_tga(path)
    cx, cy = width // 2, height // 2
    craft = sum(1 for y in range(cy - 40, cy + 41) for x in range(cx - 40, cx + 41) if max(rows[y][x]) > 40)
    if craft < 400:
        print("tow_check: no craft at the middle (%d lit pixels)" % craft)
        return 1
    print("tow_check: the towed craft at the middle, %d lit pixels" % craft)
    return 0


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "points":
        return points(*sys.argv[2:])
    if len(sys.argv) == 3 and sys.argv[1] == "shot":
        return shot(sys.argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
