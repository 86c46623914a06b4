#!/usr/bin/env python3
"""Judges the TACSCAN disc of a 640 x 480 cockpit shot against the target list the game logged:
the last "target list:" block of the game log gives each entry's name and colour (rgb); for every
wanted name (a part of the entry's name) the disc (x 222..417, y 346..475) must hold a blip in
that colour: an 8-connected patch of 4 to 40 pixels within 12 of the colour in every channel. When
several wanted entries share a colour, as many patches of it must be there.
Usage: tacscan_check.py SHOT.tga GAME.LOG NAME..."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402

X0, X1, Y0, Y1 = 222, 417, 346, 475


def last_list(log_path):
    entries = []
    with open(log_path, "rb") as f:
        for raw in f:
            line = raw.decode("latin-1").rstrip("\n")
            if line.startswith("target list: "):
                entries = []
            elif line.startswith("target entry: "):
                body = line[len("target entry: "):]
                name, _, rest = body.rpartition(" colour ")
                parts = rest.split()
                if len(parts) == 3 and parts[1] == "rgb":
                    rgb = int(parts[2], 16)
                    entries.append((name, int(parts[0]), ((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255)))
    return entries


def patches(rows, rgb):
    hit = {(x, y) for y in range(Y0, Y1 + 1) for x in range(X0, X1 + 1)
           if all(abs(a - b) <= 12 for a, b in zip(rows[y][x], rgb))}
    seen, out = set(), []
    for p in sorted(hit):
        if p in seen:
            continue
        stack, size = [p], 0
        seen.add(p)
        while stack:
            x, y = stack.pop()
            size += 1
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    q = (x + dx, y + dy)
                    if q in hit and q not in seen:
                        seen.add(q)
                        stack.append(q)
        out.append(size)
    return [s for s in out if 4 <= s <= 40]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    width, height, rows = read_tga(sys.argv[1])
    if (width, height) != (640, 480):
        sys.exit("tacscan_check: the shot is %dx%d, not 640x480" % (width, height))
    entries = last_list(sys.argv[2])
    if not entries:
        sys.exit("tacscan_check: no target list in the log")
    wanted = {}
    for part in sys.argv[3:]:
        found = [e for e in entries if part.lower() in e[0].lower()]
        if not found:
            sys.exit("tacscan_check: %s is not in the target list %s" % (part, [e[0] for e in entries]))
        name, colour, rgb = found[0]
        print("%s: list colour %d rgb %s" % (name, colour, rgb))
        wanted.setdefault(rgb, []).append(name)
    bad = []
    for rgb, names in wanted.items():
        n = len(patches(rows, rgb))
        print("colour %s: %d blip(s) on the disc for %s" % (rgb, n, ", ".join(names)))
        if n < len(names):
            bad.append("%s (%d of %d)" % (", ".join(names), n, len(names)))
    if bad:
        sys.exit("tacscan_check: blips missing for " + "; ".join(bad))


if __name__ == "__main__":
    main()
