#!/usr/bin/env python3
"""Lists an extended menu (MENUEX, type 4, version 1) of a .res file in the
form of Dlgsmith's menu editor dump, read on its own (no Dlgsmith code):

  res_menuex.py FILE NAME LANG    the item tree, two spaces a level:
      popup "TEXT" [words] | item "TEXT" id=N [words] | separator
  words: checked grayed default ownerdraw break barbreak

NAME is a number; LANG a language id such as 0x409."""
import struct
import sys


def resources(data):
    at = 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        fields = data[at + 8:at + header]
        ids = []
        p = 0
        for _ in range(2):
            if struct.unpack_from("<H", fields, p)[0] == 0xFFFF:
                ids.append(str(struct.unpack_from("<H", fields, p + 2)[0]))
                p += 4
            else:
                end = p
                while struct.unpack_from("<H", fields, end)[0]:
                    end += 2
                ids.append(fields[p:end].decode("utf-16-le"))
                p = end + 2
        p = (p + 3) & ~3
        language = struct.unpack_from("<H", fields, p + 6)[0]
        yield ids[0], ids[1], language, data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3


def items(body, p, depth, out):
    while True:
        kind, state, ident, info = struct.unpack_from("<IIIH", body, p)
        p += 14
        end = p
        while struct.unpack_from("<H", body, end)[0]:
            end += 2
        text = body[p:end].decode("utf-16-le")
        p = (end + 2 + 3) & ~3
        words = [w for bits, w, value in ((state, "checked", 0x8), (state, "grayed", 0x3), (state, "default", 0x1000),
                                          (kind, "ownerdraw", 0x100), (kind, "break", 0x40),
                                          (kind, "barbreak", 0x20)) if bits & value == value]
        if kind & 0x800:
            line = "separator"
        elif info & 0x01:
            line = 'popup "%s"' % text
        else:
            line = 'item "%s" id=%d' % (text, ident)
        out.append("  " * depth + " ".join([line] + words))
        if info & 0x01:
            p += 4  # the popup's help ID
            p = items(body, p, depth + 1, out)
        if info & 0x80:
            return p


def main():
    data = open(sys.argv[1], "rb").read()
    for rtype, name, language, body in resources(data):
        if rtype != "4" or name != sys.argv[2] or language != int(sys.argv[3], 0):
            continue
        version, offset = struct.unpack_from("<HH", body, 0)
        if version != 1:
            raise SystemExit("menu %s is not extended (version %d)" % (name, version))
        out = []
        items(body, 4 + offset, 1, out)
        print("\n".join(out))
        return
    raise SystemExit("no menu %s for language %s" % (sys.argv[2], sys.argv[3]))


main()
