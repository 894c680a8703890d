#!/usr/bin/env python3
"""Writes the form designer's bitmaps (24-bit BMP, white background):
toolbox.bmp, 25 images of 20 x 20 in one 500 x 20 strip (bitmap 407), and
properties.bmp / properties_hc.bmp, four 16 x 16 images of the properties
pane's toolbar (bitmaps 183 and 184). Run it in this folder after changing a
picture; the BMP files are committed."""
import struct

WHITE = (255, 255, 255)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[WHITE] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.dot(x, y, c)
                elif fill:
                    self.dot(x, y, fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.dot(x, y, c)

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if abs(d - r * r) <= r:
                    self.dot(x, y, c)
                elif fill and d < r * r:
                    self.dot(x, y, fill)

    def save(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in reversed(range(self.h)):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            line += b"\0" * (row - len(line))
            data += line
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


INK = (40, 40, 40)
BLUE = (49, 106, 197)
GREY = (160, 160, 160)
FACE = (224, 224, 224)
GREEN = (40, 160, 60)


def glyph(c, i, ox):
    def R(*a, **k): c.rect(ox + a[0], a[1], ox + a[2], a[3], *a[4:], **k)
    def H(x0, x1, y, col=INK): c.hline(ox + x0, ox + x1, y, col)
    def V(x, y0, y1, col=INK): c.vline(ox + x, y0, y1, col)
    def C(x, y, r, col=INK, fill=None): c.circle(ox + x, y, r, col, fill)
    if i == 0:  # pointer
        for k in range(10):
            H(5, 5 + k // 2, 4 + k)
    elif i == 1:  # menu
        R(2, 4, 17, 15, INK, FACE); H(3, 16, 7, GREY); H(4, 9, 10); H(4, 12, 13)
    elif i == 2:  # button
        R(2, 6, 17, 14, INK, FACE); H(6, 13, 10, BLUE)
    elif i == 3:  # check box
        R(3, 5, 11, 13, INK); H(5, 6, 9, GREEN); H(6, 7, 10, GREEN); H(7, 10, 8, GREEN); H(13, 17, 9)
    elif i == 4:  # combo box
        R(2, 6, 17, 13, INK); R(12, 7, 16, 12, INK, FACE); H(13, 15, 9); H(14, 14, 10)
    elif i == 7:  # edit
        R(2, 6, 17, 13, INK); V(6, 7, 12, BLUE); H(5, 7, 7, BLUE); H(5, 7, 12, BLUE)
    elif i == 8:  # group box
        R(2, 5, 17, 16, GREY); H(4, 10, 5, WHITE); H(5, 9, 4, INK)
    elif i == 11:  # list box
        R(2, 3, 17, 16, INK); H(4, 13, 6, BLUE); H(4, 13, 9); H(4, 13, 12); V(15, 4, 15, GREY)
    elif i == 12:  # list view
        R(2, 3, 17, 16, INK); H(3, 16, 6, GREY); V(9, 4, 15, GREY); H(4, 7, 9); H(11, 15, 9); H(4, 7, 12); H(11, 15, 12)
    elif i == 15:  # progress bar
        R(2, 7, 17, 12, INK); R(3, 8, 10, 11, GREEN, GREEN)
    elif i == 16:  # radio button
        C(7, 10, 4); C(7, 10, 1, GREEN, GREEN); H(13, 17, 10)
    elif i == 19:  # scroll bar
        R(1, 7, 18, 12, INK, FACE); R(7, 8, 11, 11, GREY, GREY); V(4, 8, 11); V(15, 8, 11)
    elif i == 20:  # slider
        H(2, 17, 10); R(8, 6, 11, 14, INK, BLUE)
    elif i == 21:  # spin
        R(6, 3, 13, 16, INK, FACE); H(7, 12, 9)
        for k in range(3):
            H(9 - k, 10 + k, 5 + k); H(9 - k, 10 + k, 14 - k)
    elif i == 22:  # static text
        V(6, 5, 14); V(13, 5, 14); H(7, 12, 5); H(7, 12, 10)
    elif i == 23:  # tab
        R(2, 7, 17, 16, INK); R(2, 4, 8, 7, INK, WHITE); R(8, 5, 13, 7, GREY)
    elif i == 24:  # tree view
        V(4, 4, 15, GREY); H(4, 7, 7, GREY); H(4, 7, 12, GREY); R(8, 5, 14, 9, INK); R(8, 10, 14, 14, INK); R(2, 2, 6, 5, INK)
    else:  # kinds without a designer object: a plain frame
        R(4, 4, 15, 15, GREY)


def main():
    strip = Canvas(500, 20)
    for i in range(25):
        glyph(strip, i, i * 20)
    strip.save("toolbox.bmp")
    for name, ink in (("properties.bmp", INK), ("properties_hc.bmp", BLUE)):
        bar = Canvas(64, 16)
        # categorised, alphabetical, properties, events
        bar.rect(1, 2, 6, 6, ink); bar.rect(1, 9, 6, 13, ink); bar.hline(8, 14, 4, ink); bar.hline(8, 14, 11, ink)
        for k in range(5):
            bar.hline(20 + k, 20 + k, 3 + 2 * k, ink)
        bar.hline(24, 29, 4, ink); bar.hline(24, 29, 8, ink); bar.hline(24, 29, 12, ink)
        bar.rect(34, 2, 45, 13, ink); bar.hline(36, 43, 5, ink); bar.hline(36, 43, 8, ink); bar.hline(36, 43, 11, ink)
        for k in range(6):
            bar.dot(56 - k // 2, 2 + k, ink); bar.dot(54 + k // 2, 8 + k, ink)
        bar.hline(52, 58, 8, ink)
        bar.save(name)


if __name__ == "__main__":
    main()
