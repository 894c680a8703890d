#!/usr/bin/env python3
"""Draws Dlgsmith's own pictures and writes them beside this script:
the 16 x 16 picture strip (strip.png, type 100 id 100), icon groups 101
(document.ico) and 109 (dialog.ico), the cursors (cursorNNN.cur) and
bitmap 120 (logo.bmp). Run it again after changing a drawing; the files
it writes are kept in the repository."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c if len(c) == 4 else c + (255,)

    def rect(self, l, t, r, b, fill=None, line=None):
        for y in range(t, b):
            for x in range(l, r):
                edge = x in (l, r - 1) or y in (t, b - 1)
                if edge and line:
                    self.set(x, y, line)
                elif fill:
                    self.set(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def poly(self, points, fill, line=None):
        ys = [p[1] for p in points]
        for y in range(min(ys), max(ys) + 1):
            for x in range(self.w):
                inside = False
                for i in range(len(points)):
                    (x0, y0), (x1, y1) = points[i], points[i - 1]
                    if (y0 > y + 0.5) != (y1 > y + 0.5):
                        if x + 0.5 < x0 + (y + 0.5 - y0) * (x1 - x0) / (y1 - y0):
                            inside = not inside
                if inside:
                    self.set(x, y, fill)
        if line:
            for i in range(len(points)):
                self.line(*points[i - 1], *points[i], line)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x][3]:
                    self.set(ox + x, oy + y, other.px[y][x])


INK = (40, 48, 64)
PAPER = (255, 255, 255)
BLUE = (52, 101, 164)
LIGHT = (114, 159, 207)
SKY = (200, 220, 245)
GREEN = (78, 154, 6)
RED = (204, 0, 0)
YELLOW = (237, 212, 0)
ORANGE = (245, 121, 0)
GREY = (136, 138, 133)
SILVER = (211, 215, 207)
BROWN = (193, 125, 17)
TAN = (233, 185, 110)


def page(c, fill=PAPER):
    c.poly([(3, 1), (10, 1), (13, 4), (13, 14), (3, 14)], fill, INK)
    c.line(10, 1, 10, 4, INK)
    c.line(10, 4, 13, 4, INK)


def window(c, l=1, t=2, r=15, b=14, bar=BLUE):
    c.rect(l, t, r, b, PAPER, INK)
    c.rect(l + 1, t + 1, r - 1, t + 3, bar)


def folder(c, open_):
    c.poly([(1, 3), (6, 3), (7, 5), (14, 5), (14, 13), (1, 13)], TAN, BROWN)
    if open_:
        c.poly([(3, 7), (15, 7), (13, 13), (1, 13)], YELLOW, BROWN)


def text_lines(c, l, t, r, n, colour=GREY, step=2):
    for i in range(n):
        c.line(l, t + i * step, r - (i % 2) * 2, t + i * step, colour)


def pic_new(c):
    page(c)
    c.rect(10, 9, 15, 10, GREEN)
    c.rect(12, 7, 13, 12, GREEN)


def pic_open(c):
    folder(c, True)


def pic_save(c):
    c.rect(1, 1, 15, 15, BLUE, INK)
    c.rect(4, 2, 12, 7, PAPER)
    c.rect(4, 10, 12, 15, SILVER)
    c.rect(9, 11, 11, 14, INK)


def pic_code(c):
    page(c)
    for i, w in enumerate((6, 4, 7, 5)):
        c.line(5, 6 + 2 * i, 5 + w, 6 + 2 * i, BLUE if i % 2 else GREEN)


def pic_cut(c):
    c.line(4, 1, 10, 10, INK)
    c.line(11, 1, 5, 10, INK)
    c.rect(2, 10, 6, 14, None, RED)
    c.rect(9, 10, 13, 14, None, RED)


def pic_copy(c):
    c.rect(1, 1, 10, 11, PAPER, INK)
    c.rect(5, 5, 15, 15, PAPER, INK)
    text_lines(c, 7, 8, 13, 3)


def pic_paste(c):
    c.rect(2, 2, 12, 15, TAN, BROWN)
    c.rect(5, 1, 9, 4, SILVER, INK)
    c.rect(7, 6, 15, 15, PAPER, INK)
    text_lines(c, 9, 9, 13, 3)


def arrow(c, flip):
    pts = [(2, 7), (7, 2), (7, 5), (12, 5), (14, 8), (14, 13), (11, 13), (11, 9), (7, 9), (7, 12)]
    if flip:
        pts = [(15 - x, y) for x, y in pts]
    c.poly(pts, LIGHT, BLUE)


def pic_undo(c):
    arrow(c, False)


def pic_redo(c):
    arrow(c, True)


def pic_symbols(c):
    c.rect(1, 2, 15, 14, PAPER, INK)
    for y in (5, 8, 11):
        c.line(3, y, 6, y, BLUE)
        c.line(8, y, 13, y, GREY)


def pic_custom(c):
    c.poly([(8, 1), (15, 5), (8, 9), (1, 5)], SKY, BLUE)
    c.poly([(1, 5), (8, 9), (8, 15), (1, 11)], LIGHT, BLUE)
    c.poly([(15, 5), (8, 9), (8, 15), (15, 11)], BLUE, INK)


def pic_bitmap(c):
    c.rect(1, 2, 15, 14, SKY, INK)
    c.poly([(2, 13), (6, 7), (9, 11), (11, 9), (14, 13)], GREEN)
    c.rect(10, 4, 13, 7, YELLOW)


def pic_icon(c):
    c.rect(2, 2, 14, 14, PAPER, INK)
    c.poly([(8, 4), (12, 8), (8, 12), (4, 8)], ORANGE, RED)


def pic_menu(c):
    c.rect(1, 1, 15, 4, BLUE)
    c.rect(3, 4, 13, 15, PAPER, INK)
    text_lines(c, 5, 6, 11, 4)
    c.rect(4, 9, 12, 11, SKY)


def pic_dialog(c):
    window(c)
    c.rect(9, 10, 14, 13, SILVER, INK)
    text_lines(c, 3, 6, 10, 2)


def pic_strings(c):
    c.rect(1, 2, 15, 14, PAPER, INK)
    for y in (4, 7, 10):
        c.line(3, y, 4, y, RED)
        c.line(6, y, 13 - (y % 3), y, INK)


def pic_accel(c):
    c.rect(1, 4, 9, 12, SILVER, INK)
    c.line(3, 9, 5, 6, INK)
    c.line(5, 6, 7, 9, INK)
    c.rect(8, 6, 15, 14, PAPER, INK)
    c.line(10, 10, 13, 10, BLUE)


def pic_version(c):
    page(c)
    c.rect(5, 7, 12, 12, YELLOW, ORANGE)
    c.line(6, 9, 11, 9, INK)


def pic_toolbar(c):
    c.rect(0, 5, 16, 12, SILVER, INK)
    for x in (2, 6, 10):
        c.rect(x, 7, x + 3, 10, BLUE)


def pic_manifest(c):
    page(c)
    c.line(5, 7, 7, 9, GREEN)
    c.line(7, 9, 5, 11, GREEN)
    c.line(9, 11, 11, 11, GREEN)


def pic_cursor(c):
    c.poly([(4, 1), (4, 13), (7, 10), (9, 15), (11, 14), (9, 9), (13, 9)], PAPER, INK)


def pic_user(c):
    page(c)
    for y in (6, 9, 12):
        for x in (5, 8, 11):
            c.set(x, y, BLUE)
            c.set(x, y - 1, BLUE)


def pic_html(c):
    c.rect(2, 2, 14, 14, SKY, BLUE)
    c.line(8, 2, 8, 13, BLUE)
    c.line(2, 8, 13, 8, BLUE)
    c.line(4, 4, 12, 12, GREEN)


# The Toolbox's pictures of the pointer and the control types (74 to 97).
def ctl_pointer(c):
    c.poly([(4, 1), (4, 14), (7, 11), (10, 15), (12, 14), (9, 10), (13, 10)], PAPER, INK)


def ctl_button(c):
    c.rect(1, 4, 15, 12, SILVER, INK)
    c.line(2, 11, 14, 11, GREY)
    c.line(5, 8, 11, 8, INK)


def ctl_check(c):
    c.rect(1, 4, 9, 12, PAPER, INK)
    c.line(3, 8, 4, 10, GREEN)
    c.line(4, 10, 7, 5, GREEN)
    c.line(10, 8, 15, 8, GREY)


def ctl_edit(c):
    c.rect(1, 4, 15, 12, PAPER, INK)
    c.line(3, 6, 3, 10, INK)
    c.line(5, 8, 10, 8, GREY)


def ctl_combo(c):
    c.rect(1, 4, 15, 12, PAPER, INK)
    c.rect(10, 5, 14, 11, SILVER)
    c.poly([(10, 7), (14, 7), (12, 10)], INK)
    c.line(3, 8, 8, 8, GREY)


def ctl_list(c):
    c.rect(1, 1, 15, 15, PAPER, INK)
    c.rect(2, 5, 14, 8, SKY)
    text_lines(c, 3, 3, 13, 5, GREY, 3)


def ctl_group(c):
    c.rect(1, 4, 15, 15, None, GREY)
    c.line(3, 4, 9, 4, PAPER)
    c.line(3, 3, 9, 3, INK)


def ctl_radio(c):
    c.poly([(4, 4), (7, 4), (9, 6), (9, 9), (7, 11), (4, 11), (2, 9), (2, 6)], PAPER, INK)
    c.rect(5, 7, 7, 9, INK)
    c.line(11, 8, 15, 8, GREY)


def ctl_static(c):
    c.line(3, 3, 13, 3, INK)
    c.line(8, 3, 8, 13, INK)
    c.line(6, 13, 10, 13, INK)


def ctl_picture(c):
    c.rect(1, 2, 15, 14, SKY, INK)
    c.poly([(2, 13), (6, 7), (9, 11), (11, 9), (14, 13)], GREEN)
    c.rect(10, 4, 13, 7, YELLOW)


def ctl_scrollbar(c):
    c.rect(5, 1, 11, 15, SILVER, INK)
    c.poly([(6, 4), (10, 4), (8, 2)], INK)
    c.poly([(6, 12), (10, 12), (8, 14)], INK)
    c.rect(6, 6, 10, 10, GREY)


def ctl_slider(c):
    c.line(1, 8, 14, 8, INK)
    c.poly([(6, 4), (10, 4), (10, 10), (8, 12), (6, 10)], SILVER, INK)


def ctl_spin(c):
    c.rect(4, 1, 12, 15, SILVER, INK)
    c.line(4, 8, 11, 8, INK)
    c.poly([(6, 6), (10, 6), (8, 3)], INK)
    c.poly([(6, 10), (10, 10), (8, 13)], INK)


def ctl_progress(c):
    c.rect(1, 5, 15, 11, PAPER, INK)
    for x in (2, 5, 8):
        c.rect(x, 6, x + 2, 10, GREEN)


def ctl_hotkey(c):
    c.rect(1, 4, 15, 12, PAPER, INK)
    c.line(3, 6, 3, 10, BLUE)
    c.line(3, 8, 5, 6, BLUE)
    c.line(3, 8, 5, 10, BLUE)
    c.line(7, 8, 9, 8, INK)
    c.line(8, 7, 8, 9, INK)
    c.line(11, 6, 13, 6, BLUE)
    c.line(11, 6, 11, 10, BLUE)
    c.line(11, 10, 13, 10, BLUE)


def ctl_listview(c):
    c.rect(1, 1, 15, 15, PAPER, INK)
    for y in (3, 7, 11):
        c.rect(3, y, 5, y + 2, BLUE)
        c.line(7, y + 1, 13, y + 1, GREY)


def ctl_treeview(c):
    c.rect(1, 1, 15, 15, PAPER, INK)
    c.line(4, 4, 4, 12, GREY)
    c.line(4, 8, 7, 8, GREY)
    c.line(4, 12, 7, 12, GREY)
    c.rect(3, 3, 6, 5, BLUE)
    c.rect(8, 7, 13, 9, BLUE)
    c.rect(8, 11, 13, 13, BLUE)


def ctl_tab(c):
    c.rect(1, 5, 15, 15, PAPER, INK)
    c.rect(1, 2, 7, 6, PAPER, INK)
    c.rect(7, 3, 12, 6, SILVER, INK)
    c.line(2, 5, 6, 5, PAPER)


def ctl_animation(c):
    c.rect(1, 3, 15, 13, INK)
    for x in (2, 6, 10):
        c.rect(x, 5, x + 3, 11, SKY)


def ctl_richedit(c):
    c.rect(1, 2, 15, 14, PAPER, INK)
    c.line(3, 5, 8, 5, RED)
    c.line(3, 8, 12, 8, BLUE)
    c.line(3, 11, 10, 11, GREEN)


def ctl_datetime(c):
    c.rect(1, 4, 15, 12, PAPER, INK)
    c.rect(10, 5, 14, 11, SILVER)
    c.poly([(10, 7), (14, 7), (12, 10)], INK)
    c.line(3, 8, 8, 8, BLUE)


def ctl_calendar(c):
    c.rect(1, 1, 15, 15, PAPER, INK)
    c.rect(2, 2, 14, 4, RED)
    for y in (6, 9, 12):
        for x in (3, 6, 9, 12):
            c.set(x, y, GREY)
    c.rect(8, 8, 11, 11, None, BLUE)


def ctl_ipaddress(c):
    c.rect(1, 4, 15, 12, PAPER, INK)
    for x in (5, 8, 11):
        c.set(x, 10, INK)
    c.line(2, 8, 4, 8, GREY)


def ctl_custom(c):
    c.rect(1, 1, 15, 15, SKY, INK)
    c.poly([(8, 3), (13, 8), (8, 13), (3, 8)], ORANGE, INK)


STRIP = {
    0: pic_copy, 1: pic_cut, 3: pic_redo, 4: pic_undo, 5: pic_symbols, 7: pic_new, 8: pic_open, 9: pic_paste,
    10: pic_code, 98: pic_custom, 99: pic_bitmap, 100: pic_icon, 101: pic_menu, 102: pic_dialog,
    103: pic_strings, 104: pic_accel, 105: pic_version, 106: pic_toolbar, 107: lambda c: folder(c, False),
    108: lambda c: folder(c, True), 109: pic_manifest, 110: pic_cursor, 112: pic_user, 125: pic_save,
    131: pic_html,
    74: ctl_pointer, 75: ctl_button, 76: ctl_check, 77: ctl_edit, 78: ctl_combo, 79: ctl_list,
    80: ctl_group, 81: ctl_radio, 82: ctl_static, 83: ctl_picture, 84: ctl_scrollbar, 85: ctl_slider,
    86: ctl_spin, 87: ctl_progress, 88: ctl_hotkey, 89: ctl_listview, 90: ctl_treeview, 91: ctl_tab,
    92: ctl_animation, 93: ctl_richedit, 94: ctl_datetime, 95: ctl_calendar, 96: ctl_ipaddress,
    97: ctl_custom,
}
STRIP_SLOTS = 133


def png(canvas):
    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in canvas.px)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', canvas.w, canvas.h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def dib32(canvas):
    """A 32-bit icon image: header (height doubled), BGRA rows bottom-up, AND mask."""
    w, h = canvas.w, canvas.h
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(canvas.px) for p in row)
    stride = ((w + 31) // 32) * 4
    mask = b''
    for row in reversed(canvas.px):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + xor + mask


def dib1(canvas):
    """A monochrome cursor image: black and white ink, transparent elsewhere."""
    w, h = canvas.w, canvas.h
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    stride = ((w + 31) // 32) * 4
    xor, mask = b'', b''
    for row in reversed(canvas.px):
        xb, mb = bytearray(stride), bytearray(stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                mb[x // 8] |= 0x80 >> (x % 8)
            elif p[0] > 128:
                xb[x // 8] |= 0x80 >> (x % 8)
        xor += bytes(xb)
        mask += bytes(mb)
    return header + palette + xor + mask


def group_file(kind, images):
    """An .ico (kind 1) or .cur (kind 2) file; images are (canvas, data, x, y)."""
    out = struct.pack('<HHH', 0, kind, len(images))
    offset = 6 + 16 * len(images)
    body = b''
    for canvas, data, a, b in images:
        colours = 2 if kind == 2 else 0
        out += struct.pack('<BBBBHHII', canvas.w % 256, canvas.h % 256, colours, 0, a, b, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def document_icon(size):
    c = Canvas(size, size)
    s = size / 16
    c.poly([(int(3 * s), int(1 * s)), (int(10 * s), int(1 * s)), (int(13 * s), int(4 * s)), (int(13 * s), int(15 * s) - 1),
            (int(3 * s), int(15 * s) - 1)], PAPER, INK)
    small = Canvas(16, 16)
    pic_dialog(small)
    inner = Canvas(size, size)
    k = max(1, size // 32)
    for y in range(16):
        for x in range(16):
            if small.px[y][x][3]:
                for dy in range(k):
                    for dx in range(k):
                        inner.set(int(4 * s) + x * k // 2 + dx, int(5 * s) + y * k // 2 + dy, small.px[y][x])
    c.blit(inner, 0, 0)
    c.rect(int(8 * s), int(11 * s), int(15 * s), int(15 * s), RED, INK)
    return c


def dialog_icon(size):
    c = Canvas(size, size)
    k = size // 16
    small = Canvas(16, 16)
    pic_dialog(small)
    for y in range(16):
        for x in range(16):
            if small.px[y][x][3]:
                for dy in range(k):
                    for dx in range(k):
                        c.set(x * k + dx, y * k + dy, small.px[y][x])
    return c


W, B = (255, 255, 255), (0, 0, 0)


def pointer(c, ox=0, oy=0):
    pts = [(0, 0), (0, 15), (4, 11), (7, 17), (9, 16), (6, 10), (11, 10)]
    c.poly([(x + ox, y + oy) for x, y in pts], W, B)


def cur_arrows(c, horizontal, vertical):
    if horizontal:
        c.poly([(4, 16), (9, 11), (9, 14), (22, 14), (22, 11), (27, 16), (22, 21), (22, 18), (9, 18), (9, 21)], W, B)
    if vertical:
        c.poly([(16, 4), (21, 9), (18, 9), (18, 22), (21, 22), (16, 27), (11, 22), (14, 22), (14, 9), (11, 9)], W, B)


CURSORS = {
    # number: (drawing, hotspot)
    104: (lambda c: (pointer(c), c.rect(12, 18, 22, 26, W, B)), (0, 0)),             # drag a control
    105: (lambda c: (pointer(c), c.rect(13, 17, 22, 26, W, B), c.line(17, 19, 17, 24, B), c.line(15, 21, 20, 21, B)), (0, 0)),  # copy
    106: (lambda c: cur_arrows(c, True, False), (16, 16)),                           # size west-east
    107: (lambda c: cur_arrows(c, False, True), (16, 16)),                           # size north-south
    108: (lambda c: (cur_arrows(c, True, False), cur_arrows(c, False, True)), (16, 16)),  # move
    111: (lambda c: (c.rect(9, 15, 23, 17, B), c.poly([(16, 4), (21, 10), (11, 10)], W, B), c.poly([(16, 28), (21, 22), (11, 22)], W, B)), (16, 16)),  # split rows
    112: (lambda c: (c.rect(15, 9, 17, 23, B), c.poly([(4, 16), (10, 11), (10, 21)], W, B), c.poly([(28, 16), (22, 11), (22, 21)], W, B)), (16, 16)),  # split columns
    113: (lambda c: (c.line(16, 2, 16, 30, B), c.line(2, 16, 30, 16, B), c.rect(19, 19, 27, 25, W, B)), (16, 16)),  # draw a control
    114: (lambda c: (pointer(c), c.rect(12, 16, 24, 27, W, B), c.rect(12, 16, 24, 19, B)), (0, 0)),  # drag a panel
    115: (lambda c: (c.poly([(8, 2), (14, 2), (18, 6), (18, 12), (14, 16), (8, 16), (4, 12), (4, 6)], W, B),
                     c.line(16, 15, 26, 25, B), c.line(17, 15, 27, 25, B), c.line(8, 9, 14, 9, B), c.line(11, 6, 11, 12, B)), (11, 9)),  # zoom
    126: (lambda c: (c.poly([(2, 29), (4, 23), (22, 5), (26, 9), (8, 27)], W, B), c.line(4, 23, 8, 27, B)), (2, 29)),  # pencil
}


def logo():
    c = Canvas(32, 32)
    c.rect(0, 0, 32, 32, SKY)
    c.rect(3, 5, 29, 27, PAPER, INK)
    c.rect(4, 6, 28, 10, BLUE)
    c.rect(6, 13, 18, 16, SILVER, INK)
    c.rect(6, 19, 18, 22, SILVER, INK)
    c.rect(21, 21, 27, 25, SILVER, INK)
    return c


def bmp24(canvas):
    w, h = canvas.w, canvas.h
    stride = (w * 3 + 3) & ~3
    rows = b''
    for row in reversed(canvas.px):
        line = b''.join(bytes((p[2], p[1], p[0])) if p[3] else bytes((255, 255, 255)) for p in row)
        rows += line + b'\0' * (stride - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + len(header) + len(rows), 0, 0, 54) + header + rows


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def main():
    strip = Canvas(16 * STRIP_SLOTS, 16)
    for index, draw in STRIP.items():
        c = Canvas(16, 16)
        draw(c)
        strip.blit(c, 16 * index, 0)
    write('strip.png', png(strip))
    for name, make in (('document.ico', document_icon), ('dialog.ico', dialog_icon)):
        images = [(make(s), None) for s in (16, 32)]
        write(name, group_file(1, [(c, dib32(c), 1, 32) for c, _ in images]))
    for number, (draw, (hx, hy)) in CURSORS.items():
        c = Canvas(32, 32)
        draw(c)
        write('cursor%d.cur' % number, group_file(2, [(c, dib1(c), hx, hy)]))
    write('logo.bmp', bmp24(logo()))


if __name__ == '__main__':
    main()
