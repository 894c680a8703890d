#!/usr/bin/env python3
"""Checks of Dlgsmith's content views and code view against independent
readings of the same data (wine check 49-dlgsmith-views.sh).

  view_checks.py hex DUMP FILE          the viewer's rows equal xxd's
  view_checks.py xml DUMP FILE          the XML Tree's items follow xmllint --debug
  view_checks.py code TEXT RUNS SCRIPT  the code view's text is the saved script;
                                        colours and weights of its runs
  view_checks.py payload RES TYPE NAME  hex of one resource's payload in a .res
Exit status 0 when the check holds; the differences are printed otherwise.
"""
import re
import struct
import subprocess
import sys

KEYWORDS = set("""AUTO3STATE LANGUAGE BLOCK RCDATA ALT VIRTKEY SHIFT VALUE STRINGTABLE BUTTON
SEPARATOR VERSIONINFO TOOLBAR CURSOR FILEVERSION PRODUCTVERSION FILEOS FILETYPE ACCELERATORS
DEFPUSHBUTTON PUSHBUTTON CTEXT LTEXT RTEXT CONTROL GROUPBOX AUTOCHECKBOX COMBOBOX LISTBOX
EDITTEXT SCROLLBAR RADIOBUTTON AUTORADIOBUTTON POPUP MENUITEM BITMAP ICON MENU MENUEX DIALOG
DIALOGEX BEGIN END FONT CAPTION STYLE EXSTYLE""".split())
KEYWORD_COLOUR, STRING_COLOUR, COMMENT_COLOUR = "127,0,85", "42,0,255", "63,127,95"


def fail(message):
    print(message)
    sys.exit(1)


def check_hex(dump, path):
    rows = [l for l in open(dump, encoding="utf-8").read().splitlines() if not l.startswith("selected")]
    xxd = subprocess.run(["xxd", "-g1", "-c16", "-u", path], capture_output=True, text=True, check=True).stdout
    want = []
    for line in xxd.splitlines():
        offset, rest = line.split(": ", 1)
        hexpart, text = rest[:48].split(), rest[48:].strip()
        bytes_ = hexpart[:8] + ([""] if len(hexpart) > 8 else []) + hexpart[8:]
        row = offset + "  " + " ".join(bytes_).replace("  ", "  ") + "  " + text
        want.append(re.sub(r" {3}", "  ", row))
    got = [re.sub(r" {3}", "  ", r) for r in rows]
    if got != want:
        fail("viewer:\n" + "\n".join(got) + "\nxxd:\n" + "\n".join(want))


def xmllint_items(path):
    """depth, kind letter and text of xmllint's elements, attributes (the
    default namespace as the xmlns attribute), comments and element text."""
    dump = subprocess.run(["xmllint", "--noblanks", "--debug", path], capture_output=True, text=True,
                          check=True).stdout
    items, pending, pending_depth, in_attribute, attribute_indent = [], "", 0, False, -1
    for line in dump.splitlines():
        indent = len(line) - len(line.lstrip(" "))
        if indent == 0 or not line.strip():
            continue
        body, depth = line[indent:], indent // 2
        if in_attribute and indent <= attribute_indent:
            in_attribute = False
        if body.startswith("ELEMENT "):
            items.append("%d E %s" % (depth, body[8:]))
        elif body.startswith("default namespace href="):
            items.append("%d A xmlns = %s" % (depth, body[23:]))
        elif body.startswith("ATTRIBUTE "):
            pending, pending_depth, in_attribute, attribute_indent = body[10:], depth, True, indent
        elif body.startswith("COMMENT") or (body.startswith("TEXT") and not in_attribute):
            pending, pending_depth = ("C" if body.startswith("COMMENT") else "T"), depth
        elif body.startswith("content="):
            content = body[8:]
            if in_attribute:
                items.append("%d A %s = %s" % (pending_depth, pending, content))
            else:
                items.append("%d %s %s" % (pending_depth, pending, content))
    return items


def check_xml(dump, path):
    kinds = "?ECUTA"  # by row image
    got = []
    for line in open(dump, encoding="utf-8").read().splitlines():
        if line.startswith(("selected ", "modified ")):
            continue
        indent = len(line) - len(line.lstrip(" "))
        image, _, text = line[indent:].partition(" ")
        if image == "0":
            continue  # the document and declaration rows
        got.append("%d %s %s" % (indent // 2, kinds[int(image)], text))
    want = xmllint_items(path)
    if got != want:
        fail("tree:\n" + "\n".join(got) + "\nxmllint:\n" + "\n".join(want))


def check_code(text_path, runs_path, script_path):
    text = open(text_path, encoding="utf-8", newline="").read().replace("\r\n", "\n")
    script = open(script_path, encoding="utf-8", newline="").read().replace("\r\n", "\n")
    if text.rstrip("\n") != script.rstrip("\n"):
        fail("the code view's text is not the saved script")
    runs = []
    for line in open(runs_path, encoding="utf-8").read().splitlines():
        key, _, run = line.partition("\t")
        colour, weight = key.split(" ")
        run = re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n"}.get(m.group(1), m.group(1)), run)
        runs.append((colour, weight, run))
    joined = "".join(r[2] for r in runs).replace("\r", "\n")
    if joined.rstrip("\n") != text.rstrip("\n"):
        fail("the runs do not make up the text")
    problems = []
    seen = {KEYWORD_COLOUR: set(), STRING_COLOUR: set(), COMMENT_COLOUR: set()}
    for colour, weight, run in runs:
        if colour == KEYWORD_COLOUR:
            for word in run.split():
                if weight != "bold" or (word not in KEYWORDS and not word.startswith("#")):
                    problems.append("keyword run %r %s" % (word, weight))
                seen[colour].add(word)
        elif colour == STRING_COLOUR:
            if weight != "plain" or run[0] not in "\"'<":
                problems.append("string run %r %s" % (run, weight))
            seen[colour].add(run)
        elif colour == COMMENT_COLOUR:
            if weight != "plain" or not run.startswith(("//", "/*")):
                problems.append("comment run %r %s" % (run, weight))
            seen[colour].add(run)
        elif colour != "0,0,0" or weight != "plain":
            problems.append("run %r in %s %s" % (run, colour, weight))
        else:
            # No keyword of the script is left plain where it stands alone.
            for m in re.finditer(r"(?<![A-Za-z0-9_])[A-Z_][A-Z0-9_]*(?![A-Za-z0-9_])", run):
                if m.group(0) in KEYWORDS:
                    problems.append("keyword %r left plain" % m.group(0))
    for word in ["#include", "LANGUAGE", "MENU", "POPUP", "MENUITEM", "SEPARATOR", "STRINGTABLE",
                 "ACCELERATORS", "VIRTKEY", "VERSIONINFO", "FILEVERSION", "BLOCK", "VALUE", "BITMAP", "ICON",
                 "CURSOR"]:
        if word not in seen[KEYWORD_COLOUR]:
            problems.append("keyword %s not coloured" % word)
    for string in ['"&File"', '"page.html"', "<windows.h>", '"StringFileInfo"']:
        if string not in seen[STRING_COLOUR]:
            problems.append("string %s not coloured" % string)
    if not any(c.startswith("// ") for c in seen[COMMENT_COLOUR]):
        problems.append("no comment coloured")
    if problems:
        fail("\n".join(problems[:40]))


def payload(res_path, type_id, name_id):
    data = open(res_path, "rb").read()
    pos = 0

    def ident(at):
        if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, at + 2)[0], at + 4
        end = at
        while struct.unpack_from("<H", data, end)[0]:
            end += 2
        return data[at:end].decode("utf-16-le"), end + 2

    while pos + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, pos)
        rtype, at = ident(pos + 8)
        rname, at = ident(at)
        if rtype == type_id and rname == name_id:
            return data[pos + header:pos + header + size].hex()
        pos = (pos + header + size + 3) & ~3
    return ""


def main():
    verb = sys.argv[1]
    if verb == "hex":
        check_hex(sys.argv[2], sys.argv[3])
    elif verb == "xml":
        check_xml(sys.argv[2], sys.argv[3])
    elif verb == "code":
        check_code(sys.argv[2], sys.argv[3], sys.argv[4])
    elif verb == "payload":
        print(payload(sys.argv[2], int(sys.argv[3]), int(sys.argv[4])))
    else:
        fail("unknown verb " + verb)


if __name__ == "__main__":
    main()
