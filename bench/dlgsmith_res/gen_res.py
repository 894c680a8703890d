#!/usr/bin/env python3
"""Writes a .res file of about the given size in MB: data resources of
numbered and named types, numeric and string names, two languages."""
import random
import struct
import sys

def name_or_ordinal(x):
    if isinstance(x, int):
        return struct.pack('<HH', 0xFFFF, x)
    return x.encode('utf-16le') + b'\0\0'

def entry(type_, name, language, data):
    h = name_or_ordinal(type_) + name_or_ordinal(name)
    while (8 + len(h)) % 4:
        h += b'\0'
    h += struct.pack('<IHHII', 0, 0x1030, language, 0, 0)
    return struct.pack('<II', len(data), 8 + len(h)) + h + data + b'\0' * ((4 - len(data) % 4) % 4)

def main():
    megabytes, out = float(sys.argv[1]), sys.argv[2]
    rnd = random.Random(1)
    target = int(megabytes * 1024 * 1024)
    parts = [bytes([0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0] + [0] * 16)]
    size, i = 32, 0
    while size < target:
        n = rnd.randint(64, 8192)
        data = rnd.randbytes(n)
        kind = i % 4
        if kind == 0:
            e = entry(10, i % 65535 + 1, 0x409, data)
        elif kind == 1:
            e = entry(256 + i % 7, 'ITEM%d' % i, 0x407, data)
        elif kind == 2:
            e = entry('BLOB%d' % (i % 5), i % 65535 + 1, 0x409, data)
        else:
            e = entry(23, 'PAGE%d' % i, 0x409, data)
        parts.append(e)
        size += len(e)
        i += 1
    with open(out, 'wb') as f:
        f.write(b''.join(parts))
    print('%s: %d entries, %d bytes' % (out, i, size))

main()
