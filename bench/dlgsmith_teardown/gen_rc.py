#!/usr/bin/env python3
"""Writes a resource script for the tear-down benchmark: DIALOGS dialogs that
all use the same eight control IDs, each with a menu of the same number whose
four items share their IDs with every other menu.

usage: gen_rc.py DIALOGS OUTPUT"""
import sys

count, out = int(sys.argv[1]), sys.argv[2]
lines = ["#include <windows.h>", ""]
lines += ["#define IDC_SHARED%d %d" % (c, 1000 + c) for c in range(8)]
lines += ["#define IDM_SHARED%d %d" % (m, 40000 + m) for m in range(4)]
lines.append("")
for d in range(count):
    lines += ["%d DIALOGEX 0, 0, 200, 140" % (100 + d), 'CAPTION "Dialog %d"' % d, 'FONT 8, "MS Shell Dlg"', "BEGIN"]
    lines += ['    PUSHBUTTON "Button %d", IDC_SHARED%d, 5, %d, 50, 14' % (c, c, 5 + c * 16) for c in range(8)]
    lines += ["END", "", "%d MENU" % (100 + d), "BEGIN", '    POPUP "&File"', "    BEGIN"]
    lines += ['        MENUITEM "Item %d", IDM_SHARED%d' % (m, m) for m in range(4)]
    lines += ["    END", "END", ""]
with open(out, "w", newline="\r\n") as f:
    f.write("\n".join(lines) + "\n")
