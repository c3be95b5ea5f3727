#!/usr/bin/env python3
"""Check pictures of the built skin, to look at as a user would, on a wallpaper-like ground: skin-sheet.png holds
the pieces that the windows lay side by side (strip, button bar, tip card, search frame, handle bar) composed
where the programs put them; skin-sheet-<folder>.png every picture of that folder.
scripts/skin-sheet.py [build folder] writes them into the build folder. Needs rsvg-convert (librsvg2-bin)."""
import html
import os
import struct
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build"))
WIDTH = 1400


def manifest():
    rows = []
    for line in open(os.path.join(REPO, "skin", "manifest.tsv"), encoding="utf-8"):
        if line.strip() and not line.startswith("#"):
            rows.append(line.rstrip("\n").split("\t"))
    return rows


def icon_sizes(params):
    for param in params.split("|"):
        if param.startswith("sizes="):
            return sorted((int(size) for size in param[len("sizes="):].split(",")), reverse=True)
    return []


def icon_paths(name, *sizes):
    """An icon is built from one PNG per size (RenderPicture.cmake): (label, path) of each, largest first."""
    return [("%s %d" % (name, size), os.path.join(BUILD, "skin", "filled", "res", "%s.%d.png" % (name, size)))
            for size in sizes]


def pictures(row):
    """What the sheet shows of one manifest entry: (label, path), one for each size an icon holds."""
    name, folder = row[0], row[1]
    if name.endswith(".ico"):
        return icon_paths(name, *(icon_sizes(row[5]) or [int(row[2])]))
    return [(name, picture_path(folder, name))]


def picture_path(folder, name):
    if folder == "res":
        return os.path.join(BUILD, "skin", "filled", "res", name + ".png")
    if name.endswith(".cur"):
        return os.path.join(BUILD, "skin", "filled", folder, name + ".png")
    return os.path.join(BUILD, "bin", folder, name)


def size(path):
    head = open(path, "rb").read(24)
    return struct.unpack(">II", head[16:24])


class Sheet:
    def __init__(self):
        self.parts, self.y = [], 10

    def image(self, path, x, y, scale):
        w, h = size(path)
        self.parts.append('<image x="%d" y="%d" width="%d" height="%d" preserveAspectRatio="none" '
                          'style="image-rendering:pixelated" href="%s"/>' % (x, y, w * scale, h * scale, path))

    def label(self, text, x, y):
        self.parts.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-size="11">%s</text>'
                          % (x, y, html.escape(text)))

    def composed(self, title, pieces, scale=2, drawn=()):
        """pieces: (folder, name, x, y) in the window's pixels; drawn: what the program draws over them,
        (svg element, x, y) in the window's pixels, drawn after the piece of the same index."""
        self.label(title, 10, self.y + 12)
        top, bottom = self.y + 18, 0
        for index, (folder, name, x, y) in enumerate(pieces):
            path = picture_path(folder, name)
            self.image(path, 10 + x * scale, top + y * scale, scale)
            bottom = max(bottom, (y + size(path)[1]) * scale)
            for after, element, dx, dy in drawn:
                if after == index:
                    self.parts.append('<g transform="translate(%d %d) scale(%d)">%s</g>'
                                      % (10 + dx * scale, top + dy * scale, scale, element))
        self.y = top + bottom + 16

    def all_of(self, title, rows, scale=2):
        self.label(title, 10, self.y + 12)
        x, y, row_height = 10, self.y + 20, 0
        for name, path in (picture for row in rows for picture in pictures(row)):
            w, h = size(path)
            cell = max(w * scale, len(name) * 6) + 14
            if x + cell > WIDTH:
                x, y, row_height = 10, y + row_height + 24, 0
            self.image(path, x, y, scale)
            self.label(name, x, y + h * scale + 12)
            x, row_height = x + cell, max(row_height, h * scale)
        self.y = y + row_height + 30

    def write(self, out):
        svg = out + ".svg"
        with open(svg, "w", encoding="utf-8") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">\n' % (WIDTH, self.y))
            f.write('<defs><linearGradient id="wall" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#6D8FB0"/>'
                    '<stop offset="0.5" stop-color="#C9A57A"/><stop offset="1" stop-color="#3C5A3A"/></linearGradient></defs>\n')
            f.write('<rect width="100%" height="100%" fill="url(#wall)"/>\n')
            f.write("\n".join(self.parts))
            f.write("\n</svg>\n")
        subprocess.run(["rsvg-convert", "--unlimited", "-o", out, svg], check=True)
        os.remove(svg)
        print(out)


def main():
    rows = manifest()
    sizes = {(r[1], r[0]): (int(r[2]), int(r[3])) for r in rows}
    sheet = Sheet()
    left, centre, right = (sizes[("Image", n)] for n in ("ShrinkWstBkg_left.png", "ShrinkWstBkg_center.png", "ShrinkWstBkg_right.png"))
    park = sizes[("Image", "btCloseUp.png")]
    end = left[0] + 3 * centre[0]
    strip = [("Image", "ShrinkWstBkg_left.png", 0, 0)]
    strip += [("Image", "ShrinkWstBkg_center.png", left[0] + i * centre[0], 0) for i in range(3)]
    strip += [("Image", "ShrinkWstBkg_right.png", end, 0), ("Image", "wstcover.png", left[0] + centre[0], 7),
              ("Image", "btCloseHover.png", end + right[0] - park[0] - 3, 1),
              ("Image", "AddWstBtnUp.png", end + right[0] - park[0] - 3, park[1] + 1)]
    # What the strip draws on each tile: the wallpaper (x 0, y 8, W - 1 x 74) and the name, white Arial 11 px,
    # centred in (0, 82, W - 1, 22).
    wallpaper = ('<rect width="%d" height="74" fill="#5B7FA6"/><circle cx="70" cy="22" r="9" fill="#F3D98B"/>'
                 '<path d="M0 74 L0 50 L30 30 L55 52 L75 40 L%d 58 L%d 74 Z" fill="#3E6B45"/>' % (centre[0] - 1, centre[0] - 1, centre[0] - 1))
    drawn = []
    for i, name in enumerate(("工作台1", "工作", "写作与阅读")):
        tile = left[0] + i * centre[0]
        drawn.append((1 + i, wallpaper, tile, 8))
        drawn.append((1 + i, '<text x="%g" y="97" text-anchor="middle" font-family="Arial, DejaVu Sans" font-size="11" '
                             'fill="#FFFFFF">%s</text>' % ((centre[0] - 1) / 2, name), tile, 0))
    sheet.composed("workstation strip: three tiles with wallpapers and names, the second current, park button hovered",
                   strip, drawn=drawn)
    bar, x = [], 0
    for face, state in (("nav", "normal"), ("manager", "hover"), ("addWidget", "down"), ("desktopSearch", "normal"), ("option", "normal")):
        name = "%s_%s.png" % (face, state)
        bar.append(("Image", name, x, 0))
        x += sizes[("Image", name)][0]
    sheet.composed("button bar: manager hovered, add-widget pressed", bar)
    title, bottom = sizes[("Image", "OperTipWinTitle.png")], sizes[("Image", "OperTipWinBottom.png")]
    tip = sizes[("Image", "OperTipWinDragSwitchWst.png")]
    close, check = sizes[("Image", "OperTipWinBtnCloseHover.png")], sizes[("Image", "OperTipWinBtnUnCheck.png")]
    height = title[1] + tip[1] + bottom[1]
    sheet.composed("operation tip card", [
        ("Image", "OperTipWinTitle.png", 0, 0), ("Image", "OperTipWinDragSwitchWst.png", 0, title[1]),
        ("Image", "OperTipWinBottom.png", 0, title[1] + tip[1]),
        ("Image", "OperTipWinBtnCloseHover.png", title[0] - close[0] - 8, 5),
        ("Image", "OperTipWinBtnUnCheck.png", 11, height - check[1] - 15)])
    frame, frame_close = sizes[("Image", "SearchMainWin.png")], sizes[("Image", "DesktopSearchWndbtnCloseUp.png")]
    sheet.composed("desktop search frame and the handle bar", [
        ("Image", "SearchMainWin.png", 0, 0), ("Image", "DesktopSearchWndbtnCloseUp.png", frame[0] - frame_close[0] - 10, 5),
        ("Image", "wgtBar-bg.png", frame[0] + 20, 0), ("Image", "wgtBarCaptureThumBtnup.png", frame[0] + 23, 41),
        ("Image", "wgtBarShowWgtCodeBtnHover.png", frame[0] + 23, 61), ("Image", "wgtBar_close_up.png", frame[0] + 24, 81),
        ("Image", "widgetWindowResize_normal.png", frame[0] + 50, 0)], scale=1)
    sheet.write(os.path.join(BUILD, "skin-sheet.png"))
    for folder in ("Image", "Images", "res"):
        sheet = Sheet()
        small = [r for r in rows if r[1] == folder and int(r[2]) <= 160]
        large = [r for r in rows if r[1] == folder and int(r[2]) > 160]
        if small:
            sheet.all_of("folder %s, twice their size" % folder, small, 2)
        if large:
            sheet.all_of("folder %s, large pictures at their own size" % folder, large, 1)
        sheet.write(os.path.join(BUILD, "skin-sheet-%s.png" % folder))


if __name__ == "__main__":
    main()
