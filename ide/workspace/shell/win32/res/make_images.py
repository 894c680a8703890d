#!/usr/bin/env python3
"""Draws ZLIDE's toolbar strips, tree images, the program's and panes' icons as small BMP and ICO
files (our own pixels, no outside artwork). The generated files are
committed beside this script; run it again after changing a picture:

    python3 ide/workspace/shell/win32/res/make_images.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MASK = (255, 0, 255)  # transparent colour of the toolbar and tree strips

# Colours.
K = (0, 0, 0)
W = (255, 255, 255)
G = (128, 128, 128)
L = (192, 192, 192)
B = (0, 64, 160)
C = (0, 128, 192)
Y = (240, 200, 64)
O = (200, 128, 0)
R = (192, 32, 32)
N = (0, 128, 0)
P = (120, 40, 160)
T = (0, 128, 128)

# A 3x5 pixel font for the labels of the symbol and instruction buttons.
FONT = {
    'A': "010101111101101", 'B': "110101110101110", 'C': "011100100100011", 'D': "110101101101110",
    'E': "111100110100111", 'F': "111100110100100", 'G': "011100101101011", 'H': "101101111101101",
    'I': "111010010010111", 'J': "001001001101010", 'K': "101101110101101", 'L': "100100100100111",
    'M': "101111111101101", 'N': "110101101101101", 'O': "010101101101010", 'P': "110101110100100",
    'Q': "010101101110011", 'R': "110101110101101", 'S': "011100010001110", 'T': "111010010010010",
    'U': "101101101101111", 'V': "101101101101010", 'W': "101101111111101", 'X': "101101010101101",
    'Y': "101101010010010", 'Z': "111001010100111", '0': "111101101101111", '1': "010110010010111",
    '2': "110001010100111", '3': "110001010001110", '4': "101101111001001", '5': "111100110001110",
    '6': "011100111101111", '7': "111001010010010", '8': "111101111101111", '9': "111101111001110",
    '/': "001001010100100", '*': "000101010101000", '+': "000010111010000", '-': "000000111000000",
    '.': "000000000000010", '<': "001010100010001", '>': "100010001010100", '=': "000111000111000",
    '"': "101101000000000", "'": "010010000000000", '^': "010101000000000", '?': "110001010000010",
    '&': "010101010101011", '~': "000011110000000", '#': "101111101111101", ':': "000010000010000",
    '!': "010010010000010", '(': "001010010010001", ')': "100010010010100", '[': "011010010010011",
    ']': "110010010010110", '%': "101001010100101", '|': "010010010010010",
}


class Image:
    def __init__(self, w=16, h=16, fill=MASK):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                if border and edge is not None:
                    self.set(x, y, edge)
                elif fill is not None:
                    self.set(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, s, c, y=5):
        width = 4 * len(s) - 1
        x = (self.w - width) // 2
        for ch in s:
            bits = FONT.get(ch.upper(), FONT['?'])
            for i, b in enumerate(bits):
                if b == '1':
                    self.set(x + i % 3, y + i // 3, c)
            x += 4


def page(im, x=3, y=1, w=9, h=13, fill=W):
    im.rect(x, y, x + w, y + h, fill, K)


def folder(im, open_=False):
    im.rect(1, 4, 14, 13, Y, O)
    im.rect(1, 3, 6, 4, Y, O)
    if open_:
        for i in range(6):
            im.line(3 + i // 2, 8 + i, 15 - i // 3, 8 + i, Y if i else O)
        im.line(3, 8, 15, 8, O)


def disk(im, dx=0, dy=0):
    im.rect(1 + dx, 1 + dy, 13 + dx, 13 + dy, B, K)
    im.rect(4 + dx, 2 + dy, 10 + dx, 6 + dy, W, None)
    im.rect(4 + dx, 9 + dy, 10 + dx, 13 + dy, L, None)


PICTURES = {}


def picture(*ids):
    def reg(f):
        for i in ids:
            PICTURES[i] = f
        return f
    return reg


@picture('new')
def _new(im):
    page(im)
    im.line(9, 1, 12, 4, K)
    im.rect(12, 0, 14, 2, Y)


@picture('open')
def _open(im):
    folder(im, True)


@picture('save')
def _save(im):
    disk(im, 1, 1)


@picture('saveall')
def _saveall(im):
    disk(im, 2, 2)
    im.rect(0, 0, 10, 2, B, K)
    im.rect(0, 0, 2, 10, B, K)


@picture('cut')
def _cut(im):
    im.line(4, 1, 10, 9, K)
    im.line(11, 1, 5, 9, K)
    for cx in (4, 11):
        im.rect(cx - 2, 10, cx + 1, 13, None, B)


@picture('copy')
def _copy(im):
    page(im, 1, 1, 8, 10)
    page(im, 6, 4, 8, 10)
    for y in (7, 9, 11):
        im.line(8, y, 12, y, B)


@picture('paste')
def _paste(im):
    im.rect(1, 2, 11, 14, O, K)
    im.rect(4, 1, 8, 3, L, K)
    page(im, 7, 6, 7, 9)


@picture('options')
def _options(im):
    for x0, y0, x1, y1 in ((7, 1, 8, 14), (1, 7, 14, 8), (3, 3, 12, 12), (12, 3, 3, 12)):
        im.line(x0, y0, x1, y1, G)
    im.rect(4, 4, 11, 11, L, K)
    im.rect(6, 6, 9, 9, W, K)


@picture('about')
def _about(im):
    im.rect(2, 1, 13, 14, C, B)
    im.text('?', W, 4)


@picture('dialog')
def _dialog(im):
    im.rect(1, 2, 14, 13, W, K)
    im.rect(1, 2, 14, 4, B, K)
    im.rect(9, 10, 12, 11, L, K)
    im.rect(3, 6, 8, 7, None, G)


@picture('build')
def _build(im):
    im.rect(1, 8, 6, 12, O, K)
    im.rect(6, 8, 11, 12, O, K)
    im.rect(3, 4, 8, 8, O, K)
    im.line(11, 2, 14, 5, N)
    im.line(14, 5, 11, 8, N)


@picture('buildall')
def _buildall(im):
    for x, y in ((1, 9), (6, 9), (3, 5), (8, 5), (5, 1)):
        im.rect(x, y, x + 5, y + 4, O, K)


@picture('compile')
def _compile(im):
    page(im, 2, 1, 8, 13)
    for y in (4, 6, 8):
        im.line(4, y, 8, y, B)
    im.line(10, 10, 14, 10, N)
    im.line(12, 8, 14, 10, N)
    im.line(12, 12, 14, 10, N)


@picture('link')
def _link(im):
    im.rect(1, 5, 8, 10, None, G)
    im.rect(7, 5, 14, 10, None, K)
    im.line(5, 7, 10, 7, B)
    im.line(5, 8, 10, 8, B)


@picture('run')
def _run(im):
    for i in range(7):
        im.line(4 + i, 2 + i, 4 + i, 13 - i, N)


@picture('mode')
def _mode(im):
    im.rect(1, 4, 14, 11, W, K)
    im.line(10, 7, 12, 7, K)
    im.set(11, 8, K)


@picture('indent')
def _indent(im):
    for y in (2, 5, 8, 11, 14):
        im.line(7 if y in (5, 8, 11) else 1, y, 14, y, K)
    im.line(1, 6, 4, 8, B)
    im.line(1, 10, 4, 8, B)


@picture('outdent')
def _outdent(im):
    for y in (2, 5, 8, 11, 14):
        im.line(7 if y in (5, 8, 11) else 1, y, 14, y, K)
    im.line(4, 6, 1, 8, B)
    im.line(4, 10, 1, 8, B)


@picture('comment')
def _comment(im):
    im.text('//', N, 2)
    im.line(2, 11, 13, 11, K)
    im.line(2, 13, 10, 13, K)


@picture('uncomment')
def _uncomment(im):
    im.text('//', G, 2)
    im.line(3, 1, 12, 8, R)
    im.line(2, 11, 13, 11, K)
    im.line(2, 13, 10, 13, K)


@picture('jump')
def _jump(im):
    im.text('L', K, 5)
    im.line(10, 4, 14, 8, B)
    im.line(14, 8, 10, 12, B)


@picture('properties')
def _properties(im):
    page(im, 2, 1, 11, 13)
    for y in (4, 7, 10):
        im.rect(4, y, 5, y + 1, B)
        im.line(7, y, 11, y, K)


@picture('solution')
def _solution(im):
    im.rect(1, 2, 14, 13, W, P)
    im.rect(1, 2, 14, 4, P, P)
    im.rect(3, 7, 6, 10, C, B)
    im.rect(9, 7, 12, 10, C, B)


@picture('project')
def _project(im):
    im.rect(1, 2, 14, 13, W, B)
    im.rect(1, 2, 14, 4, B, B)
    im.text('Z', B, 7)


@picture('folder')
def _folder(im):
    folder(im)


@picture('folderopen')
def _folderopen(im):
    folder(im, True)


@picture('document')
def _document(im):
    page(im)
    for y in (4, 6, 8, 10):
        im.line(5, y, 10, y, G)


@picture('chevron')
def _chevron(im):
    for dx in (0, 4):
        im.line(4 + dx, 5, 6 + dx, 7, K)
        im.line(6 + dx, 7, 4 + dx, 9, K)
    im.line(4, 12, 10, 12, K)


def window(im, x0=1, y0=1, x1=14, y1=13):
    """A small window: a frame with a blue title bar."""
    im.rect(x0, y0, x1, y1, W, K)
    im.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 2, B)


def magnet(im, x, y):
    """A red horseshoe magnet, 5 x 5, opening downwards, with grey poles."""
    im.rect(x, y, x + 4, y + 1, R)
    im.rect(x, y, x, y + 4, R)
    im.rect(x + 4, y, x + 4, y + 4, R)
    im.set(x, y + 4, G)
    im.set(x + 4, y + 4, G)


def dots(im, x0, y0, x1, y1, step=3, c=G):
    for y in range(y0, y1 + 1, step):
        for x in range(x0, x1 + 1, step):
            im.set(x, y, c)


def margins(im):
    """A window with its inner margin drawn dashed."""
    window(im)
    for x in range(3, 13, 2):
        im.set(x, 5, C)
        im.set(x, 11, C)
    for y in range(5, 12, 2):
        im.set(3, y, C)
        im.set(12, y, C)


@picture('formtest')
def _formtest(im):
    window(im, 0, 0, 11, 10)
    for k in range(5):  # a green "run" triangle over the window's corner
        im.line(8 + k, 5 + k, 8 + k, 13 - k, N)
    im.line(7, 4, 7, 14, K)
    im.line(7, 4, 12, 9, K)
    im.line(7, 14, 12, 9, K)


@picture('showmargins')
def _showmargins(im):
    margins(im)


@picture('snapmargins')
def _snapmargins(im):
    margins(im)
    magnet(im, 6, 7)


@picture('showgrid')
def _showgrid(im):
    im.rect(1, 1, 14, 13, W, K)
    dots(im, 3, 3, 12, 12)


@picture('snapgrid')
def _snapgrid(im):
    im.rect(1, 1, 14, 13, W, K)
    dots(im, 3, 3, 12, 12)
    magnet(im, 8, 7)


def aligned(im, side):
    """Two boxes of different lengths against a black edge line."""
    if side in ('left', 'right'):
        edge = 1 if side == 'left' else 14
        im.line(edge, 1, edge, 13, K)
        for (y0, y1, length) in ((3, 6, 10), (8, 11, 6)):
            x0 = edge + 1 if side == 'left' else edge - length
            im.rect(x0, y0, x0 + length - 1, y1, C, B)
    else:
        edge = 1 if side == 'top' else 13
        im.line(1, edge, 14, edge, K)
        for (x0, x1, length) in ((3, 6, 10), (9, 12, 6)):
            y0 = edge + 1 if side == 'top' else edge - length
            im.rect(x0, y0, x1, y0 + length - 1, C, B)


for _side in ('left', 'right', 'top', 'bottom'):
    PICTURES['align' + _side] = (lambda side: lambda im: aligned(im, side))(_side)


def labelled(label, colour):
    def draw(im):
        im.rect(0, 2, 15, 13, W, L)
        im.text(label, colour, 5)
    return draw


# The toolbars: (resource id, [(command, picture or (label, colour))]).
STANDARD = [(32903, 'new'), (32916, 'open'), (57603, 'save'), (33084, 'saveall'), (57635, 'cut'),
            (57634, 'copy'), (57637, 'paste'), (32786, 'options'), (57664, 'about')]
STANDARD_HC = STANDARD[:7] + [(33082, 'dialog')] + STANDARD[7:]
BUILD = [(32783, 'build'), (32781, 'buildall'), (32780, 'compile'), (32782, 'link'), (32784, 'run'),
         (32785, 'mode')]
SYMBOLS = [(32812, ('//', N)), (32813, ('/*', N)), (32815, ('INC', C)), (32816, ('LIB', C)),
           (32817, ('DAT', R)), (32818, ('RO', R)), (32819, ('RES', R)), (32824, ('COD', R)),
           (33106, ('REF', R)), (32825, ('STR', B)), (32826, ('UNI', B)), (32827, ('ENU', B)),
           (32828, ('TYP', B)), (32829, ('DEF', P)), (32830, ('SZ', T)), (32831, ('HEX', T)),
           (32832, ('ENT', B)), (32833, ('FN', B)), (32834, ('LBL', B)), (32835, ('&', K)),
           (32836, ('[]', K)), (32837, (':', K)), (32838, ('BLK', G)), (32840, ('...', G)),
           (32841, ('^', G)), (32892, ("'", R)), (32893, ('"', R))]
INSTRUCTIONS = [(32842, ('IF', B)), (32843, ('ELS', B)), (32844, ('OR', B)), (32845, ('AND', B)),
                (32846, ('NEG', B)), (32847, ('CAL', N)), (32849, ('RET', N)), (32851, ('JMP', N)),
                (32853, ('EXT', N)), (32854, ('BRK', N)), (32855, ('CON', N)), (32856, ('INT', N)),
                (32857, ('HLT', N)), (32858, ('PSH', P)), (32860, ('POP', P)), (32861, ('FLG', P)),
                (32862, ('SET', P)), (32863, ('ENT', P)), (32864, ('LEV', P)), (32865, ('CMP', P)),
                (32866, ('XCH', P)), (32867, ('STR', P)), (32868, ('WT', P)), (32869, ('NOP', P)),
                (32870, ('A', R)), (32871, ('B', R)), (32872, ('>=', R)), (32873, ('<=', R)),
                (32874, ('O', R)), (32875, ('P', R)), (32876, ('Z', R)), (32877, ('FWT', T)),
                (32878, ('FNP', T)), (32879, ('RND', T)), (32880, ('SQR', T)), (32881, ('PI', T)),
                (32882, ('LOG', T)), (32883, ('LN', T)), (32884, ('POW', T)), (32887, ('*', T)),
                (32889, ('/', T)), (32890, ('+-', T))]
EDITVIEW = [(33131, 'indent'), (33132, 'outdent'), (33133, 'comment'), (33134, 'uncomment'), (33129, 'jump')]
FORMEDIT = [(33184, 'formtest'), (33188, 'snapmargins'), (33187, 'showmargins'), (33148, 'snapgrid'),
            (33149, 'showgrid'), (33150, 'alignleft'), (33151, 'alignright'), (33152, 'aligntop'),
            (33153, 'alignbottom')]


def draw(item):
    im = Image(16, 15)
    _, what = item
    if isinstance(what, tuple):
        labelled(*what)(im)
    else:
        PICTURES[what](im)
    return im


def write_bmp(path, images, height):
    w = 16 * len(images)
    stride = (w * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for im in images:
            for x in range(16):
                r, g, b = im.px[y][x]
                row += bytes((b, g, r))
        rows.append(bytes(row) + b'\0' * (stride - len(row)))
    data = b''.join(rows)
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def write_ico(path, im_for_size):
    """One ICO file with 16x16 and 32x32 images, 32-bit with an AND mask."""
    entries, blobs = [], []
    for size in (16, 32):
        im = im_for_size(size)
        xor = bytearray()
        and_stride = (size + 31) // 32 * 4
        andmask = bytearray()
        for y in range(size - 1, -1, -1):
            bits = 0
            row = bytearray(and_stride)
            for x in range(size):
                c = im.px[y][x]
                transparent = c == MASK
                xor += bytes((0, 0, 0, 0)) if transparent else bytes((c[2], c[1], c[0], 255))
                if transparent:
                    row[x // 8] |= 0x80 >> (x % 8)
            andmask += row
        info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
        blobs.append(info + bytes(xor) + bytes(andmask))
    offset = 6 + 16 * len(blobs)
    out = struct.pack('<HHH', 0, 1, len(blobs))
    for size, blob in zip((16, 32), blobs):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(out + b''.join(blobs))


def scaled(picture_name, badge=None):
    def make(size):
        small = Image(16, 16)
        PICTURES[picture_name](small)
        if badge:
            small.rect(8, 9, 15, 15, badge[1], K)
            small.text(badge[0], W, 10)
        if size == 16:
            return small
        big = Image(size, size)
        for y in range(size):
            for x in range(size):
                big.px[y][x] = small.px[y * 16 // size][x * 16 // size]
        return big
    return make


def main():
    strips = {128: STANDARD, 129: STANDARD_HC, 355: BUILD, 352: SYMBOLS, 354: INSTRUCTIONS, 391: EDITVIEW,
              421: FORMEDIT}
    for rid, items in strips.items():
        write_bmp(os.path.join(HERE, 'toolbar%d.bmp' % rid), [draw(i) for i in items], 15)
    write_bmp(os.path.join(HERE, 'customize.bmp'), [draw((219, 'chevron'))], 15)
    write_bmp(os.path.join(HERE, 'fileview169.bmp'), [draw((135, 'properties'))], 15)
    tree = []
    for name in ('solution', 'project', 'folder', 'folderopen', 'document'):
        im = Image(16, 16)
        PICTURES[name](im)
        tree.append(im)
    write_bmp(os.path.join(HERE, 'tree367.bmp'), tree, 16)
    icons = {
        'zlide.ico': scaled('project'),
        'pane_output.ico': scaled('document'),
        'pane.ico': scaled('properties'),
    }
    for name, make in icons.items():
        write_ico(os.path.join(HERE, name), make)


if __name__ == '__main__':
    main()
