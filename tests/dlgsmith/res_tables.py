#!/usr/bin/env python3
"""Lists string tables, accelerator tables and menus of a .res file (as
llvm-rc writes it) in the form of Dlgsmith's editor dumps, as an oracle
independent of Dlgsmith's own readers.

  res_tables.py FILE strings LANG        value | text (escaped), by value
  res_tables.py FILE accels NAME LANG    value | flags | key, in table order
  res_tables.py FILE menu NAME LANG      the item tree, two spaces a level

NAME is a number or a name; LANG a language id such as 0x409.
"""
import struct
import sys


def read_id(data, at):
    (first,) = struct.unpack_from("<H", data, at)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le").upper(), end + 2


def resources(data):
    at = 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        rtype, p = read_id(data, at + 8)
        name, p = read_id(data, p)
        p = (p + 3) & ~3
        _, _, lang = struct.unpack_from("<IHH", data, p)
        body = data[at + header:at + header + size]
        if size:
            yield rtype, name, lang, body
        at = (at + header + size + 3) & ~3


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def strings(res, lang):
    rows = {}
    for rtype, name, rlang, body in res:
        if rtype != 6 or rlang != lang:
            continue
        p = 0
        for i in range(16):
            (n,) = struct.unpack_from("<H", body, p)
            text = body[p + 2:p + 2 + 2 * n].decode("utf-16-le")
            p += 2 + 2 * n
            if n:
                rows[(name - 1) * 16 + i] = text
    return ["%d | %s" % (k, escape(v)) for k, v in sorted(rows.items())]


def accels(res, want, lang):
    for rtype, name, rlang, body in res:
        if rtype != 9 or name != want or rlang != lang:
            continue
        out = []
        for p in range(0, len(body), 8):
            flags, key, ident, _ = struct.unpack_from("<HHHH", body, p)
            out.append("%d | 0x%02x | 0x%04x" % (ident, flags & 0x7F, key))
        return out
    return ["no such table"]


def menu(res, want, lang):
    for rtype, name, rlang, body in res:
        if rtype != 4 or name != want or rlang != lang:
            continue
        out = []

        def items(p, depth):
            while True:
                (flags,) = struct.unpack_from("<H", body, p)
                p += 2
                ident = None
                if not flags & 0x10:
                    (ident,) = struct.unpack_from("<H", body, p)
                    p += 2
                end = p
                while struct.unpack_from("<H", body, end)[0] != 0:
                    end += 2
                text = body[p:end].decode("utf-16-le")
                p = end + 2
                words = [w for bit, w in ((0x8, "checked"), (0x1, "grayed"), (0x2, "inactive"), (0x100, "ownerdraw"),
                                          (0x4000, "help"), (0x40, "break"), (0x20, "barbreak")) if flags & bit]
                if ident is not None and ident == 0 and text == "":
                    line = "separator id=0"
                else:
                    line = ("popup" if flags & 0x10 else "item") + ' "' + escape(text) + '"'
                    if ident is not None:
                        line += " id=%d" % ident
                out.append("  " * depth + " ".join([line] + words))
                if flags & 0x10:
                    p = items(p, depth + 1)
                if flags & 0x80:
                    return p

        items(4, 1)
        return out
    return ["no such menu"]


def main():
    data = open(sys.argv[1], "rb").read()
    res = list(resources(data))
    what = sys.argv[2]
    name = lambda s: int(s, 0) if s[0].isdigit() else s.upper()
    if what == "strings":
        lines = strings(res, int(sys.argv[3], 0))
    elif what == "accels":
        lines = accels(res, name(sys.argv[3]), int(sys.argv[4], 0))
    else:
        lines = menu(res, name(sys.argv[3]), int(sys.argv[4], 0))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
