#!/usr/bin/env python3
"""Writes a script with a mixed resource header into FOLDER, for a size N
(N = 4 makes a header of about 1 MB, as large applications have):

  mixed.h    about 250 KB per unit of N: plain IDs, IDs defined as chains
             and as aliases of others, function-like macros, string
             macros, conditional sections (#ifdef, #ifndef, #if with
             defined() and comparisons) and comments; most of it is never
             used by the script, as in a real header;
  mixed.rc   includes <windows.h> and mixed.h: 20 x N dialogs, menus and
             string tables that use a part of the IDs.

usage: gen_mixed.py N FOLDER"""
import os
import random
import sys

n, out = int(sys.argv[1]), sys.argv[2]
os.makedirs(os.path.join(out, "out"), exist_ok=True)
rng = random.Random(4711)


def write(name, lines):
    with open(os.path.join(out, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


h = ["// Generated mixed header", "#ifndef MIXED_H", "#define MIXED_H", "",
     "#define MAKEID(page, k) ((page) * 100 + (k))", "#define LOWORD_OF(x) ((x) & 0xFFFF)",
     "#define STR2(s) #s", "#define STR(s) STR2(s)", "#define VER_MAJOR 3", "#define VER_MINOR 14",
     "#define VER_TEXT STR(VER_MAJOR.VER_MINOR)", "#define FEATURE_LEVEL 2"]
used = []
units = 360 * n
for u in range(units):
    base = 1000 + u * 40
    h.append("")
    h.append("/* unit %d: the controls of page %d */" % (u, u))
    h.append("#define IDC_BASE_%d %d" % (u, base))
    for k in range(8):
        h.append("#define IDC_U%d_%d (IDC_BASE_%d + %d)" % (u, k, u, k))
    for k in range(4):
        h.append("#define IDS_U%d_%d IDC_U%d_%d // alias" % (u, k, u, k))
    h.append("#define IDM_U%d MAKEID(%d, %d)" % (u, u % 300 + 1, u % 97))
    h.append("#define MAKE_U%d(a) ((a) + IDC_BASE_%d)" % (u, u))
    h.append('#define TEXT_U%d "page %d"' % (u, u))
    if u % 5 == 0:
        h.append("#ifdef FEATURE_%d" % (u % 7))
        h.append("#define IDC_OPT_%d (IDC_BASE_%d + 30)" % (u, u))
        h.append("#else")
        h.append("#define IDC_OPT_%d (IDC_BASE_%d + 31)" % (u, u))
        h.append("#endif")
    if u % 9 == 0:
        h.append("#if defined(FEATURE_LEVEL) && FEATURE_LEVEL > %d" % (u % 4))
        h.append("#define IDC_LEVEL_%d IDC_U%d_7" % (u, u))
        h.append("#endif")
    if u % 11 == 0:
        h.append("#ifndef IDC_EXTRA_%d" % u)
        h.append("#define IDC_EXTRA_%d (IDC_U%d_3 + 20)" % (u, u))
        h.append("#endif")
    used.append(u)
h += ["", "#endif"]
write("mixed.h", h)

s = ['#include <windows.h>', '#include "mixed.h"', "LANGUAGE 9, 1", ""]
pages = rng.sample(used, min(len(used), 20 * n))
for i, u in enumerate(pages):
    kind = i % 3
    if kind == 0:
        s += ["%d DIALOGEX 0, 0, 200, 120" % (100 + i), "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU",
              "CAPTION TEXT_U%d" % u, 'FONT 8, "MS Shell Dlg"', "BEGIN"]
        for k in range(8):
            s.append('    LTEXT "l%d", IDC_U%d_%d, 5, %d, 60, 10' % (k, u, k, 5 + k * 12))
        s.append('    DEFPUSHBUTTON "OK", IDOK, 140, 100, 50, 14')
        s.append("END")
    elif kind == 1:
        s += ["%d MENU" % (100 + i), "BEGIN", '    POPUP "&Page"', "    BEGIN"]
        for k in range(4):
            s.append('        MENUITEM "Item %d", IDS_U%d_%d' % (k, u, k))
        s += ["    END", "END"]
    else:
        s += ["STRINGTABLE", "BEGIN"]
        for k in range(4):
            s.append('    IDS_U%d_%d "page %d item %d"' % (u, k, u, k))
        s += ["END"]
    s.append("")
s += ["1 VERSIONINFO", "FILEVERSION VER_MAJOR,VER_MINOR,0,0", "BEGIN", '    BLOCK "StringFileInfo"', "    BEGIN",
      '        BLOCK "040904b0"', "        BEGIN", '            VALUE "FileVersion", VER_TEXT', "        END", "    END",
      '    BLOCK "VarFileInfo"', "    BEGIN", '        VALUE "Translation", 0x409, 1200', "    END", "END"]
write("mixed.rc", s)
