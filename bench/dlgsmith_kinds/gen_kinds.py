#!/usr/bin/env python3
"""Writes a .res rich in the kinds with a model: string blocks (the given
number of strings), menus with popups, accelerator tables and icon groups
(each a 32 x 32 DIB image and a 48 x 48 PNG image).

   gen_kinds.py STRINGS MENUS ACCEL_TABLES OUT.res [ICON_GROUPS]
"""
import struct
import sys
import zlib


def entry(type_id, name_id, data, lang=0x409):
    header = struct.pack('<HHHH', 0xFFFF, type_id, 0xFFFF, name_id)
    header += struct.pack('<IHHII', 0, 0x1030, lang, 0, 0)
    out = struct.pack('<II', len(data), 8 + len(header)) + header + data
    return out + b'\0' * (-len(out) % 4)


def text(s):
    return s.encode('utf-16-le') + b'\0\0'


def menu(n):
    data = struct.pack('<HH', 0, 0)
    for p in range(3):
        data += struct.pack('<H', 0x10 | (0x80 if p == 2 else 0)) + text('&Popup %d' % p)
        for i in range(8):
            data += struct.pack('<HH', 0x80 if i == 7 else 0, 1000 + i) + text('Item %d\tCtrl+%d' % (i, i))
    return data


def dib_icon(w, h, seed):
    rows = bytes((seed + i) % 256 for i in range(w * h * 4))
    mask = b'\0' * (((w + 31) // 32) * 4 * h)
    return struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0) + rows + mask


def png_icon(w, h, seed):
    raw = b''.join(b'\0' + bytes((seed + x * y) % 256 for x in range(w * 4)) for y in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def main():
    strings, menus, accels, path = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    icons = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    out = bytearray(32)
    out[4:8] = struct.pack('<I', 32)
    out[8:12] = struct.pack('<HH', 0xFFFF, 0)
    out[12:16] = struct.pack('<HH', 0xFFFF, 0)
    # out stays a bytearray: it grows in place, where adding to bytes copies
    # the whole file for every resource.
    for block in range((strings + 15) // 16):
        data = b''
        for slot in range(16):
            s = ('String number %d' % (block * 16 + slot)).encode('utf-16-le')
            data += struct.pack('<H', len(s) // 2) + s
        out += entry(6, block + 1, data)
    for m in range(menus):
        out += entry(4, m + 1, menu(m))
    for a in range(accels):
        data = b''
        for k in range(20):
            data += struct.pack('<HHHH', 0x01 | (0x80 if k == 19 else 0), 0x70 + k % 12, 2000 + k, 0)
        out += entry(9, a + 1, data)
    for g in range(icons):
        images = [(32, dib_icon(32, 32, g)), (48, png_icon(48, 48, g))]
        group = struct.pack('<HHH', 0, 1, len(images))
        for k, (size, data) in enumerate(images):
            image_id = 2 * g + k + 1
            out += entry(3, image_id, data)
            group += struct.pack('<BBBBHHIH', size, size, 0, 0, 1, 32, len(data), image_id)
        out += entry(14, g + 1, group)
    with open(path, 'wb') as f:
        f.write(out)


main()
