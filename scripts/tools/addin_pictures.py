#!/usr/bin/env python3
"""Writes the add-in's pictures into resources/, all in 24-bit colour:
- the four toolbar pictures: the settings icon (a gear) and the refresh
  icon (a clock), each 16x16, with its mask (black where the picture shows,
  white where it is clear);
- the four pictures of the report dialog, on the dialog's own grey: a report
  page (27x28) beside the single report, a gear (32x32) beside the settings,
  a bar chart (79x32) at the end of the scheduled heading and a clock
  (27x28) beside the schedules.

    scripts/tools/addin_pictures.py [resources folder]
"""
import math
import os
import struct
import sys

SIZE = 16


# The dialog's background, the system's 3-D light colour.
DIALOG_GREY = (240, 240, 240)
# The report's own bar colours.
BAR_COLOURS = ((0x33, 0x66, 0xFF), (0x33, 0x99, 0xFF), (0x33, 0xCC, 0xFF), (0x33, 0x33, 0xFF))


def bmp(pixels):
    """A bottom-up 24-bit BMP of (r, g, b) rows, top row first."""
    width, height = len(pixels[0]), len(pixels)
    row_bytes = width * 3
    padding = (4 - row_bytes % 4) % 4
    body = b""
    for row in reversed(pixels):
        body += b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row) + b"\0" * padding
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def draw(inside, width=SIZE, height=SIZE):
    """Pixels and mask for a shape given by inside(x, y) -> colour or None,
    x and y measured from the picture's centre."""
    picture, mask = [], []
    for y in range(height):
        row, mrow = [], []
        for x in range(width):
            colour = inside(x + 0.5 - width / 2, y + 0.5 - height / 2)
            row.append(colour or (255, 255, 255))
            mrow.append((0, 0, 0) if colour else (255, 255, 255))
        picture.append(row)
        mask.append(mrow)
    return picture, mask


def scaled(shape, factor):
    """The shape drawn `factor` times as large."""
    return lambda x, y: shape(x / factor, y / factor)


def on_grey(shape, width, height):
    """The shape's pixels on the dialog's grey, for a picture without mask."""
    picture, _ = draw(lambda x, y: shape(x, y) or DIALOG_GREY, width, height)
    return picture


def report_page(x, y):
    if abs(x) > 10 or abs(y) > 12.5:
        return None
    if abs(x) > 9 or abs(y) > 11.5:
        return (90, 90, 90)
    for line, length in enumerate((14, 9, 12, 6)):
        top = -8 + 5 * line
        if top <= y < top + 3 and -7 <= x < -7 + length:
            return BAR_COLOURS[line]
    return (255, 255, 255)


def bar_chart(x, y):
    if y > 13 and abs(x) < 36:
        return (90, 90, 90)
    for bar in range(6):
        left = -33 + 11 * bar
        top = 12 - 4 * (bar + 1.5)
        if left <= x < left + 8 and top <= y <= 13:
            return BAR_COLOURS[bar % 4]
    return None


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
    for name, shape, width, height in (("ReportSingleImage.bmp", report_page, 27, 28),
                                       ("ReportSettingsImage.bmp", scaled(gear, 2), 32, 32),
                                       ("ReportScheduleBanner.bmp", bar_chart, 79, 32),
                                       ("ReportScheduleImage.bmp", scaled(clock, 1.8), 27, 28)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bmp(on_grey(shape, width, height)))


if __name__ == "__main__":
    main()
