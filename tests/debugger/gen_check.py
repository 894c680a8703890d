#!/usr/bin/env python3
"""Generated debugger check: programs of one to three sources (a ZML main
source with a header, and further ZML or ZASM sources, compiled in a
generated order into one .zdb as a project build does), linked with
lld-link and run under zdbg's emulator with generated breakpoints and a
generated script of continue, step over, step into and step out.

A small model of each program (straight-line functions; every statement on
its own line) gives the trace of line starts the program passes and the
values each variable holds there. The model of the stepping rules turns the
script into the stops expected: at each stop the debugger's file and line
and every global and every local the function has assigned must equal the
model's.

    gen_check.py --zml ZML --zasm ZASM --zdbg ZDBG [--seeds N] [--first S] [--keep DIR]

The seeds are fixed; ZDBG_GEN_SEEDS=N runs more of them.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

# ZML's built-in types: name, size, how the debugger's session prints them.
ZML_SCALARS = [
    ("int8", 1), ("uint8", 1), ("int16", 2), ("uint16", 2), ("int32", 4), ("uint32", 4),
    ("int64", 8), ("uint64", 8), ("float32", 4), ("float64", 8),
]
# 64-bit integers are data only: statements do not take them.
ZML_LOCAL_SCALARS = [t for t in ZML_SCALARS if t[0] not in ("int64", "uint64")]
ZASM_SCALARS = [("字节", 1), ("字", 2), ("双字", 4)]


def signed(value, size):
    value &= (1 << (8 * size)) - 1
    if value >> (8 * size - 1):
        value -= 1 << (8 * size)
    return value


def show_scalar(type_name, size, value):
    """What the session prints for a scalar of the type holding value."""
    if type_name == "float64":
        return "%g" % value
    if type_name == "float32":
        return str(signed(struct.unpack("<i", struct.pack("<f", value))[0], 4))
    return str(signed(value, size))


class Var:
    def __init__(self, name, kind, type_name, size, count=1, members=None):
        self.name, self.kind, self.type_name, self.size = name, kind, type_name, size
        self.count = count          # array elements
        self.members = members      # struct: [(name, type, size)]

    def show(self, value):
        if self.kind == "array":
            return "[" + ", ".join(show_scalar(self.type_name, self.size, v) for v in value) + "]"
        if self.kind == "struct":
            return "{" + ", ".join("%s=%s" % (m[0], show_scalar(m[1], m[2], v))
                                   for m, v in zip(self.members, value)) + "}"
        return show_scalar(self.type_name, self.size, value)


class Function:
    """Lines: ("header", line), ("stmt", line, effect, call) or ("end", line).
    effect(state, param) changes the state dictionaries; call names a callee."""

    def __init__(self, name, file, lang):
        self.name, self.file, self.lang = name, file, lang
        self.lines = []
        self.locals = []
        self.returns = None


class Program:
    def __init__(self, rnd, sources, main_lang="zml"):
        self.rnd = rnd
        self.globals = {}      # name -> Var
        self.init = {}         # name -> value
        self.functions = {}    # name -> Function
        self.texts = {}        # file -> text
        self.header = []
        self.counter = 0
        self.build(sources)

    def fresh(self, stem):
        self.counter += 1
        return "%s%d" % (stem, self.counter)

    # --- ZML ---------------------------------------------------------------
    def zml_value(self, type_name):
        r = self.rnd
        if type_name.startswith("float"):
            return r.choice([0.5, 1.5, 2.25, -3.75, 100.125])
        return r.randint(-100, 120) if not type_name.startswith("uint") else r.randint(0, 250)

    def zml_literal(self, type_name, value):
        return repr(value) if type_name.startswith("float") else str(value)

    def zml_source(self, file, with_main, callees):
        r = self.rnd
        out = [".包含文本 <*kernel32.zmh>"]
        if with_main:
            out.append(".包含文本 <gen.zmh>")
        struct_name = self.fresh("结构")
        out += ["结构体 %s" % struct_name, "{", "    整数32 a;", "    整数16 b;", "}"]
        members = [("a", "int32", 4), ("b", "int16", 2)]
        # Globals of the source.
        for _ in range(r.randint(1, 3)):
            t, size = r.choice(ZML_SCALARS)
            name = self.fresh("全")
            value = self.zml_value(t)
            self.globals[name] = Var(name, "scalar", t, size)
            self.init[name] = value
            out.append("%s %s = %s;" % (t, name, self.zml_literal(t, value)))
        name = self.fresh("全组")
        values = [r.randint(-50, 50) for _ in range(3)]
        self.globals[name] = Var(name, "array", "int32", 4, 3)
        self.init[name] = values
        out.append("int32 [3] %s = {%s};" % (name, ", ".join(map(str, values))))
        counter = self.fresh("全计")
        self.globals[counter] = Var(counter, "scalar", "int32", 4)
        self.init[counter] = r.randint(0, 9)
        out.append("int32 %s = %d;" % (counter, self.init[counter]))

        def body(fn, param, calls):
            """Statements of a function: (text, effect, callee)."""
            stmts = []
            for _ in range(r.randint(1, 3)):
                t, size = r.choice(ZML_LOCAL_SCALARS)
                name = self.fresh("局")
                value = self.zml_value(t)
                fn.locals.append(Var(name, "scalar", t, size))
                stmts.append(("%s %s = %s;" % (t, name, self.zml_literal(t, value)),
                              lambda st, p, n=name, v=value: st["L"].__setitem__(n, v), None))
            arr = self.fresh("组")
            fn.locals.append(Var(arr, "array", "int32", 4, 3))
            stmts.append(("int32 [3] %s;" % arr, None, None))  # no code
            rec = self.fresh("构")
            fn.locals.append(Var(rec, "struct", struct_name, 8, 1, members))
            stmts.append(("%s %s;" % (struct_name, rec), None, None))
            for i in range(3):
                v = r.randint(-9, 9)
                stmts.append(("%s[%d] = %d;" % (arr, i, v), self.set_elem(arr, i, v, 3), None))
            a, b = r.randint(-500, 500), r.randint(-300, 300)
            stmts.append(("%s.a = %d;" % (rec, a), self.set_elem(rec, 0, a, 2), None))
            stmts.append(("%s.b = %d;" % (rec, b), self.set_elem(rec, 1, b, 2), None))
            sum_name = self.fresh("和")
            fn.locals.append(Var(sum_name, "scalar", "int32", 4))
            if param:
                stmts.append(("int32 %s = %s + %s;" % (sum_name, param, counter),
                              lambda st, p, n=sum_name: st["L"].__setitem__(n, signed(p + st["G"][counter], 4)), None))
                stmts.append(("%s = %s;" % (counter, sum_name),
                              lambda st, p, n=sum_name: st["G"].__setitem__(counter, st["L"][n]), None))
            else:
                stmts.append(("int32 %s = %s;" % (sum_name, counter),
                              lambda st, p, n=sum_name: st["L"].__setitem__(n, st["G"][counter]), None))
            for callee in calls:
                arg = r.randint(1, 30)
                if r.random() < 0.5:
                    stmts.append(("%s = %s(%d);" % (sum_name, callee, arg),
                                  ("ret", sum_name), (callee, arg)))
                else:
                    stmts.append(("%s(%d);" % (callee, arg), None, (callee, arg)))
            return stmts, sum_name

        conventions = [("", ""), ("标准调用 ", "标准调用 "), ("C风格 ", "C风格 ")]
        local_fn = None
        if r.random() < 0.6 or not with_main:
            local_fn = self.fresh("函")
            conv = r.choice(conventions)[0]
            fn = Function(local_fn, file, "zml")
            self.functions[local_fn] = fn
            out.append("函数 %s%s(int32 v) => int32" % (conv, local_fn))
            fn.lines.append(("header", len(out)))
            out.append("{")
            stmts, ret = body(fn, "v", [])
            self.emit_zml(out, fn, stmts)
            fn.returns = ret
            out.append("    返回 %s;" % ret)
            fn.lines.append(("stmt", len(out), None, None))
            out.append("}")
            fn.lines.append(("end", len(out)))
            if not with_main:
                self.header.append("    函数 %s%s(int32 v) => int32;" % (conv, local_fn))
        if with_main:
            fn = Function("入口", file, "zml")
            self.functions["入口"] = fn
            out.append("主函数 入口()")
            fn.lines.append(("header", len(out)))
            out.append("{")
            calls = list(callees) + ([local_fn] if local_fn else [])
            r.shuffle(calls)
            stmts, _ = body(fn, None, calls)
            self.emit_zml(out, fn, stmts)
            out.append("    ExitProcess(0);")
            fn.lines.append(("stmt", len(out), None, None))
            fn.lines.append(("exit", len(out)))
            out.append("}")
        self.texts[file] = "\n".join(out) + "\n"
        return local_fn

    def emit_zml(self, out, fn, stmts):
        for text, effect, call in stmts:
            out.append("    " + text)
            if effect is None and call is None and not text.startswith(("int32 [3]", "结构")):
                fn.lines.append(("stmt", len(out), None, None))
            elif effect is not None or call is not None:
                fn.lines.append(("stmt", len(out), effect, call))

    def set_elem(self, name, i, v, n):
        def effect(st, p):
            cur = list(st["L"].get(name, [None] * n))
            cur[i] = v
            st["L"][name] = cur
        return effect

    # --- ZASM --------------------------------------------------------------
    def zasm_source(self, file):
        r = self.rnd
        out = [".包含文<*kernel32.zah>", ".数据段", "{"]
        names = []
        for _ in range(r.randint(1, 3)):
            t, size = r.choice(ZASM_SCALARS)
            name = self.fresh("汇全")
            value = r.randint(0, 100)
            self.globals[name] = Var(name, "scalar", t, size)
            self.init[name] = value
            names.append(name)
            out.append("  %s %s = %d" % (t, name, value))
        counter = self.fresh("汇计")
        self.globals[counter] = Var(counter, "scalar", "双字", 4)
        self.init[counter] = r.randint(0, 9)
        out.append("  双字 %s = %d" % (counter, self.init[counter]))
        out += ["}", ".代码段", "{"]
        name = self.fresh("汇函")
        fn = Function(name, file, "zasm")
        self.functions[name] = fn
        c = r.random() < 0.5
        out.append("函数 %s%s(双字 n)" % (":C " if c else "", name))
        self.header.append("    函数 %s%s(int32 v) => int32;" % ("C风格 " if c else "标准调用 ", name))
        fn.lines.append(("header", len(out)))
        out.append("{")
        decl = []
        for _ in range(r.randint(1, 3)):
            t, size = r.choice(ZASM_SCALARS)
            lname = self.fresh("汇局")
            decl.append((lname, t, size))
            fn.locals.append(Var(lname, "scalar", t, size))
            out.append("  %s %s" % (t, lname))
        for lname, t, size in decl:
            v = r.randint(1, 120)
            out.append("  %s = %d" % (lname, v))
            fn.lines.append(("stmt", len(out), lambda st, p, n=lname, v=v: st["L"].__setitem__(n, v), None))
        total = self.fresh("汇和")
        fn.locals.append(Var(total, "scalar", "双字", 4))
        out.insert(len(out) - len(decl), "  双字 %s" % total)
        # The insertion moved the assignments one line down.
        fn.lines = fn.lines[:1] + [(k, l + 1, e, cl) for (k, l, e, cl) in fn.lines[1:]]
        out.append("  累加32 = n")
        fn.lines.append(("stmt", len(out), None, None))
        out.append("  累加32 += %s" % counter)
        fn.lines.append(("stmt", len(out), None, None))
        out.append("  %s = 累加32" % total)
        fn.lines.append(("stmt", len(out), lambda st, p, n=total: st["L"].__setitem__(n, signed(p + st["G"][counter], 4)), None))
        out.append("  %s = 累加32" % counter)
        fn.lines.append(("stmt", len(out), lambda st, p, n=total: st["G"].__setitem__(counter, st["L"][n]), None))
        out.append("  累加32 = %s" % total)
        fn.lines.append(("stmt", len(out), None, None))
        out.append("}")
        fn.lines.append(("end", len(out)))
        out.append("}")
        fn.returns = total
        self.texts[file] = "\n".join(out) + "\n"
        return name

    def build(self, sources):
        callees = []
        for file, lang in sources[1:]:
            if lang == "zasm":
                callees.append(self.zasm_source(file))
            else:
                callees.append(self.zml_source(file, False, []))
        self.zml_source(sources[0][0], True, callees)
        self.texts["gen.zmh"] = "外部引用块\n{\n" + "\n".join(self.header) + "\n}\n" if self.header else "\n"


# --- The model of a run -----------------------------------------------------------

def trace(prog):
    """The items the program passes, in order: ("line", file, line, act, depth,
    snapshot) at each line start, ("ret", file, line, act, depth, snapshot, callee_act)
    where a call returns into its line."""
    items = []
    G = dict((k, list(v) if isinstance(v, list) else v) for k, v in prog.init.items())
    acts = [0]

    def run(fname, param, depth):
        fn = prog.functions[fname]
        acts[0] += 1
        act = acts[0]
        L = {}
        result = None
        for entry in fn.lines:
            kind, line = entry[0], entry[1]
            if kind == "exit":
                break  # the program ends in ExitProcess
            snap = (dict(G), dict(L))
            items.append(("line", fn.file, line, act, depth, snap, fname))
            if kind != "stmt":
                continue
            effect, call = entry[2], entry[3]
            value = None
            if call:
                value = run(call[0], call[1], depth + 1)
                items.append(("ret", fn.file, line, act, depth, (dict(G), dict(L)), fname, acts_callee[0]))
            if callable(effect):
                effect({"G": G, "L": L}, param)
            elif isinstance(effect, tuple) and effect[0] == "ret":
                L[effect[1]] = value
        result = L.get(fn.returns)
        acts_callee[0] = act
        return result

    acts_callee = [0]
    run("入口", None, 0)
    return items


def expected_stops(prog, items, breaks, script):
    """The stops the script should give: indexes into items."""
    bps = set(breaks)
    temps = set()
    stops = []
    pos = -1

    def loc(item):
        return (item[0], item[1], item[2])

    def first(pred, start):
        for j in range(start + 1, len(items)):
            if pred(items[j]):
                return j
        return None

    def resume(new_temps):
        nonlocal pos, temps
        temps |= new_temps
        j = first(lambda it: (it[0] == "line" and (it[1], it[2]) in bps) or loc(it) in temps, pos)
        if j is None:
            return False
        # A stop at a user breakpoint leaves the temporary ones in place,
        # also one at the same address.
        if (items[j][0] != "line" or (items[j][1], items[j][2]) not in bps) and loc(items[j]) in temps:
            temps = set()
        pos = j
        stops.append(j)
        return True

    if not resume(set()):
        return stops
    for cmd in script:
        it = items[pos]
        act = it[3]
        if cmd == "c":
            new = set()
        elif cmd == "o":
            j = first(lambda x: x[0] == "ret" and x[7] == act, pos)
            new = {loc(items[j])} if j is not None else set()
        else:
            new = set()
            if cmd == "s" and it[0] == "line" and pos + 1 < len(items) and items[pos + 1][0] == "line" \
                    and items[pos + 1][4] > it[4]:
                new = {loc(items[pos + 1])}
            else:
                j = first(lambda x: (x[0] == "line" and x[3] == act) or (x[0] == "ret" and x[7] == act), pos)
                if j is not None:
                    new = {loc(items[j])}
        if not resume(new):
            break
    return stops


def expected_text(prog, item):
    """The stop line and the variable lines the model expects at an item."""
    G, L = item[5]
    fname = item[6]
    out = ["stop %s:%d" % (item[1], item[2])]
    glob = {}
    for name, var in prog.globals.items():
        glob[name] = var.show(G[name])
    loc = {}
    for var in prog.functions[fname].locals:
        if var.name in L and L[var.name] is not None and (not isinstance(L[var.name], list) or None not in L[var.name]):
            loc[var.name] = var.show(L[var.name])
    return out[0], glob, loc


def parse_run(text):
    """Stops with their globals and locals from zdbg's output."""
    stops = []
    for line in text.splitlines():
        if line.startswith("stop "):
            stops.append([line, {}, {}])
        elif line.startswith("global ") and stops:
            k, _, v = line[7:].partition(" = ")
            stops[-1][1][k] = v
        elif line.startswith("local ") and stops:
            k, _, v = line[6:].partition(" = ")
            stops[-1][2][k] = v
    return stops


def one_case(seed, tools, keep):
    rnd = random.Random(seed)
    count = rnd.randint(1, 3)
    sources = [("主.zmp", "zml")]
    for i in range(1, count):
        lang = rnd.choice(["zml", "zasm"])
        sources.append(("源%d.%s" % (i, "zmp" if lang == "zml" else "zam"), lang))
    prog = Program(rnd, sources)
    items = trace(prog)
    stmt_lines = sorted({(it[1], it[2]) for it in items if it[0] == "line"})
    breaks = rnd.sample(stmt_lines, min(len(stmt_lines), rnd.randint(1, 3)))
    script = [rnd.choice("nnssoc") for _ in range(rnd.randint(6, 14))]
    want = expected_stops(prog, items, breaks, script)

    work = tempfile.mkdtemp(prefix="zdbg-gen-")
    try:
        for f, text in prog.texts.items():
            with open(os.path.join(work, f), "wb") as out:
                out.write(text.encode("gbk"))
        libs = os.path.join(os.path.dirname(tools["zml"]), "lib")
        for lib in ("kernel32.lib", "user32.lib"):
            shutil.copy(os.path.join(libs, lib), work)
        order = list(sources)
        rnd.shuffle(order)
        objs = []
        for f, lang in order:
            obj = os.path.splitext(f)[0] + ".obj"
            tool = tools["zml"] if lang == "zml" else tools["zasm"]
            zic = os.path.join(os.path.dirname(tool), "language", "default.zic")
            # The tools read their arguments in the system code page (GBK).
            r = subprocess.run([tool, b"-s", f.encode("gbk"), "-l", zic, "-o", obj.encode("gbk"), "-d", "-b", "prog.zdb"], cwd=work,
                               capture_output=True)
            if r.returncode != 0:
                return "seed %d: %s does not compile: %s" % (seed, f, r.stdout.decode("utf-8", "replace"))
            objs.append(obj)
        r = subprocess.run(["lld-link", "/NOLOGO", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE",
                            "/OUT:prog.exe"] + objs + ["kernel32.lib", "user32.lib"], cwd=work, capture_output=True)
        if r.returncode != 0:
            return "seed %d: link fails: %s" % (seed, r.stdout.decode() + r.stderr.decode())
        cmd = [tools["zdbg"], "--emulate", "prog.exe", "--zdb", "prog.zdb"]
        for f, l in breaks:
            cmd += ["--break", "%s:%d" % (f, l)]
        cmd += ["--script", "globals;locals;" + ";".join(c + ";globals;locals" for c in script)]
        r = subprocess.run(cmd, cwd=work, capture_output=True, timeout=120)
        got = parse_run(r.stdout.decode("utf-8", "replace"))
        # The first stop reports its variables with the first command's.
        text = r.stdout.decode("utf-8", "replace")
        what = "order %s, breaks %s, script %s" % ([o[0] for o in order], breaks, "".join(script))
        if len(got) != len(want):
            return "seed %d (%s): %d stops, expected %s\n%s" % (
                seed, what, len(got), [expected_text(prog, items[j])[0] for j in want], text)
        for k, j in enumerate(want):
            stop, glob, loc = expected_text(prog, items[j])
            line, g, l = got[k]
            if line != stop:
                return "seed %d (%s): stop %d is %s, expected %s\n%s" % (seed, what, k, line, stop, text)
            if g != glob:
                return "seed %d (%s): at stop %d (%s) globals %s, expected %s\n%s" % (seed, what, k, stop, g, glob, text)
            for name, value in loc.items():
                if l.get(name) != value:
                    return "seed %d (%s): at stop %d (%s) local %s = %s, expected %s\n%s" % (
                        seed, what, k, stop, name, l.get(name), value, text)
            if set(l) - {v.name for v in prog.functions[items[j][6]].locals}:
                return "seed %d (%s): at stop %d (%s) locals of another function: %s\n%s" % (seed, what, k, stop, l, text)
        return None
    finally:
        if keep:
            dest = os.path.join(keep, "seed%d" % seed)
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(work, dest)
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zml", required=True)
    ap.add_argument("--zasm", required=True)
    ap.add_argument("--zdbg", required=True)
    ap.add_argument("--seeds", type=int, default=int(os.environ.get("ZDBG_GEN_SEEDS", "12")))
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--keep")
    a = ap.parse_args()
    tools = {"zml": a.zml, "zasm": a.zasm, "zdbg": a.zdbg}
    failures = 0
    for seed in range(a.first, a.first + a.seeds):
        problem = one_case(seed, tools, a.keep)
        if problem:
            failures += 1
            print(problem)
    print("%d of %d generated programs debug as their model says" % (a.seeds - failures, a.seeds))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
