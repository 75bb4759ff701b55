#!/usr/bin/env python3
"""Writes the add-in's four toolbar pictures into resources/: the settings
icon (a gear) and the refresh icon (a clock), each 16x16 in 24-bit colour,
with its mask (black where the picture shows, white where it is clear).

    scripts/tools/toolbar_pictures.py [resources folder]
"""
import math
import os
import struct
import sys

SIZE = 16


def bmp(pixels):
    """A bottom-up 24-bit BMP of SIZE x SIZE (r, g, b) rows, top row first."""
    row_bytes = SIZE * 3
    padding = (4 - row_bytes % 4) % 4
    body = b""
    for row in reversed(pixels):
        body += b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row) + b"\0" * padding
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def draw(inside):
    """Pixels and mask for a shape given by inside(x, y) -> colour or None."""
    picture, mask = [], []
    for y in range(SIZE):
        row, mrow = [], []
        for x in range(SIZE):
            colour = inside(x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2)
            row.append(colour or (255, 255, 255))
            mrow.append((0, 0, 0) if colour else (255, 255, 255))
        picture.append(row)
        mask.append(mrow)
    return picture, mask


def gear(x, y):
    r = math.hypot(x, y)
    teeth = 5.5 + (1.5 if math.cos(8 * math.atan2(y, x)) > 0.3 else 0)
    if r < 2.2:
        return None
    return (40, 90, 160) if r <= teeth else None


def clock(x, y):
    r = math.hypot(x, y)
    if r > 7:
        return None
    if r > 5.8:
        return (30, 130, 60)
    hand = (abs(x) < 0.8 and -5 < y <= 0) or (abs(y) < 0.8 and 0 <= x < 4)
    return (20, 20, 20) if hand else (250, 250, 235)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    for shape, image, mask in ((gear, "TLSettingsIconImage.bmp", "TLSettingsIconMask.bmp"),
                               (clock, "TLRefreshIcon.bmp", "TLRefreshIconMask.bmp")):
        picture, cutout = draw(shape)
        for name, pixels in ((image, picture), (mask, cutout)):
            with open(os.path.join(folder, name), "wb") as out:
                out.write(bmp(pixels))


if __name__ == "__main__":
    main()
