#!/usr/bin/env python3
"""Writes a Windows bitmap file from a rendered 8-bit RGBA PNG: png2bmp.py in.png out.bmp.

A 24-bit bottom-up bitmap, as a BITMAP resource holds it: the picture is laid over white, since the format keeps
no alpha."""
import struct
import sys

from png2cur import read_rgba_png


def over_white(value, alpha):
    return (value * alpha + 255 * (255 - alpha) + 127) // 255


def bitmap_bytes(width, height, rows):
    stride = (width * 3 + 3) // 4 * 4
    pixels = b""
    for line in reversed(rows):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b, a = line[x * 4:x * 4 + 4]
            row += bytes((over_white(b, a), over_white(g, a), over_white(r, a)))
        row += bytes(stride - len(row))
        pixels += bytes(row)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def main():
    source, target = sys.argv[1], sys.argv[2]
    width, height, rows = read_rgba_png(source)
    with open(target, "wb") as out:
        out.write(bitmap_bytes(width, height, rows))


if __name__ == "__main__":
    main()
