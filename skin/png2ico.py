#!/usr/bin/env python3
"""Writes a Windows icon file from rendered 8-bit RGBA (or RGB) PNGs, one image per PNG in the order given:
png2ico.py out.ico in.png...

Each image is 32-bit with alpha and its AND mask, as a cursor's (png2cur.py), which every Windows version since XP
reads; a PNG inside an icon file is read only from Vista on."""
import sys

from png2cur import ICON, directory_bytes, image_bytes, read_rgba_png


def icon_bytes(pictures):
    """pictures: (width, height, rows) each."""
    return directory_bytes(ICON, [(width, height, 1, 32, image_bytes(width, height, rows))
                                  for width, height, rows in pictures])


def main():
    target, sources = sys.argv[1], sys.argv[2:]
    if not sources:
        raise ValueError("an icon needs at least one picture")
    pictures = [read_rgba_png(source) for source in sources]
    if any(width > 256 or height > 256 for width, height, _ in pictures):
        raise ValueError("an icon image is at most 256 x 256")
    with open(target, "wb") as out:
        out.write(icon_bytes(pictures))


if __name__ == "__main__":
    main()
