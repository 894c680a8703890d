#!/usr/bin/env python3
"""Lists what a .res file holds, read on its own (no Dlgsmith code):

  res_toolbar.py FILE toolbars       one line per type-241 resource:
                                     "NAME WxH id,id,..." (0 is a separator)
  res_toolbar.py FILE bitmap NAME    "WxH" of a bitmap resource (the DIB header)
  res_toolbar.py FILE strings LANG   "value | text" for every string
  res_toolbar.py FILE types          the resource types, one a line

Type-241 data is read in either layout compilers write: WORD version 1,
WORD width, height, count and WORD ids, or DWORD width, height, count and
DWORD ids (GNU windres)."""
import struct
import sys


def entries(data):
    at = 0
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        fields = data[at + 8:at + header]

        def name(offset):
            if struct.unpack_from("<H", fields, offset)[0] == 0xFFFF:
                return str(struct.unpack_from("<H", fields, offset + 2)[0]), offset + 4
            end = offset
            while struct.unpack_from("<H", fields, end)[0]:
                end += 2
            return fields[offset:end].decode("utf-16-le"), end + 2

        rtype, offset = name(0)
        rname, offset = name(offset)
        offset = (offset + 3) & ~3
        language = struct.unpack_from("<H", fields, offset + 6)[0]
        yield rtype, rname, language, data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3


def toolbar(payload):
    if len(payload) >= 8:
        version, width, height, count = struct.unpack_from("<4H", payload, 0)
        if version == 1 and len(payload) == 8 + 2 * count:
            return width, height, list(struct.unpack_from("<%dH" % count, payload, 8))
    width, height, count = struct.unpack_from("<3I", payload, 0)
    if len(payload) != 12 + 4 * count:
        raise SystemExit("toolbar data of %d bytes does not hold %d items" % (len(payload), count))
    return width, height, list(struct.unpack_from("<%dI" % count, payload, 12))


def main():
    data = open(sys.argv[1], "rb").read()
    what = sys.argv[2]
    for rtype, rname, language, payload in entries(data):
        if what == "types" and rtype != "0":
            print(rtype)
        elif what == "toolbars" and rtype == "241":
            width, height, ids = toolbar(payload)
            print("%s %dx%d %s" % (rname, width, height, ",".join(map(str, ids))))
        elif what == "bitmap" and rtype == "2" and rname == sys.argv[3]:
            width, height = struct.unpack_from("<ii", payload, 4)
            print("%dx%d" % (width, abs(height)))
        elif what == "strings" and rtype == "6" and language == int(sys.argv[3], 0):
            at = 0
            for k in range(16):
                length = struct.unpack_from("<H", payload, at)[0]
                text = payload[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                at += 2 + 2 * length
                if length:
                    print("%d | %s" % ((int(rname) - 1) * 16 + k, text))


main()
