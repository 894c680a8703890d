#!/usr/bin/env python3
"""Generated check of what a resource script reads, judged by windres and llvm-rc.

    script_inputs_gen.py DLGSMITH SOURCE_DIR [--seeds N,M,...] [--count K] [--lister CMD]

For each fixed seed it draws K scripts with their headers and data files:
headers included beside the script, from a subfolder and from there beside
themselves, a second script included for its statements; conditional
sections on the headers' macros (#if, #ifdef, #ifndef, #elif, #else,
defined(), nested, #if 0), file statements of every kind (ICON, BITMAP,
CURSOR, RCDATA, HTML, a numbered and a named type, with memory options)
inside and outside them, written on one line or over several, names with
blanks and subfolders; string tables with expressions as IDs, strings that
look like file names, dialogs and menus whose texts do; line and block
comments before, inside and after includes and statements; LF, CR LF, lone
CR and mixed line ends; files that are only named inside skipped sections
or comments, present or not. Dlgsmith compiles each script to a .res, and
the list of files it leaves beside it (what the IDE's build takes as the
script's inputs) must be the files windres and llvm-rc open to compile the
same script, as strace sees them.

--lister CMD judges another list on the same draws: the lines CMD SCRIPT
prints (e.g. a build's own scan of the script, from an earlier release).

Prints one line per difference; exit 1 when any was found, 77 when an
outside tool is missing.
"""
import codecs
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

WINDRES = "i686-w64-mingw32-windres"


def opened_files(argv, cwd):
    """The files a program and its children open to read (strace), the
    tools' own files and temporary files left out; with the exit code."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as log:
        r = subprocess.run(["strace", "-f", "-qq", "-s", "65535", "-e", "trace=openat,open", "-o", log.name, *argv],
                           cwd=cwd, capture_output=True)
        text = open(log.name, encoding="latin-1").read()
    call = re.compile(r'^\d+\s+open(?:at)?\((?:AT_FDCWD, )?"((?:[^"\\]|\\.)*)", ([A-Z_|]+)[^)]*\)\s+=\s+\d+', re.M)
    tmp = tempfile.gettempdir()
    own = ("/usr/", "/lib/", "/lib64/", "/etc/", "/proc/", "/dev/", "/sys/", tmp + "/preproc-", tmp + "/cc")
    files = set()
    for m in call.finditer(text):
        if "O_DIRECTORY" in m.group(2) or not m.group(2).startswith("O_RDONLY"):
            continue
        path = codecs.escape_decode(m.group(1).encode("latin-1"))[0].decode("utf-8", "surrogateescape")
        path = os.path.normpath(os.path.join(cwd, path))
        if not path.startswith(own) and os.path.isfile(path):
            files.add(path)
    return files, r.returncode, (r.stdout + r.stderr).decode("utf-8", "replace")


class Draw:
    """One script and its files in a folder of its own."""

    def __init__(self, rng, folder, fixtures):
        self.r, self.dir, self.fixtures = rng, folder, fixtures
        self.files = {}  # relative path -> bytes
        self.macros = {}  # what the headers define

    def name(self, stem, ext):
        r = self.r
        folder = r.choice(["", "", "sub/", "sub/deep/"])
        blank = r.choice(["", "", " x"])
        return f"{folder}{stem}{blank}.{ext}"

    def data_file(self, stem, kind):
        ext = {"ICON": "ico", "BITMAP": "bmp", "CURSOR": "cur", "HTML": "html"}.get(kind, "bin")
        rel = self.name(stem, ext)
        if ext in ("ico", "bmp", "cur"):
            with open(os.path.join(self.fixtures, "app." + ext), "rb") as f:
                self.files[rel] = f.read()
        else:
            self.files[rel] = f"{stem} {kind}\n".encode()
        return rel

    def file_statement(self, n, present=True):
        r = self.r
        kind = r.choice(["ICON", "BITMAP", "CURSOR", "RCDATA", "RCDATA", "HTML", "300", "MYTYPE"])
        rel = self.data_file(f"d{n}", kind)
        if not present:
            del self.files[rel]
        option = r.choice(["", "", " DISCARDABLE", " MOVEABLE PURE"])
        ident = r.choice([str(100 + n), f"NAME{n}"])
        quoted = '"' + rel + '"'
        return r.choice([[f"{ident} {kind}{option} {quoted}"],
                         [f"{ident} {kind}{option}", f"    {quoted}"],
                         [f"{ident}", f"{kind}{option}", quoted],
                         [f"{ident} {kind}{option} {quoted} // {kind} file"],
                         [f"{ident} /* id */ {kind}{option} /* file: */ {quoted}"]])

    def header(self, rel, depth):
        """A header (and the headers it includes, beside it)."""
        r = self.r
        lines = [f"/* {rel} */"]
        for _ in range(r.randint(1, 3)):
            m = r.choice(["FLAG_A", "FLAG_B", "FLAG_C", "LEVEL"])
            value = r.randint(0, 3)
            self.macros[m] = value
            lines.append(r.choice([f"#define {m} {value}", f"#define {m} ({value})", f"#  define {m} {value} // {m}"]))
        if "ID_BASE" not in self.macros:
            self.macros["ID_BASE"] = r.randint(200, 300)
            lines.append(f"#define ID_BASE {self.macros['ID_BASE']}")
        if depth < 2 and r.random() < 0.5:
            inner = f"h{depth + 1}.h"
            folder = os.path.dirname(rel)
            lines.append(f'#include "{inner}"')
            self.header(os.path.join(folder, inner) if folder else inner, depth + 1)
        if r.random() < 0.4:
            lines += ["#if 0", '#include "never.h"', "#endif"]
        self.files[rel] = ("\n".join(lines) + "\n").encode()

    def condition(self):
        r = self.r
        m = r.choice(["FLAG_A", "FLAG_B", "FLAG_C", "LEVEL", "UNDEFINED_X"])
        return r.choice([f"#if {m}", f"#ifdef {m}", f"#ifndef {m}", f"#if defined({m}) && {m} > 1",
                         f"#if {m} == 2 || !defined(FLAG_B)", "#if 0", "#if 1"])

    def script(self):
        r = self.r
        main = ["// generated"]
        head = r.choice(["h0.h", "sub/h0.h"])
        main.append(r.choice([f'#include "{head}"', f'/* ids */ #include "{head}"', f'#include /* c */ "{head}"',
                              f'#include "{head}" // ids']))
        self.header(head, 0)
        n = 0
        for _ in range(r.randint(3, 7)):
            n += 1
            what = r.choice(["file", "file", "cond", "cond", "strings", "dialog", "comment", "part"])
            if what == "file":
                main += self.file_statement(n)
            elif what == "cond":
                main.append(self.condition())
                main += self.file_statement(n, present=r.random() < 0.5)
                if r.random() < 0.5:
                    n += 1
                    main.append(r.choice(["#else", "#elif FLAG_C", "#elif LEVEL >= 2"]))
                    main += self.file_statement(n, present=r.random() < 0.7)
                if r.random() < 0.4:
                    main += [self.condition(), '#include "maybe.h"', "#endif"]
                    if r.random() < 0.5:
                        self.files["maybe.h"] = b"#define MAYBE 1\n"
                main.append("#endif")
            elif what == "strings":
                b = 10 * n
                main += ["STRINGTABLE", "BEGIN",
                         r.choice([f'  ID_BASE+{b} "zero.bin"', f'  {b} + ID_BASE, "zero"']),
                         r.choice([f'  ID_BASE +{b + 1} "one"', f'  ID_BASE+{b}+1, "d1.bin"', f'  (ID_BASE + {b + 1}) "one two"']),
                         r.choice([f'  (ID_BASE+{b}) | 0x400 "or.ico"', f'  ID_BASE + {b + 2}\n  "on the next line"']), "END"]
            elif what == "dialog":
                main += [f"{500 + n} DIALOGEX 0, 0, 100, 50", 'CAPTION "a.ico"', "BEGIN",
                         '  CONTROL "b.bmp", 1, "Static", 0, 0, 0, 10, 10', '  LTEXT "c.bin", 2, 0, 0, 10, 10', "END",
                         f"{600 + n} MENU", "BEGIN", '  MENUITEM "x.bin", 1', "END"]
            elif what == "comment":
                rel = self.data_file(f"c{n}", "RCDATA")
                if r.random() < 0.5:
                    del self.files[rel]
                main += r.choice([[f'// {700 + n} RCDATA "{rel}"'], ["/*", f'{700 + n} RCDATA "{rel}"', "*/"],
                                  [f'/* {700 + n} RCDATA "{rel}" */']])
            elif what == "part" and "part.rc" not in self.files:
                part = ["// a second script"] + self.file_statement(900)
                self.files["part.rc"] = ("\n".join(part) + "\n").encode()
                main.append('#include "part.rc"')
        text = "\n".join(main).split("\n")
        ends = r.choice(["lf", "crlf", "cr", "mixed"])
        out = ""
        for line in text:
            out += line + ({"lf": "\n", "crlf": "\r\n", "cr": "\r"}.get(ends) or r.choice(["\n", "\r\n", "\r"]))
        self.files["app.rc"] = out.encode()

    def write(self):
        os.makedirs(self.dir)
        for rel, data in self.files.items():
            path = os.path.join(self.dir, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        print(__doc__)
        return 2
    dlgsmith, src = os.path.abspath(args[0]), os.path.abspath(args[1])
    seeds, count, lister = [1, 2, 3], 12, None
    rest = args[2:]
    while rest:
        a = rest.pop(0)
        if a == "--seeds":
            seeds = [int(s) for s in rest.pop(0).split(",")]
        elif a == "--count":
            count = int(rest.pop(0))
        elif a == "--lister":
            lister = rest.pop(0)
    for tool in ("strace", "llvm-rc", WINDRES):
        if not shutil.which(tool):
            print(f"{tool} is not installed")
            return 77
    fixtures = os.path.join(src, "tests/dlgsmith/fixtures")
    root = tempfile.mkdtemp(prefix="script_inputs_gen.")
    problems, compared = [], 0
    try:
        for seed in seeds:
            rng = random.Random(seed)
            for i in range(count):
                where = f"seed {seed} script {i}"
                d = Draw(rng, os.path.join(root, f"s{seed}_{i}"), fixtures)
                d.script()
                d.write()
                script = os.path.join(d.dir, "app.rc")
                run = subprocess.run([dlgsmith, "-convert", script, "app.res"], cwd=d.dir, capture_output=True)
                listed = os.path.join(d.dir, "app.res.inputs")
                oracles = {}
                for name, argv in (("windres", [WINDRES, "-i", script, "-o", "/dev/null"]),
                                   ("llvm-rc", ["llvm-rc", "/FO", "/dev/null", "--", script])):
                    oracles[name] = opened_files(argv, d.dir)
                # windres refuses a script whose statements are all skipped,
                # after reading it whole.
                ok = {name: o[1] == 0 or "no resources" in o[2] for name, o in oracles.items()}
                if run.returncode != 0 or not all(ok.values()):
                    # A script one compiler refuses is the draw's fault only
                    # when they all refuse it.
                    if run.returncode != 0 and any(ok.values()):
                        problems.append(f"{where}: Dlgsmith refuses what {[n for n in ok if ok[n]]} compile: "
                                        f"{(run.stdout + run.stderr).decode('utf-8', 'replace').strip()[:300]}")
                    elif run.returncode == 0 and not any(ok.values()):
                        problems.append(f"{where}: Dlgsmith compiles what windres and llvm-rc refuse: "
                                        f"{oracles['windres'][2].strip()[:300]}")
                    continue
                if lister:
                    r = subprocess.run([lister, script], cwd=d.dir, capture_output=True)
                    with open(listed, "wb") as f:
                        f.write(r.stdout)
                if not os.path.exists(listed):
                    problems.append(f"{where}: Dlgsmith left no list of what it read")
                    continue
                with open(listed, "rb") as f:
                    got = {os.path.normpath(p.replace("\\", "/")) for p in f.read().decode("utf-8").splitlines()}
                compared += 1
                for name, (want, _, _) in oracles.items():
                    want = want | {os.path.normpath(script)}
                    if got != want:
                        problems.append(f"{where}: the list names {sorted(got - want)} that {name} does not open, "
                                        f"{name} opens {sorted(want - got)} that the list does not name")
        for p in problems:
            print(p)
    finally:
        if os.environ.get("SCRIPT_INPUTS_KEEP"):
            print(f"kept {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)
    print(f"{len(problems)} difference(s) over seeds {seeds}, {count} scripts each, {compared} lists compared")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
