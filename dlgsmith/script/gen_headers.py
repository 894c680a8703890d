#!/usr/bin/env python3
"""Writes the header set that Dlgsmith installs beside the program
(include/windows.h, commctrl.h, richedit.h): plain #define lines with the
public SDK values of every name the resource writers emit, taken from the
cross compiler's headers as a resource compiler sees them (RC_INVOKED), so
that the script reader needs no function-like macros in #if lines.

usage: gen_headers.py OUTPUT_FOLDER"""
import os
import re
import subprocess
import sys

MINGW = "/usr/share/mingw-w64/include"
CPP = "i686-w64-mingw32-cpp"

GROUPS = {
    "windows.h": ["WS_", "WS_EX_", "DS_", "ES_", "BS_", "SS_", "LBS_", "CBS_", "SBS_", "VK_", "LANG_",
                  "SUBLANG_", "SORT_", "VOS_", "VOS__", "VFT_", "VFT2_", "VS_FF_", "VS_FFI_", "MFT_", "MFS_",
                  "MF_", "RT_", "ID", "BST_"],
    "commctrl.h": ["TBS_", "UDS_", "PBS_", "LVS_", "TVS_", "TCS_", "ACS_", "DTS_", "MCS_", "RBS_", "CCS_",
                   "HKCOMB_", "WC_", "_CLASS", "REBARCLASSNAME", "TBSTYLE_", "BTNS_"],
    "richedit.h": ["ES_", "RICHEDIT_CLASS", "MSFTEDIT_CLASS"],
}
SOURCES = {"windows.h": ["windows.h"], "commctrl.h": ["windows.h", "commctrl.h"],
           "richedit.h": ["windows.h", "commctrl.h", "richedit.h"]}
IDS = {"IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO", "IDCLOSE", "IDHELP",
       "IDTRYAGAIN", "IDCONTINUE", "IDTIMEOUT"}
NAMES = {"VS_VERSION_INFO", "VS_USER_DEFINED"}


def defines(headers):
    text = "".join("#include <%s>\n" % h for h in headers)
    out = subprocess.run([CPP, "-dM", "-DRC_INVOKED", "-"], input=text, capture_output=True, text=True,
                         check=True).stdout
    names = []
    for line in out.splitlines():
        m = re.match(r"#define ([A-Za-z_][A-Za-z0-9_]*) ", line)
        if m:
            names.append(m.group(1))
    return names


def expand(headers, names):
    text = "".join("#include <%s>\n" % h for h in headers)
    text += "".join('@@ "%s" %s\n' % (n, n) for n in names)
    out = subprocess.run([CPP, "-P", "-DRC_INVOKED", "-"], input=text, capture_output=True, text=True,
                         check=True).stdout
    values = {}
    for line in out.splitlines():
        m = re.match(r'@@ "([A-Za-z0-9_]+)" (.*)$', line)
        if m:
            values[m.group(1)] = m.group(2).strip()
    return values


def evaluate(expr):
    if re.fullmatch(r'"[^"]*"', expr):
        return expr
    e = re.sub(r"\((?:DWORD|LONG|WORD|UINT|int|long|unsigned|USHORT|BYTE)\)", "", expr)
    e = re.sub(r"__MSABI_LONG\(([^()]*)\)", r"\1", e)
    e = re.sub(r"\b(0[xX][0-9a-fA-F]+|\d+)[uUlL]+\b", r"\1", e)
    if not re.fullmatch(r"[0-9a-fA-FxX()|&~<>+\- ]*", e) or not e.strip():
        return None
    try:
        v = eval(e, {}, {})
    except Exception:
        return None
    return v & 0xFFFFFFFF


def wanted(group, name):
    if group == "windows.h" and name in NAMES:
        return True
    if group == "windows.h" and name.startswith("ID"):
        return name in IDS
    # windows.h holds every name the cross compiler's windows.h defines for
    # resource scripts, whichever group it belongs to.
    prefixes = GROUPS[group] if group != "windows.h" else sum(GROUPS.values(), [])
    for p in prefixes:
        if p.startswith("_") and name.endswith(p):
            return True
        if name == p or (p.endswith("_") and name.startswith(p)):
            return True
    return False


def main():
    folder = sys.argv[1]
    done = set()
    for group in ["windows.h", "commctrl.h", "richedit.h"]:
        names = [n for n in defines(SOURCES[group]) if wanted(group, n) and n not in done]
        values = expand(SOURCES[group], names)
        lines = []
        for n in names:
            v = evaluate(values.get(n, ""))
            if v is None:
                continue
            done.add(n)
            if isinstance(v, str):
                lines.append((n, v))
            elif n.startswith(("VK_", "ID")) or n in ("IDC_STATIC",):
                lines.append((n, str(v)))
            else:
                lines.append((n, "0x%X" % v))
        # Reading order matters for the sublanguage list: keep the header order.
        order = source_order()
        lines.sort(key=lambda nv: (order.get(nv[0], 1 << 30), nv[0]))
        guard = "DLGSMITH_" + group.upper().replace(".", "_")
        with open(os.path.join(folder, group), "w", newline="\r\n") as f:
            f.write("/* Dlgsmith's own %s for resource scripts: plain definitions only. */\n" % group)
            f.write("#ifndef %s\n#define %s\n" % (guard, guard))
            if group != "windows.h":
                f.write("#include <windows.h>\n")
            for n, v in lines:
                f.write("#define %s %s\n" % (n, v))
            if group == "windows.h":
                f.write("#ifndef IDC_STATIC\n#define IDC_STATIC (-1)\n#endif\n")
            f.write("#endif\n")


_order = None


def source_order():
    global _order
    if _order is None:
        _order = {}
        i = 0
        for h in ["winnt.h", "winuser.h", "winver.h", "verrsrc.h", "commctrl.h", "richedit.h"]:
            p = os.path.join(MINGW, h)
            if not os.path.exists(p):
                continue
            for line in open(p, encoding="latin-1"):
                m = re.match(r"\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)", line)
                if m and m.group(1) not in _order:
                    _order[m.group(1)] = i
                    i += 1
    return _order


if __name__ == "__main__":
    main()
