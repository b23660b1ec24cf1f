#!/usr/bin/env python3
"""Draws the page's icons (icon.svg, icon-192.png, icon-512.png) into the given directory.

One layout for all three: tiles of the board on the game's background, a few of them filled
with cubes, inside the middle 70 % so that a phone's round or squircle mask never cuts them.
"""
import struct
import sys
import zlib

BACKGROUND = (0x1D, 0x24, 0x33)
TILE = (0x2E, 0x38, 0x50)
CUBES = {"a": (0xF2, 0xB8, 0x4B), "b": (0x4B, 0xB3, 0xF2), "c": (0xE5, 0x56, 0x6E)}
LAYOUT = ["aa.", "abb", ".bc"]
CELL, GAP, RADIUS = 0.2, 0.035, 0.045  # fractions of the icon's side
START = (1 - (3 * CELL + 2 * GAP)) / 2


def cells():
    for r, row in enumerate(LAYOUT):
        for c, mark in enumerate(row):
            x, y = START + c * (CELL + GAP), START + r * (CELL + GAP)
            yield x, y, CUBES.get(mark, TILE)


def hexcolour(rgb):
    return "#%02x%02x%02x" % rgb


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">',
             '<rect width="100" height="100" fill="%s"/>' % hexcolour(BACKGROUND)]
    for x, y, rgb in cells():
        parts.append('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f" fill="%s"/>'
                     % (x * 100, y * 100, CELL * 100, CELL * 100, RADIUS * 100, hexcolour(rgb)))
    parts.append("</svg>\n")
    return "\n".join(parts)


def inside_rounded(px, py, x, y, s, r):
    if px < x or py < y or px > x + s or py > y + s:
        return False
    cx = min(max(px, x + r), x + s - r)
    cy = min(max(py, y + r), y + s - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def png(size):
    boxes = list(cells())
    rows = []
    for j in range(size):
        row = bytearray([0])  # no filter
        py = (j + 0.5) / size
        for i in range(size):
            px = (i + 0.5) / size
            rgb = BACKGROUND
            for x, y, colour in boxes:
                if inside_rounded(px, py, x, y, CELL, RADIUS):
                    rgb = colour
                    break
            row += bytes(rgb)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    with open(out + "/icon.svg", "w") as f:
        f.write(svg())
    for size in (192, 512):
        with open("%s/icon-%d.png" % (out, size), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
