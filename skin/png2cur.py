#!/usr/bin/env python3
"""Writes a Windows cursor file from a rendered 8-bit RGBA (or RGB) PNG: png2cur.py in.png hotspot-x hotspot-y out.cur.

The cursor holds one 32-bit image with alpha and its AND mask (set where the picture is transparent), which every
Windows version since XP reads; a PNG inside a cursor file is read only from Vista on."""
import struct
import sys
import zlib


def read_rgba_png(path):
    """Rows of RGBA bytes from an 8-bit RGBA or RGB PNG (an opaque picture may come out without alpha)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("only 8-bit RGBA or RGB PNGs without interlacing")
    bpp = 4 if colour == 6 else 3
    raw, stride, rows, previous = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 255
        previous = line
        if bpp == 3:
            line = b"".join(bytes(line[x * 3:x * 3 + 3]) + b"\xff" for x in range(width))
        rows.append(bytes(line))
    return width, height, rows


def image_bytes(width, height, rows):
    """One 32-bit bottom-up image with alpha and its AND mask, as an icon or cursor file holds it."""
    colour, mask = b"", b""
    mask_stride = ((width + 31) // 32) * 4
    for line in reversed(rows):  # bottom-up
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = line[x * 4:x * 4 + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return info + colour + mask


ICON, CURSOR = 1, 2


def directory_bytes(kind, entries):
    """An icon (kind 1) or cursor (kind 2) file of entries (width, height, first, second, image): first and
    second are the colour planes and bits of an icon's image, the hot spot of a cursor's."""
    offset = 6 + 16 * len(entries)
    head, images = struct.pack("<HHH", 0, kind, len(entries)), b""
    for width, height, first, second, image in entries:
        head += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, first, second, len(image), offset)
        offset += len(image)
        images += image
    return head + images


def cursor_bytes(width, height, rows, hot_x, hot_y):
    return directory_bytes(CURSOR, [(width, height, hot_x, hot_y, image_bytes(width, height, rows))])


def main():
    source, hot_x, hot_y, target = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    width, height, rows = read_rgba_png(source)
    if not (0 <= hot_x < width and 0 <= hot_y < height):
        raise ValueError("the hot spot lies outside the picture")
    with open(target, "wb") as out:
        out.write(cursor_bytes(width, height, rows, hot_x, hot_y))


if __name__ == "__main__":
    main()
