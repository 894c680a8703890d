#!/usr/bin/env python3
"""Writes the settings dialogs' and file kinds' artwork: 16x16 icons and the
new-item dialog's 18x18 image strip. Run it in this folder; the outputs are
committed beside it."""
import struct

# Small glyphs drawn on the icons, 8x8, '#' set.
GLYPHS = {
    'page': ["######..", "#....##.", "#.....#.", "#.###.#.", "#.....#.", "#.###.#.", "#.....#.", "#######."],
    'gear': ["...##...", ".######.", ".##..##.", "###..###", "###..###", ".##..##.", ".######.", "...##..."],
    'chain': ["........", ".###....", "#...#...", "#..####.", ".####..#", "...#...#", "....###.", "........"],
    'box': ["........", "########", "#......#", "#.####.#", "#......#", "#.####.#", "#......#", "########"],
    'star': ["...#....", "...#....", "#######.", ".#####..", "..###...", ".##.##..", "##...##.", "........"],
    'z': ["########", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "########"],
}


def icon(color, glyph):
    """32-bit 16x16 icon: a rounded square of colour with a white glyph."""
    w = h = 16
    rows = []
    g = GLYPHS[glyph]
    for y in range(h):
        row = []
        for x in range(w):
            corner = (x in (0, 15) and y in (0, 15))
            if corner:
                row.append((0, 0, 0, 0))
                continue
            gx, gy = (x - 4), (y - 4)
            on = 0 <= gx < 8 and 0 <= gy < 8 and g[gy][gx] == '#'
            r, gg, b = (255, 255, 255) if on else color
            row.append((b, gg, r, 255))
        rows.append(row)
    xor = b''.join(bytes(c for px in rows[h - 1 - y] for c in px) for y in range(h))
    mask = b''.join(bytes([0, 0, 0, 0]) for _ in range(h))  # alpha decides
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(image), 22) + image


def strip(colors_glyphs, size=18):
    """24-bit strip of size x size images on a magenta mask colour."""
    n = len(colors_glyphs)
    w, h = size * n, size
    stride = (w * 3 + 3) // 4 * 4
    pix = [[(255, 0, 255)] * w for _ in range(h)]
    for i, (color, glyph) in enumerate(colors_glyphs):
        g = GLYPHS[glyph]
        for y in range(1, size - 1):
            for x in range(1, size - 1):
                gx, gy = (x - 5), (y - 5)
                on = 0 <= gx < 8 and 0 <= gy < 8 and g[gy][gx] == '#'
                pix[y][i * size + x] = (255, 255, 255) if on else color
    data = b''
    for y in range(h - 1, -1, -1):
        line = b''.join(bytes((b, g, r)) for (r, g, b) in pix[y])
        data += line + b'\0' * (stride - len(line))
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 0, 0, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + 40 + len(data), 0, 0, 54) + info + data


ICONS = {
    # Option pages' tree icons.
    'opt_editor': ((40, 120, 200), 'page'),       # 328
    'opt_linker': ((120, 80, 160), 'chain'),      # 329
    'opt_tool': ((60, 140, 90), 'gear'),          # 331
    'opt_common': ((200, 140, 40), 'star'),       # 383
    # New-item pages' tree icons.
    'new_solution': ((150, 60, 150), 'box'),      # 378
    'new_file': ((40, 120, 200), 'page'),         # 379
    'new_project': ((60, 140, 90), 'box'),        # 381
    # The seven file kinds.
    'kind_zsl': ((150, 60, 150), 'z'), 'kind_zpr': ((60, 140, 90), 'z'), 'kind_zmp': ((40, 120, 200), 'z'),
    'kind_zmh': ((80, 160, 220), 'z'), 'kind_zam': ((190, 70, 50), 'z'), 'kind_zah': ((220, 120, 90), 'z'),
    'kind_zfl': ((200, 160, 30), 'z'),
}

if __name__ == '__main__':
    for name, (color, glyph) in ICONS.items():
        with open(name + '.ico', 'wb') as f:
            f.write(icon(color, glyph))
    # 0 solution, 1 project, 2 (spare), 3 assembly, 4 assembly header,
    # 5 intermediate-language header, 6 intermediate-language code, 7 form.
    with open('new_items.bmp', 'wb') as f:
        f.write(strip([((150, 60, 150), 'box'), ((60, 140, 90), 'box'), ((128, 128, 128), 'page'),
                       ((190, 70, 50), 'z'), ((220, 120, 90), 'z'), ((80, 160, 220), 'z'), ((40, 120, 200), 'z'),
                       ((200, 160, 30), 'page')]))
