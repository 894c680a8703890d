#!/usr/bin/env python3
"""Prints the dialogs of a .res file: one line per dialog (name, x, y, cx,
cy) and one per control (id, class, x, y, cx, cy, style), in template
order, dialogs sorted by name; an independent reader for the wine tests.
The six predefined classes print as their atoms whether a template names
them by atom or by name (the dialog manager treats both alike).
res_dialogs.py FILE"""
import struct
import sys


def name_at(data, pos):
    if struct.unpack_from('<H', data, pos)[0] == 0xFFFF:
        return '#%d' % struct.unpack_from('<H', data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from('<H', data, end)[0] != 0:
        end += 2
    return data[pos:end].decode('utf-16-le').upper(), end + 2


def sz_or_ord(data, pos):
    first = struct.unpack_from('<H', data, pos)[0]
    if first == 0xFFFF:
        return '#%d' % struct.unpack_from('<H', data, pos + 2)[0], pos + 4
    if first == 0:
        return '', pos + 2
    return name_at(data, pos)


ATOMS = {'BUTTON': '#128', 'EDIT': '#129', 'STATIC': '#130', 'LISTBOX': '#131', 'SCROLLBAR': '#132',
         'COMBOBOX': '#133'}


def dialog(name, d):
    out = []
    extended = struct.unpack_from('<HH', d, 0) == (1, 0xFFFF)
    if extended:
        _, _, _help, ex, style, count, x, y, cx, cy = struct.unpack_from('<HHIIIHhhhh', d, 0)
        pos = 26
    else:
        style, ex, count, x, y, cx, cy = struct.unpack_from('<IIHhhhh', d, 0)
        pos = 18
    out.append('dialog %s %d %d %d %d' % (name, x, y, cx, cy))
    _menu, pos = sz_or_ord(d, pos)
    _cls, pos = sz_or_ord(d, pos)
    _title, pos = sz_or_ord(d, pos)
    if style & 0x40:  # DS_SETFONT
        pos += 6 if extended else 2
        _face, pos = sz_or_ord(d, pos)
    for _ in range(count):
        pos = (pos + 3) & ~3
        if extended:
            _help, cex, cstyle, x, y, cx, cy, cid = struct.unpack_from('<IIIhhhhI', d, pos)
            pos += 24
        else:
            cstyle, cex, x, y, cx, cy, cid = struct.unpack_from('<IIhhhhH', d, pos)
            pos += 18
        cls, pos = sz_or_ord(d, pos)
        _text, pos = sz_or_ord(d, pos)
        extra = struct.unpack_from('<H', d, pos)[0]
        pos += 2 + extra
        out.append('control %d %s %d %d %d %d 0x%08X' % (cid & 0xFFFF, ATOMS.get(cls.upper(), cls.upper()), x, y, cx, cy, cstyle))
    return out


def dialogs(data):
    pos = 0
    while pos + 32 <= len(data):
        size, header = struct.unpack_from('<II', data, pos)
        if header < 32 or pos + header + size > len(data):
            raise ValueError('bad entry at %d' % pos)
        kind, at = name_at(data, pos + 8)
        name, at = name_at(data, at)
        if kind == '#5':
            yield dialog(name, data[pos + header:pos + header + size])
        pos = (pos + header + size + 3) & ~3


if __name__ == '__main__':
    for block in sorted(dialogs(open(sys.argv[1], 'rb').read())):
        print('\n'.join(block))
