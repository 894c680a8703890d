#!/usr/bin/env python3
"""Writes a resource script for the conversion benchmark: per copy 500
DIALOGEX of 20 controls, 5,000 strings, 50 menus, 20 accelerator tables and
a version resource (about 870 KB per copy).

usage: gen_rc.py COPIES OUTPUT"""
import sys

copies, out = int(sys.argv[1]), sys.argv[2]
lines = ["#include <windows.h>", "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US", ""]
for copy in range(copies):
    base = copy * 10000
    for d in range(500):
        lines.append("#define IDD_D%d %d" % (base + d, base + 100 + d))
    for d in range(500):
        lines += ["IDD_D%d DIALOGEX 0, 0, 300, 200" % (base + d),
                  "STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
                  'CAPTION "Dialog %d"' % d, 'FONT 8, "MS Shell Dlg", 400, 0, 1', "BEGIN"]
        for c in range(20):
            y = 5 + c * 9
            kind = c % 4
            if kind == 0:
                lines.append('    LTEXT "Label %d", -1, 5, %d, 60, 8' % (c, y))
            elif kind == 1:
                lines.append("    EDITTEXT %d, 70, %d, 100, 12, ES_AUTOHSCROLL" % (1000 + c, y))
            elif kind == 2:
                lines.append('    CONTROL "Check %d", %d, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 180, %d, 60, 10'
                             % (c, 1000 + c, y))
            else:
                lines.append('    PUSHBUTTON "Button %d", %d, 240, %d, 50, 14' % (c, 1000 + c, y))
        lines += ["END", ""]
    lines.append("STRINGTABLE")
    lines.append("BEGIN")
    for s in range(5000):
        lines.append('    %d "String number %d of the generated table"' % (base + 1 + s, s))
    lines += ["END", ""]
    for m in range(50):
        lines += ["%d MENU" % (base + 6000 + m), "BEGIN", '    POPUP "&File"', "    BEGIN"]
        for i in range(10):
            lines.append('        MENUITEM "Item &%d", %d' % (i, base + 7000 + m * 10 + i))
        lines += ["    END", "END", ""]
    for a in range(20):
        lines += ["%d ACCELERATORS" % (base + 8000 + a), "BEGIN"]
        for i in range(10):
            lines.append('    "%s", %d, VIRTKEY, CONTROL' % (chr(65 + i), base + 8100 + i))
        lines += ["END", ""]
    lines += ["%d VERSIONINFO" % (base + 9000), "FILEVERSION 1, 2, 3, 4", "BEGIN", '    BLOCK "StringFileInfo"', "    BEGIN",
              '        BLOCK "040904b0"', "        BEGIN", '            VALUE "FileVersion", "1.2.3.4"', "        END",
              "    END", "END", ""]
with open(out, "w", newline="\r\n") as f:
    f.write("\n".join(lines) + "\n")
