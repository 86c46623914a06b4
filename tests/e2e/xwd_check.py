#!/usr/bin/env python3
"""Reads a 24- or 32-bit XWD screen dump, writes it as PNG and judges the game window's area by rules:
the flight frame fills the window: the world is drawn in the middle of the view (the start station
ahead), and with no screen flash the space around it is the dark sky box (every channel below 40), so most
points along the window's edges are dark while the window's middle third holds lit pixels. Usage: xwd_check.py SCREEN.xwd OUT.png X Y WIDTH HEIGHT"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
    if bpp not in (24, 32):
        sys.exit("xwd_check: only 24- and 32-bit dumps are read (got %d)" % bpp)
    n = bpp // 8
    start = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line: start + y * bytes_per_line + width * n]
        row = []
        for x in range(width):
            b = line[x * n: x * n + n]
            v = int.from_bytes(b, "little" if byte_order == 0 else "big")
            row.append(((v >> 16) & 255, (v >> 8) & 255, v & 255))
        rows.append(row)
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    src, out = sys.argv[1], sys.argv[2]
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    width, height, rows = read_xwd(src)
    write_png(out, width, height, rows)
    centre = rows[y + h // 2][x + w // 2]
    print("window %dx%d at %d,%d; centre pixel %s; screen written to %s" % (w, h, x, y, centre, out))
    # The launch run watches the craft from behind: it fills a few percent of the middle third,
    # where an empty sky lights only its stars.
    lit = sum(1 for yy in range(y + h // 3, y + 2 * h // 3) for xx in range(x + w // 3, x + 2 * w // 3)
              if max(rows[yy][xx]) > 40)
    if lit < (w // 3) * (h // 3) // 50:
        sys.exit("xwd_check: only %d lit pixels in the window's middle third: no world drawn" % lit)
    # Points along the window's edges, 10 pixels in: the station may reach one edge as it turns,
    # but a screen flash or an uncleared frame colours them all.
    edge = [(xx, yy) for xx in range(x + 10, x + w - 10, 16) for yy in (y + 10, y + h - 11)]
    edge += [(xx, yy) for yy in range(y + 10, y + h - 10, 16) for xx in (x + 10, x + w - 11)]
    # The sky box behind is dark (every channel below 40): space, not lit objects.
    black = sum(1 for px, py in edge if max(rows[py][px]) < 40)
    if black * 2 < len(edge):
        px, py = next((px, py) for px, py in edge if max(rows[py][px]) >= 40)
        sys.exit("xwd_check: only %d of %d points near the window's edges are dark (%d,%d is %s): "
                 "not the flight frame's space" % (black, len(edge), px, py, rows[py][px]))


if __name__ == "__main__":
    main()
