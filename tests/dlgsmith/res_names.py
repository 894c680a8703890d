#!/usr/bin/env python3
"""Lists the (type, name, language) of every entry of a .res file, one a
line, sorted: an independent reader for the wine tests.  res_names.py FILE"""
import signal
import struct
import sys


def name_at(data, pos):
    if struct.unpack_from('<H', data, pos)[0] == 0xFFFF:
        return '#%d' % struct.unpack_from('<H', data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from('<H', data, end)[0] != 0:
        end += 2
    return data[pos:end].decode('utf-16-le').upper(), end + 2


def entries(data):
    pos = 0
    while pos + 32 <= len(data):
        size, header = struct.unpack_from('<II', data, pos)
        if header < 32 or pos + header + size > len(data):
            raise ValueError('bad entry at %d' % pos)
        kind, at = name_at(data, pos + 8)
        name, at = name_at(data, at)
        at = (at + 3) & ~3
        language = struct.unpack_from('<H', data, at + 6)[0]
        if not (kind == '#0' and size == 0):
            yield '%s %s %d' % (kind, name, language)
        pos = (pos + header + size + 3) & ~3


if __name__ == '__main__':
    # A reader that stops early (grep -q) ends the listing quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    print('\n'.join(sorted(entries(open(sys.argv[1], 'rb').read()))))
