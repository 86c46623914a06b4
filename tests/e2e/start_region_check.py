#!/usr/bin/env python3
"""Judges a flight screen shot of the sample start region (a TGA written by the game's
screen-shot key, uncompressed 24 or 32 bits) by rules:
- the station is drawn: the largest 8-connected patch of lit pixels (any channel above 40) covers
  at least 0.3% of the picture;
- the sky is drawn: outside that patch, at least 20 further lit pixels (stars, backdrop);
- the sky box fills the corners: each 16 x 16 corner block has pixels that are not black (the
  backdrop is dark, every channel below 40, so it never counts as lit);
- the ringed planet behind the craft shows its surface image's warm colours: at least 300 pixels
  with red above 80 and red at least 40 above blue (the station and the stars are grey or white).
Writes the picture as PNG for a person to look at. Usage: start_region_check.py SHOT.tga OUT.png"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import write_png  # noqa: E402


def read_tga(path):
    data = open(path, "rb").read()
    if len(data) < 18:
        sys.exit("start_region_check: %s is not a TGA file" % path)
    id_len, cmap_type, img_type = data[0], data[1], data[2]
    width, height, bpp, desc = struct.unpack("<HHBB", data[12:18])
    if img_type != 2 or cmap_type != 0 or bpp not in (24, 32):
        sys.exit("start_region_check: only uncompressed 24- and 32-bit TGA files are read")
    n = bpp // 8
    start = 18 + id_len
    if len(data) < start + width * height * n:
        sys.exit("start_region_check: %s is short" % path)
    top_down = bool(desc & 0x20)
    rows = []
    for y in range(height):
        line = data[start + y * width * n: start + (y + 1) * width * n]
        rows.append([(line[x * n + 2], line[x * n + 1], line[x * n]) for x in range(width)])
    if not top_down:
        rows.reverse()
    return width, height, rows


def read_shot_pair(before, after, checker):
    """Reads two shots of one size: (width, height, rows before, rows after)."""
    width, height, first = read_tga(before)
    w2, h2, second = read_tga(after)
    if (w2, h2) != (width, height):
        sys.exit("%s: the shots differ in size" % checker)
    return width, height, first, second


def lit_map(rows):
    """Which pixels are lit (any channel above 40)."""
    return [[max(p) > 40 for p in row] for row in rows]


def lit_patches(width, height, lit):
    """The 8-connected patches of lit pixels, each a list of (x, y)."""
    seen = [[False] * width for _ in range(height)]
    patches = []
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
            patches.append(patch)
    return patches


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, rows = read_tga(sys.argv[1])
    write_png(sys.argv[2], width, height, rows)
    sizes = [len(p) for p in lit_patches(width, height, lit_map(rows))]
    largest, total = max(sizes, default=0), sum(sizes)
    need = width * height * 3 // 1000
    if largest < need:
        sys.exit("no station: the largest lit patch has %d pixels, %d needed" % (largest, need))
    if total - largest < 20:
        sys.exit("no sky: %d lit pixels outside the station" % (total - largest))
    for cx, cy in ((0, 0), (width - 16, 0), (0, height - 16), (width - 16, height - 16)):
        block = [rows[y][x] for y in range(cy, cy + 16) for x in range(cx, cx + 16)]
        if not any(max(p) > 0 for p in block):
            sys.exit("no sky box: the corner at %d,%d is black" % (cx, cy))
    warm = sum(1 for row in rows for (r, g, b) in row if r > 80 and r >= b + 40)
    if warm < 300:
        sys.exit("no planet: %d pixels in the planet's colours" % warm)
    print("station %d pixels, sky %d pixels, planet %d pixels" % (largest, total - largest, warm))


if __name__ == "__main__":
    main()
