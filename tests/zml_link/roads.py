#!/usr/bin/env python3
"""Generated programs whose functions cross every object road.

Each seed draws a program of ZML, ZASM and C objects:
- sets of overloads (parameters of the same stack bytes, so one plain name)
  defined over ZML objects, which ZML callers declare in any subset and
  order under alike spellings (an address with any pointee or as int32);
- single ZML functions that ZML callers declare once or twice under alike
  spellings and that ZASM and C callers call by their plain names;
- outside functions defined by ZASM or C objects, which ZML callers declare
  once or twice (int32, uint32, an address; one function to them all);
- the import ExitProcess declared once or twice the same way.
The objects that only define go as objects, and into a static library in
every member order; every road is linked by lld-link and by the GNU linker
and run under the emulator. Each function returns its own number (plus its
argument, where it has one), which the program writes, one byte a call; the
output and the exit code must be those drawn.

  roads.py --build BUILD [--seeds 1-10,25] [--keep DIR] [--once]
BUILD holds zml/zml, zasm/zasm, their language files and
tests/support/zt_run; with another build (an earlier compiler) the same
draw runs against it.
"""
import argparse
import itertools
import os
import random
import shutil
import subprocess
import sys
import tempfile

LLD = "/usr/bin/lld-link"
GNU_LD = "/usr/bin/i686-w64-mingw32-ld"
GCC = "/usr/bin/i686-w64-mingw32-gcc"
AR = "/usr/bin/i686-w64-mingw32-ar"
GNU_DLLTOOL = "/usr/bin/i686-w64-mingw32-dlltool"
LLVM_DLLTOOL = "/usr/bin/llvm-dlltool"
LLVM_LIB = "/usr/bin/llvm-lib"

# Overload parameter types: name, value a caller passes, stack slots.
TYPES = [("int8", "-4", 1), ("uint8", "200", 1), ("int16", "-3", 1), ("int32", "-7", 1),
         ("uint32", "9", 1), ("float32", "1.5", 1), ("addr", "0", 1), ("float64", "2.5", 2)]
INT32, UINT32, ADDR = 3, 4, 6
# A single function's one parameter: spellings and the value passed.
ONE_ALIKE = ["int32", "addr", "addr<int8>"]          # one typed name
OUTSIDE = ["int32", "uint32", "addr", "addr<uint32>"]   # one outside function
ARG = {"int32": 3, "uint32": 5, "addr": 0, "addr<int8>": 0, "addr<uint32>": 0}


def clash(a, b):
    """Two lists one set cannot hold: an address is a 32-bit integer, and
    int32 beside uint32 is left out (whether a compiler takes them for one
    parameter type or two, a set here never leans on it)."""
    if len(a) != len(b):
        return False
    word = (INT32, UINT32, ADDR)
    for x, y in zip(a, b):
        if not (x == y or (x in word and y in word)):
            return False
    return True


class Program:
    def __init__(self, seed, once=False):
        rng = random.Random(seed * 7919 + 104)
        self.once = once
        self.rng = rng
        # Object 0 is ZML with the entry; further ZML callers; a ZASM and a C
        # caller now and then; one to three objects that only define.
        self.objects = [{"kind": "zml", "caller": True}]
        for _ in range(rng.randrange(2)):
            self.objects.append({"kind": "zml", "caller": True})
        if rng.randrange(2):
            self.objects.append({"kind": "zasm", "caller": True})
        if rng.randrange(2):
            self.objects.append({"kind": "c", "caller": True})
        for k in range(2 + rng.randrange(2)):
            kind = "zml" if k == 0 else rng.choice(["zml", "zml", "zasm", "c"])
            self.objects.append({"kind": kind, "caller": False})
        for i, o in enumerate(self.objects):
            o.update(index=i, decls=[], defs=[], calls=[], locals=[], expected=[], top=[])
        self.groups = []
        # A set spread over members of the library, with a caller that
        # declares one overload of it alone (the plain name fetches another).
        self.lone_in_library = False
        for g in range(1 + rng.randrange(4)):
            self.draw_group(g)
        # The exit code through ExitProcess declared once or twice.
        spellings = rng.sample(OUTSIDE, 1 + rng.randrange(2))
        self.exit_via = rng.choice(spellings)
        self.exit_decls = [self.exit_via] if once else spellings
        self.exit_code = 10 + rng.randrange(90) if not self.exit_via.startswith("addr") else 0

    def zml(self, kinds=("zml",), caller=None):
        return [o for o in self.objects if o["kind"] in kinds and (caller is None or o["caller"] == caller)]

    def draw_group(self, g):
        rng = self.rng
        # Every other set has a GBK name, which objects hold as it is.
        name = "ov%d" % g if g % 2 == 0 else "加%d" % g
        conv = "stdcall " if rng.randrange(3) == 0 else ""
        base = 40 + 10 * g
        kinds = ["set", "one", "outside"]
        kind = rng.choice(kinds)
        outside_definers = [o for o in self.objects if o["kind"] in ("zasm", "c")]
        if kind == "outside" and not outside_definers:
            kind = "one"
        zml_callers = self.zml(caller=True)
        if kind == "set":
            slots = rng.choice([1, 2, 3])
            lists = []
            for _ in range(40):
                if len(lists) >= 2 + rng.randrange(3):
                    break
                want = slots
                lst, used = [], 0
                while used < want:
                    t = rng.randrange(len(TYPES))
                    if used + TYPES[t][2] > want:
                        t = rng.randrange(len(TYPES) - 1)
                    lst.append(t)
                    used += TYPES[t][2]
                if not any(clash(o, lst) for o in lists):
                    lists.append(lst)

            def spell(k):
                out = []
                for t in lists[k]:
                    out.append(rng.choice(["addr", "addr<int8>", "addr<uint32>", "int32"]) if t == ADDR else TYPES[t][0])
                return out

            def params(names):
                return ", ".join("%s p%d" % (n, q) for q, n in enumerate(names))
            zml_objs = self.zml()
            definer = [rng.choice(zml_objs) for _ in lists]
            only = [o for o in zml_objs if not o["caller"]]
            if len(only) >= 2 and rng.randrange(2):
                # Spread over the objects that only define (library members).
                start = rng.randrange(len(only))
                definer = [only[(start + k) % len(only)] for k in range(len(lists))]
            spread = len({id(d) for d in definer if not d["caller"]}) >= 2
            for k, d in enumerate(definer):
                d["defs"].append("function %s%s(%s) => int32 { return %d; }" % (conv, name, params(spell(k)), base + k))
            for o in zml_callers:
                order = list(range(len(lists)))
                rng.shuffle(order)
                chosen = order[:rng.choice([0, 1, 1, 2, len(lists)])]
                if spread and len([k for k in chosen if definer[k] is not o]) == 1:
                    self.lone_in_library = True
                for k in chosen:
                    names = spell(k)
                    if definer[k] is not o:
                        o["decls"].append("function %s%s(%s) => int32;" % (conv, name, params(names)))
                    args = []
                    for q, t in enumerate(lists[k]):
                        v = "a%d_%d_%d" % (g, k, q)
                        spelt = names[q] if definer[k] is not o else TYPES[t][0]
                        o["locals"].append("%s %s = %s;" % (spelt, v, TYPES[t][1]))
                        args.append(v)
                    o["calls"].append("put(%s(%s));" % (name, ", ".join(args)))
                    o["expected"].append(base + k)
            self.groups.append((name, kind))
            return
        if kind == "one":
            definer = rng.choice(self.zml())
            definer["defs"].append("function %s%s(int32 a) => int32 { int32 r = a + %d; return r; }" % (conv, name, base))
            alike = ONE_ALIKE
        else:
            definer = rng.choice(outside_definers)
            definer["defs"].append(("outside", name, base))
            alike = OUTSIDE
        # ZML callers: one or two declarations under alike spellings, a call
        # through a drawn one.
        for o in zml_callers:
            if not rng.randrange(3):
                continue
            spellings = rng.sample(alike, 1 + rng.randrange(2))
            if self.once:
                spellings = spellings[:1]
            if o is not definer:
                for s in spellings:
                    o["decls"].append("function %s%s(%s a) => int32;" % (conv, name, s))
            via = rng.choice(spellings) if o is not definer else "int32"
            v = "b%d_%d" % (g, o["index"])
            o["locals"].append("%s %s = %d;" % (via, v, ARG[via]))
            o["calls"].append("put(%s(%s));" % (name, v))
            o["expected"].append(base + ARG[via])
        # ZASM and C callers by the plain name.
        for o in self.objects:
            if o["kind"] in ("zasm", "c") and o["caller"] and rng.randrange(2):
                o["calls"].append(("plain", name, 7))
                o["expected"].append(base + 7)
        self.groups.append((name, kind))

    def sources(self):
        """(file name, text, kind) of each object."""
        out = []
        callers = [o for o in self.objects if o["caller"]]
        for o in self.objects:
            i = o["index"]
            if o["kind"] == "zml":
                out.append(("o%d.zmp" % i, self.zml_source(o, callers), "zml"))
            elif o["kind"] == "zasm":
                out.append(("o%d.zam" % i, self.zasm_source(o), "zasm"))
            else:
                out.append(("o%d.c" % i, self.c_source(o), "c"))
        return out

    def zml_source(self, o, callers):
        decls = list(o["decls"])
        text = ""
        if o["index"] == 0:
            for s in self.exit_decls:
                decls.append("function stdcall ExitProcess(%s code);" % s)
            decls.append("function stdcall GetStdHandle(int32 which) => addr;")
            decls.append("function stdcall WriteFile(addr file, addr buffer, int32 count, addr written, addr overlapped) => int32;")
            for c in callers[1:]:
                if c["kind"] == "zml":
                    decls.append("function run%d();" % c["index"])
                elif c["kind"] == "zasm":
                    decls.append("function stdcall run%d();" % c["index"])
                else:
                    decls.append("function cdecl run%d();" % c["index"])
        elif o["caller"]:
            decls.append("function put(int32 v);")
        if decls:
            text += "externs {\n" + "".join("  %s\n" % d for d in decls) + "}\n"
        if o["index"] == 0:
            text += "function put(int32 v) {\n  int32 written;\n  WriteFile(GetStdHandle(-11), & v, 1, & written, 0);\n}\n"
        text += "".join(d + "\n" for d in o["defs"])
        if o["caller"]:
            text += "function run%d() {\n" % o["index"] + "".join("  %s\n" % l for l in o["locals"]) + \
                    "".join("  %s\n" % c for c in o["calls"]) + "}\n"
        if o["index"] == 0:
            text += "main start() {\n"
            for c in callers:
                text += "  run%d();\n" % c["index"]
            text += "  %s code = %d;\n  ExitProcess(code);\n}\n" % (self.exit_via, self.exit_code)
        return text

    def zasm_source(self, o):
        refs = []
        if o["caller"]:
            refs.append("函数 put(双字 v)")
            own = {d[1] for d in o["defs"]}
            for c in o["calls"]:
                if c[1] not in own:
                    refs.append("函数 %s(双字 a)" % c[1])
        # The shipped header declares the types (双字) besides the imports.
        text = ".包含文<*kernel32.zah>\n"
        if refs:
            text += ".引用段\n{\n" + "".join(r + "\n" for r in dict.fromkeys(refs)) + "}\n"
        text += ".代码段\n{\n"
        for d in o["defs"]:
            _, name, base = d
            text += "函数 %s(双字 a)\n{\n  累加32 = a\n  累加32 += %d\n}\n" % (name, base)
        if not o["defs"] and not o["caller"]:
            text += "函数 idle%d()\n{\n}\n" % o["index"]  # no object without code
        if o["caller"]:
            text += "函数 run%d()\n{\n" % o["index"]
            for c in o["calls"]:
                text += "  %s(%d)\n  put(累加32)\n" % (c[1], c[2])
            text += "}\n"
        return text + "}\n"

    def c_source(self, o):
        text = ""
        names = set()
        if o["caller"]:
            text += 'void __stdcall put(int) __asm__("_put@4");\n'
            for c in o["calls"]:
                names.add(c[1])
        for d in o["defs"]:
            names.add(d[1])
        # C names the functions by ASCII identifiers bound to their object
        # names (the GBK bytes of a name in the asm label).
        ident = {n: "f%d" % i for i, n in enumerate(sorted(names))}
        for n in sorted(names):
            text += 'int __stdcall %s(int) __asm__("_%s@4");\n' % (ident[n], n)
        for d in o["defs"]:
            text += "int __stdcall %s(int a) { return a + %d; }\n" % (ident[d[1]], d[2])
        if o["caller"]:
            text += "void run%d(void) {\n" % o["index"]
            for c in o["calls"]:
                text += "  put(%s(%d));\n" % (ident[c[1]], c[2])
            text += "}\n"
        return text

    def expected(self):
        out = []
        for o in self.objects:
            if o["caller"]:
                out.extend(o["expected"])
        return bytes(out), self.exit_code


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--seeds", default="1-10")
    ap.add_argument("--keep")
    ap.add_argument("--once", action="store_true",
                    help="declare each outside or single function once (what an earlier compiler took)")
    args = ap.parse_args()
    for tool in (LLD, GNU_LD, GCC, AR, GNU_DLLTOOL, LLVM_DLLTOOL, LLVM_LIB):
        if not os.path.exists(tool):
            print("skipped: %s is not installed" % tool)
            return 0
    b = os.path.abspath(args.build)
    zml, zasm = os.path.join(b, "zml", "zml"), os.path.join(b, "zasm", "zasm")
    zml_lang = os.path.join(b, "zml", "language", "english.zic")
    zasm_lang = os.path.join(b, "zasm", "language", "default.zic")
    zt_run = os.path.join(b, "tests", "support", "zt_run")
    seeds = []
    for part in args.seeds.split(","):
        first, _, last = part.partition("-")
        seeds.extend(range(int(first), int(last or first) + 1))
    work = tempfile.mkdtemp(prefix="zt-roads-")
    failures, links, library_links, lone = [], 0, 0, 0
    try:
        with open(os.path.join(work, "k32.def"), "w") as f:
            f.write("LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\nGetStdHandle@4\nWriteFile@20\n")
        for cmd in ([LLVM_DLLTOOL, "-m", "i386", "-k", "-d", "k32.def", "-l", "k32.lib"],
                    [GNU_DLLTOOL, "-k", "-d", "k32.def", "-l", "k32.a"]):
            rc, out = run(cmd, work)
            if rc:
                print(out)
                return 1
        for seed in seeds:
            d = os.path.join(work, "s%d" % seed)
            os.makedirs(d)
            p = Program(seed, args.once)
            lone += p.lone_in_library
            sources = p.sources()
            want_out, want_code = p.expected()
            shown = "".join("--- %s%s\n%s" % (n, "" if p.objects[i]["caller"] else " (defines only)", t)
                            for i, (n, t, _) in enumerate(sources))
            if args.keep:
                kd = os.path.join(args.keep, "s%d" % seed)
                os.makedirs(kd, exist_ok=True)
                for n, t, _ in sources:
                    with open(os.path.join(kd, n), "w", encoding="utf-8") as f:
                        f.write(t)
                with open(os.path.join(kd, "expected.txt"), "w") as f:
                    f.write(" ".join(str(x) for x in want_out) + " exit %d\n" % want_code)
            objs = []
            ok = True
            for n, t, kind in sources:
                obj = n.rsplit(".", 1)[0] + (".o" if kind == "c" else ".obj")
                if kind == "c":
                    with open(os.path.join(d, n), "wb") as f:
                        f.write(t.encode("gbk"))
                    rc, out = run([GCC, "-O1", "-c", n, "-o", obj], d)
                else:
                    with open(os.path.join(d, n), "wb") as f:
                        f.write(t.encode("gbk"))
                    tool, lang = (zml, zml_lang) if kind == "zml" else (zasm, zasm_lang)
                    # Every third seed compiles with debug data (a .zdebug section
                    # beside the select-any ones).
                    debug = ["-d", "-b", n.rsplit(".", 1)[0] + ".zdb"] if seed % 3 == 0 else []
                    rc, out = run([tool, "-s", n, "-l", lang, "-o", obj] + debug, d)
                if rc not in (0,) or not os.path.exists(os.path.join(d, obj)):
                    failures.append("seed %d: %s does not compile: %s\n%s" % (seed, n, out.strip(), shown))
                    ok = False
                    break
                objs.append(obj)
            if not ok:
                continue
            callers = [o for i, o in enumerate(objs) if p.objects[i]["caller"]]
            definers = [o for i, o in enumerate(objs) if not p.objects[i]["caller"]]
            roads = [("objects", objs, None)]
            for order in itertools.permutations(definers):
                roads.append(("library " + " ".join(order), callers, list(order)))
            for what, linked, members in roads:
                if members is not None:
                    for f in ("m.lib", "m.a"):
                        if os.path.exists(os.path.join(d, f)):
                            os.remove(os.path.join(d, f))
                    rc1, out1 = run([LLVM_LIB, "/OUT:m.lib"] + members, d)
                    rc2, out2 = run([AR, "rcs", "m.a"] + members, d)
                    if rc1 or rc2:
                        failures.append("seed %d: library not made: %s %s" % (seed, out1, out2))
                        continue
                # The GNU linker places a .zdebug section below the image
                # base: debug objects are linked by lld-link alone.
                for linker in ("lld-link",) if seed % 3 == 0 else ("lld-link", "GNU ld"):
                    exe = os.path.join(d, "p.exe")
                    if os.path.exists(exe):
                        os.remove(exe)
                    if linker == "lld-link":
                        cmd = [LLD, "/SAFESEH:NO", "/FIXED", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/OUT:p.exe"] + \
                              linked + (["m.lib"] if members is not None else []) + [os.path.join(work, "k32.lib")]
                    else:
                        cmd = [GNU_LD, "-m", "i386pe", "-e", "_start@0", "--subsystem", "console", "-o", "p.exe"] + \
                              linked + (["m.a"] if members is not None else []) + [os.path.join(work, "k32.a")]
                    rc, out = run(cmd, d)
                    label = "seed %d, %s, %s" % (seed, linker, what)
                    if rc or not os.path.exists(exe):
                        said = "\n".join(l for l in out.splitlines() if "corrupt .drectve" not in l)
                        failures.append("%s: link refused: %s\n%s" % (label, said.strip()[:600], shown))
                        continue
                    r = subprocess.run([zt_run, exe], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                    text = r.stdout
                    tail = text.rfind(b"[exit code ")
                    got_out = text[:tail] if tail >= 0 else text
                    got_code = int(text[tail + 11:text.index(b"]", tail)]) if tail >= 0 else None
                    links += 1
                    if members is not None:
                        library_links += 1
                    if got_out != want_out or got_code != want_code:
                        failures.append("%s: expected %s exit %s, got %s exit %s\n%s" % (
                            label, list(want_out), want_code, list(got_out), got_code,
                            shown if "emulation" not in text.decode("latin1") else shown + text.decode("latin1")))
        # A function no object defines: both linkers refuse naming it (a weak
        # external's undefined fallback is not taken for address 0).
        d = os.path.join(work, "nowhere")
        os.makedirs(d)
        with open(os.path.join(d, "n.zmp"), "w") as f:
            f.write("externs {\n  function stdcall ExitProcess(int32 code);\n  function nowhere(int32 a) => int32;\n}\n"
                    "main start() {\n  int32 a = nowhere(3);\n  ExitProcess(a);\n}\n")
        rc, out = run([zml, "-s", "n.zmp", "-l", zml_lang, "-o", "n.obj"], d)
        if rc:
            failures.append("n.zmp does not compile: " + out)
        else:
            for cmd in ([LLD, "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/OUT:n.exe", "n.obj",
                         os.path.join(work, "k32.lib")],
                        [GNU_LD, "-m", "i386pe", "-e", "_start@0", "-o", "n.exe", "n.obj", os.path.join(work, "k32.a")]):
                rc, out = run(cmd, d)
                if rc == 0 or "nowhere@4" not in out:
                    failures.append("%s: a call of a function no object defines: expected the link refused naming "
                                    "it, got exit %d: %s" % (os.path.basename(cmd[0]), rc, out.strip()))
        for f in failures:
            print("FAIL " + f)
        print("%d links run (%d through a library; %d programs where a caller declares one overload of a set "
              "spread over library members), %d failures" % (links, library_links, lone, len(failures)))
        if links == 0 or library_links == 0:
            print("FAIL: the draw linked nothing (through a library)")
            return 1
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
