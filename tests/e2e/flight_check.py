#!/usr/bin/env python3
"""Judges two flight screen shots of the sample start region taken before and after the player
held the Right key, by rules:
- before: the station is drawn, the largest 8-connected patch of lit pixels (any channel above
  40) covering at least 0.3% of the picture;
- after: the view has turned off it, fewer than a third of that patch's pixels are still lit.
Usage: flight_check.py BEFORE.tga AFTER.tga"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from start_region_check import read_tga  # noqa: E402


def largest_patch(width, height, lit):
    seen = [[False] * width for _ in range(height)]
    best = []
    for y in range(height):
        for x in range(width):
            if not lit[y][x] or seen[y][x]:
                continue
            patch, stack = [], [(x, y)]
            seen[y][x] = True
            while stack:
                cx, cy = stack.pop()
                patch.append((cx, cy))
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        nx, ny = cx + dx, cy + dy
                        if 0 <= nx < width and 0 <= ny < height and lit[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            stack.append((nx, ny))
            if len(patch) > len(best):
                best = patch
    return best


def lit_map(rows):
    return [[max(p) > 40 for p in row] for row in rows]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, before = read_tga(sys.argv[1])
    w2, h2, after = read_tga(sys.argv[2])
    if (w2, h2) != (width, height):
        sys.exit("flight_check: the shots differ in size")
    station = largest_patch(width, height, lit_map(before))
    if len(station) < width * height * 0.003:
        sys.exit("flight_check: no station in the first shot (largest patch %d pixels)" % len(station))
    lit_after = lit_map(after)
    still = sum(1 for (x, y) in station if lit_after[y][x])
    print("station patch %d pixels, %d still lit after the turn" % (len(station), still))
    if still * 3 >= len(station):
        sys.exit("flight_check: the view did not turn off the station")


if __name__ == "__main__":
    main()
