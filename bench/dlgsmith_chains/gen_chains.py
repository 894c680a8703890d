#!/usr/bin/env python3
"""Writes the scripts of the chained-header benchmark into FOLDER, for a
size N:

  deep.rc + deep.h   one chain of IDs N deep (#define IDC_Ck (IDC_Ck-1 + 1)),
                     read by 60 dialogs that each use every ID (in the
                     header's order in odd dialogs, the reverse in even ones);
  wide.rc + wide.h   50 x N IDs in chains of 120 that start from a base
                     macro in parentheses, every ID used once in a dialog,
                     a string table or a menu, in a scattered order.

Both grow as N does: the chains' depth with it in deep.rc, their number in
wide.rc. Chains deeper than 200 are refused (macros nested too deeply).

usage: gen_chains.py N FOLDER"""
import os
import sys

n, out = int(sys.argv[1]), sys.argv[2]
os.makedirs(out, exist_ok=True)


def write(name, lines):
    with open(os.path.join(out, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


# deep: one chain, 60 dialogs.
h = ["#define IDC_BASE 1000"]
prev = "IDC_BASE"
for k in range(1, n + 1):
    h.append("#define IDC_C%d (%s + 1)" % (k, prev))
    prev = "IDC_C%d" % k
write("deep.h", h)
s = ['#include "deep.h"', "#include <windows.h>", "LANGUAGE 9, 1"]
for d in range(60):
    s += ["%d DIALOGEX 0, 0, 300, 200" % (100 + d), "STYLE WS_POPUP | WS_CAPTION", 'CAPTION "D%d"' % d,
          'FONT 9, "Tahoma"', "BEGIN"]
    order = range(1, n + 1) if d % 2 else range(n, 0, -1)
    s += ["    EDITTEXT IDC_C%d, 5, %d, 60, 12" % (k, (k % 15) * 12) for k in order]
    s.append("END")
write("deep.rc", s)

# wide: many chains of 120 from a base in parentheses.
count = 50 * n
h = ["#define IDC_FIRST (0x0400 + 100)"]
for k in range(count):
    h.append("#define IDW_%d (IDC_FIRST + %d)" % (k, k) if k % 120 == 0 else "#define IDW_%d (IDW_%d + 1)" % (k, k - 1))
write("wide.h", h)
s = ['#include "wide.h"', "#include <windows.h>", "LANGUAGE 9, 1"]
ids = ["IDW_%d" % ((k * 7919) % count) for k in range(count)]
third = count // 3
s += ["1 DIALOGEX 0, 0, 400, 300", "STYLE WS_POPUP | WS_CAPTION", 'CAPTION "wide"', 'FONT 9, "Tahoma"', "BEGIN"]
s += ['    CONTROL "c", %s, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, %d, %d, 40, 10'
      % (i, (k % 8) * 48, (k // 8) % 29 * 10) for k, i in enumerate(ids[:third])]
s += ["END", "STRINGTABLE", "BEGIN"]
s += ['    %s "s%d"' % (i, k) for k, i in enumerate(ids[third:2 * third])]
s += ["END", "1 MENU", "BEGIN", '    POPUP "&File"', "    BEGIN"]
s += ['        MENUITEM "m%d", %s' % (k, i) for k, i in enumerate(ids[2 * third:])]
s += ["    END", "END"]
write("wide.rc", s)
