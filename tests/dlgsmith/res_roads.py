#!/usr/bin/env python3
"""The resources that the save-roads wine check edits, in one canonical
text, read two ways so that the two can be compared line by line:

  res_roads.py disk FILE.res      read from a compiled .res on its own (no
                                  Dlgsmith code; menus, strings and
                                  accelerators through res_tables.py)
  res_roads.py shown DIR TAG      read from what the editors showed: the
                                  hook's dumps DIR/TAG-*.txt

One line per fact: the dialog 100's caption, the menu IDR_MAIN (10) as a
tree, the English string table, the accelerator table 10 (the value of
each row, and the key of rows on F1-F12), the English version block's
non-empty values, the toolbar 30's button size and IDs, the pixels of its
bitmap (30) and the HTML page 50's text.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import res_tables  # noqa: E402

DIALOG, MENU, STRINGS, ACCELS, VERSION, TOOLBAR, BITMAP, PAGE = 100, 10, 0x409, 10, 1, 30, 30, 50


def sz(body, p):
    end = p
    while struct.unpack_from("<H", body, end)[0] != 0:
        end += 2
    return body[p:end].decode("utf-16-le"), end + 2


def sz_or_ord(body, p):
    if struct.unpack_from("<H", body, p)[0] == 0xFFFF:
        return None, p + 4
    if struct.unpack_from("<H", body, p)[0] == 0:
        return None, p + 2
    return sz(body, p)


def dialog_caption(body):
    if struct.unpack_from("<HH", body, 0) == (1, 0xFFFF):
        p = 26
    else:
        p = 18
    _, p = sz_or_ord(body, p)
    _, p = sz_or_ord(body, p)
    title, _ = sz(body, p)
    return title


def version_nodes(body, p, end):
    """(key, value offset, value length in bytes for text, node end, children offset) of each node."""
    while p + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", body, p)
        if length == 0:
            break
        key, q = sz(body, p + 6)
        q = (q + 3) & ~3
        size = 2 * value_length if kind == 1 else value_length
        yield key, q, size, p + length, (q + size + 3) & ~3
        p = (p + length + 3) & ~3


def version_values(body):
    """(block key, value key, value) of every String of the StringFileInfo."""
    out = []
    (length,) = struct.unpack_from("<H", body, 0)
    for _, _, _, end, children in version_nodes(body, 0, length):
        for key, _, _, info_end, tables in version_nodes(body, children, end):
            if key != "StringFileInfo":
                continue
            for block, _, _, table_end, strings in version_nodes(body, tables, info_end):
                for name, at, size, _, _ in version_nodes(body, strings, table_end):
                    out.append((block.lower(), name, body[at:at + size].decode("utf-16-le").rstrip("\0")))
    return out


def dib_rows(body):
    size, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", body, 0)
    used = struct.unpack_from("<I", body, 32)[0]
    colours = used or (1 << bits if bits <= 8 else 0)
    palette = [body[size + 4 * i:size + 4 * i + 3] for i in range(colours)]
    pixels = size + 4 * colours
    stride = ((width * bits + 31) // 32) * 4
    rows = []
    for y in range(abs(height)):
        line = body[pixels + stride * (abs(height) - 1 - y if height > 0 else y):][:stride]
        row = []
        for x in range(width):
            if bits == 24:
                b, g, r = line[3 * x:3 * x + 3]
            elif bits == 32:
                b, g, r = line[4 * x:4 * x + 3]
            else:
                index = (line[x * bits // 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1)
                b, g, r = palette[index]
            row.append("%02X%02X%02XFF" % (r, g, b))
        rows.append(" ".join(row))
    return "%d %d" % (width, abs(height)), rows


def disk(path):
    data = open(path, "rb").read()
    res = list(res_tables.resources(data))
    out = []
    for rtype, name, lang, body in res:
        if rtype == 5 and name == DIALOG:
            out.append("dialog caption " + dialog_caption(body))
    out += ["menu " + line for line in res_tables.menu(res, MENU, 0x409)]
    out += ["string " + line for line in res_tables.strings(res, STRINGS)]
    for line in res_tables.accels(res, ACCELS, 0x409):
        value, flags, key = [part.strip() for part in line.split("|")]
        out.append("accel " + value)
        if int(flags, 16) & 1 and 0x70 <= int(key, 16) <= 0x7B:
            out.append("accel %s VK_F%d" % (value, int(key, 16) - 0x6F))
    parts = {"version": [], "toolbar": [], "bitmap": [], "page": []}
    for rtype, name, lang, body in res:
        if rtype == 16 and name == VERSION:
            parts["version"] = sorted("version %s %s = %s" % v for v in version_values(body) if v[0] == "040904b0" and v[2])
        elif rtype == 241 and name == TOOLBAR:
            _, width, height, count = struct.unpack_from("<4H", body, 0)
            ids = struct.unpack_from("<%dH" % count, body, 8)
            parts["toolbar"] = ["toolbar %dx%d %s" % (width, height, ",".join(str(i) for i in ids))]
        elif rtype == 2 and name == BITMAP:
            size, rows = dib_rows(body)
            parts["bitmap"] = ["bitmap " + size] + ["bitmap " + r for r in rows]
        elif rtype == 23 and name == PAGE:
            parts["page"] = ["page " + body.decode("latin-1").rstrip("\r\n")]
    return out + parts["version"] + parts["toolbar"] + parts["bitmap"] + parts["page"]


def read(folder, tag, kind):
    path = os.path.join(folder, "%s-%s.txt" % (tag, kind))
    return open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else ["no dump " + path]


def shown(folder, tag):
    out = []
    for line in read(folder, tag, "dialog"):
        if line[3:].startswith("Caption = "):
            out.append("dialog caption " + line[3 + len("Caption = "):])
    for line in read(folder, tag, "menu")[1:]:
        line = line.replace(" <current>", "")
        if line.startswith("current ") or line.strip() == "placeholder":
            continue
        parts = line.split(" id=")
        if line.strip() == "separator":
            line += " id=0"
        elif len(parts) == 2:  # id=NAME(value) words -> id=value words
            ident, _, rest = parts[1].partition(")")
            line = parts[0] + " id=" + ident.partition("(")[2] + rest
        out.append("menu " + line)
    strings = []
    for line in read(folder, tag, "strings"):
        name, _, text = line.partition(" | ")
        value = name.partition("(")[2].rstrip(")")
        strings.append((int(value) if value.lstrip("-").isdigit() else 0, "string %s | %s" % (value, text)))
    out += [line for _, line in sorted(strings)]
    rows = []
    for line in read(folder, tag, "accels"):
        fields = [f.strip() for f in line.split("|")]
        value = fields[0].partition("(")[2].rstrip(")")
        rows.append((value, fields))
    for value, fields in rows:
        out.append("accel " + value)
        if len(fields) == 4 and fields[3] == "Virtual Key" and fields[2].startswith("VK_F") and fields[2][4:].isdigit():
            out.append("accel %s %s" % (value, fields[2]))
    block = None
    values = []
    for line in read(folder, tag, "version"):
        if line.startswith("["):
            block = line.rstrip("]").split()[-1].lower()
        elif block == "040904b0" and " = " in line:
            key, _, value = line.partition(" = ")
            if value:
                values.append("version %s %s = %s" % (block, key, value))
    out += sorted(values)
    toolbar = dict(line.split(" ", 1) for line in read(folder, tag, "toolbar") if " " in line)
    out.append("toolbar %s %s" % (toolbar.get("size", "?"), toolbar.get("ids", "?")))
    pixels = read(folder, tag, "bitmap")
    out += ["bitmap " + " ".join(pixels[0].split()[:2])] + ["bitmap " + r for r in pixels[1:]]
    page = read(folder, tag, "page")
    out.append("page " + "\n".join(page[3:]).rstrip("\r\n"))
    return out


def main():
    lines = disk(sys.argv[2]) if sys.argv[1] == "disk" else shown(sys.argv[2], sys.argv[3])
    print("\n".join(lines))


if __name__ == "__main__":
    main()
