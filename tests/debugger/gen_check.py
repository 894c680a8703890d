#!/usr/bin/env python3
"""Generated debugger check. Each seed makes a program of one to three
sources: a main source in ZML or ZASM with a header that declares the other
sources' functions, and further ZML or ZASM sources, each with globals, and
functions with locals of the languages' types (integers and floating point
of every width, arrays, structures, unions); sometimes one more source is
compiled into the debug data but left out of the link, so that its globals
have no address. The sources are compiled in a generated order into one
.zdb, as a project build does, linked with lld-link and run under zdbg's
emulator with generated breakpoints (on any line, with or without code) and
a generated script of continue, step over, step into and step out.

A model of the program (straight-line functions, one statement a line)
gives the line starts the program passes, the places where calls return
and the bytes each variable holds there; a model of the stepping rules
turns the breakpoints and the script into the stops expected. At each stop
the debugger's file and line, every global of the linked sources and every
local of the function must equal the model's (locals not yet fully assigned
are only looked for by name). The fixed seeds must between them take every
command from every kind of line in both languages.

    gen_check.py --zml ZML --zasm ZASM --zdbg ZDBG [--seeds N] [--first S] [--keep DIR] [--verbose]

ZDBG_GEN_SEEDS=N runs N seeds (and then does not ask for every pair).
"""
import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile

import case_build

# --- Types and the values the debugger shows ------------------------------------------


class Type:
    def __init__(self, name, size, kind="scalar", elem=None, count=1, members=None, float_=False):
        self.name, self.size, self.kind = name, size, kind
        self.elem, self.count = elem, count
        self.members = members or []  # (name, scalar Type, offset)
        self.float = float_


ZML_SCALARS = [Type("int8", 1), Type("uint8", 1), Type("int16", 2), Type("uint16", 2), Type("int32", 4),
               Type("uint32", 4), Type("int64", 8), Type("uint64", 8), Type("float32", 4, float_=True),
               Type("float64", 8, float_=True)]
# 64-bit integers are data only: statements do not take them.
ZML_STATEMENT_SCALARS = [t for t in ZML_SCALARS if t.name not in ("int64", "uint64")]
ZML_INT32 = ZML_SCALARS[4]
ZASM_SCALARS = [Type("字节", 1), Type("字", 2), Type("双字", 4)]
ZASM_DWORD = ZASM_SCALARS[2]


def encode(t, value):
    if t.float:
        return struct.pack("<d" if t.size == 8 else "<f", value)
    return (value & ((1 << (8 * t.size)) - 1)).to_bytes(t.size, "little")


def shortest_float(raw):
    """A float's shortest text that reads back as the same value of its
    width: the fewest significant digits that round-trip (found by trying
    each count), written in fixed or scientific notation, whichever is
    shorter (fixed on a tie)."""
    fmt = "<d" if len(raw) == 8 else "<f"
    value = struct.unpack(fmt, raw)[0]
    if value != value:
        return "nan" if not raw[-1] & 0x80 else "-nan"
    if value in (float("inf"), float("-inf")):
        return "inf" if value > 0 else "-inf"
    if value == 0:
        return "-0" if raw[-1] & 0x80 else "0"
    for digits in range(1, 18):
        text = "%.*e" % (digits - 1, value)
        if struct.pack(fmt, float(text)) == raw:
            break
    sign = "-" if text.startswith("-") else ""
    mantissa, exponent = text.lstrip("-").split("e")
    exponent = int(exponent)
    figures = mantissa.replace(".", "").rstrip("0") or "0"
    sci = sign + figures[0] + ("." + figures[1:] if len(figures) > 1 else "") + "e%s%02d" % (
        "-" if exponent < 0 else "+", abs(exponent))
    if exponent < 0:
        fixed = sign + "0." + "0" * (-exponent - 1) + figures
    elif exponent + 1 >= len(figures):
        fixed = "%.0f" % value  # a whole number is written with all its digits
    else:
        fixed = sign + figures[:exponent + 1] + "." + figures[exponent + 1:]
    return fixed if len(fixed) <= len(sci) else sci


def show_scalar(data, offset, size, type_name):
    """The session's text for size bytes at offset, as zdbg prints them."""
    raw = bytes(data[offset:offset + size])
    if size in (4, 8) and ("float" in type_name or "浮点" in type_name):
        return shortest_float(raw)
    return str(int.from_bytes(raw, "little", signed=not type_name.startswith("uint")))


class Var:
    def __init__(self, name, type_, source):
        self.name, self.type, self.source = name, type_, source

    def shown(self, data, known):
        """The value text, or None while a byte it shows is unknown."""
        t = self.type
        if t.kind == "scalar":
            spans, text = [(0, t.size)], lambda: show_scalar(data, 0, t.size, t.name)
        elif t.kind == "array":
            spans = [(i * t.elem.size, t.elem.size) for i in range(t.count)]
            text = lambda: "[" + ", ".join(show_scalar(data, o, s, t.elem.name) for o, s in spans) + "]"
        else:
            spans = [(o, m.size) for _, m, o in t.members]
            text = lambda: "{" + ", ".join("%s=%s" % (n, show_scalar(data, o, m.size, m.name))
                                           for n, m, o in t.members) + "}"
        for o, s in spans:
            if not all(known[o:o + s]):
                return None
        return text()


class Cell:
    """The bytes of one variable and which of them the program has set."""

    def __init__(self, size, value=None):
        self.data = bytearray(size)
        self.known = [value is not None] * size
        if value is not None:
            self.data[:] = value

    def write(self, offset, raw):
        self.data[offset:offset + len(raw)] = raw
        for i in range(offset, offset + len(raw)):
            self.known[i] = True

    def copy(self):
        c = Cell(len(self.data))
        c.data[:] = self.data
        c.known = list(self.known)
        return c

    def int32(self):
        return int.from_bytes(bytes(self.data[:4]), "little", signed=True)


# --- Programs -------------------------------------------------------------------------


class Function:
    def __init__(self, name, source, lang, conv):
        self.name, self.source, self.lang, self.conv = name, source, lang, conv
        self.entries = []   # dicts: kind, line, effect, call
        self.locals = []
        self.returns = None  # the local whose value is the result
        self.is_main = False


class Source:
    def __init__(self, file, lang, linked=True):
        self.file, self.lang, self.linked = file, lang, linked
        self.lines = []
        self.globals = []
        self.functions = []


def s32(v):
    return ((v + 2 ** 31) % 2 ** 32) - 2 ** 31


class Generator:
    def __init__(self, rnd):
        self.rnd = rnd
        self.counter = 0
        self.functions = {}
        self.header_zml, self.header_zasm = [], []

    def fresh(self, stem):
        self.counter += 1
        return "%s%d" % (stem, self.counter)

    def const(self, t):
        r = self.rnd
        if t.float:
            return r.choice([0.5, 1.5, 2.25, -3.75, 100.125, 1e10])
        lo, hi = (0, 2 ** (8 * t.size) - 1) if t.name.startswith("uint") or t.name in ("字节", "字") else \
            (-2 ** (8 * t.size - 1), 2 ** (8 * t.size - 1) - 1)
        return r.choice([lo, hi, 0, 1, -1 if lo < 0 else 2, r.randint(max(lo, -1000), min(hi, 1000))])

    @staticmethod
    def literal(t, v):
        return repr(float(v)) if t.float else str(v)

    # Effects take (frame state, globals, param) and change them.
    @staticmethod
    def write(name, offset, t, value, glob=False):
        raw = encode(t, value)

        def effect(L, G, p, acc):
            (G if glob else L)[name].write(offset, raw)
        return effect

    def add(self, fn, src, text, kind="stmt", effect=None, call=None):
        src.lines.append(text)
        if kind:
            fn.entries.append({"kind": kind, "line": len(src.lines), "effect": effect, "call": call})

    # --- ZML ---
    def zml_types(self, src):
        r = self.rnd
        s, u = self.fresh("结构"), self.fresh("联合")
        src.lines += ["结构体 %s" % s, "{", "    int32 a;", "    int16 b;", "    uint8 c;", "}",
                      "联合体 %s" % u, "{", "    int32 w;", "    int8 lo;", "}"]
        st = Type(s, 8, "struct", members=[("a", ZML_INT32, 0), ("b", ZML_SCALARS[2], 4), ("c", ZML_SCALARS[1], 6)])
        un = Type(u, 4, "union", members=[("w", ZML_INT32, 0), ("lo", ZML_SCALARS[0], 0)])
        return st, un

    def zml_source(self, src, main_lang, callees):
        r = self.rnd
        src.lines.append(".包含文本 <*kernel32.zmh>")
        if callees is not None:
            src.lines.append(".包含文本 <gen.zmh>")
        st, un = self.zml_types(src)
        for _ in range(r.randint(1, 3)):
            t = r.choice(ZML_SCALARS)
            v = Var(self.fresh("全"), t, src)
            value = self.const(t)
            src.globals.append((v, encode(t, value)))
            src.lines.append("%s %s = %s;" % (t.name, v.name, self.literal(t, value)))
        arr = Var(self.fresh("全组"), Type("int32", 12, "array", ZML_INT32, 3), src)
        values = [r.randint(-50, 50) for _ in range(3)]
        src.globals.append((arr, b"".join(encode(ZML_INT32, x) for x in values)))
        src.lines.append("int32 [3] %s = {%s};" % (arr.name, ", ".join(map(str, values))))
        gs = Var(self.fresh("全构"), st, src)
        a, b = r.randint(-99, 99), r.randint(-99, 99)
        src.globals.append((gs, encode(ZML_INT32, a) + encode(ZML_SCALARS[2], b) + bytes(2)))
        src.lines.append("%s %s = {%d, %d, 0};" % (st.name, gs.name, a, b))
        gu = Var(self.fresh("全联"), un, src)
        src.globals.append((gu, bytes(4)))
        src.lines.append("%s %s;" % (un.name, gu.name))
        counter = Var(self.fresh("全计"), ZML_INT32, src)
        start = r.randint(0, 9)
        src.globals.append((counter, encode(ZML_INT32, start)))
        src.lines.append("int32 %s = %d;" % (counter.name, start))

        def body(fn, param, calls):
            for _ in range(r.randint(1, 3)):
                t = r.choice(ZML_STATEMENT_SCALARS)
                v = Var(self.fresh("局"), t, src)
                fn.locals.append(v)
                value = self.const(t)
                self.add(fn, src, "    %s %s = %s;" % (t.name, v.name, self.literal(t, value)),
                         effect=self.write(v.name, 0, t, value))
            la = Var(self.fresh("组"), Type("int32", 12, "array", ZML_INT32, 3), src)
            ls = Var(self.fresh("构"), st, src)
            lu = Var(self.fresh("联"), un, src)
            fn.locals += [la, ls, lu]
            self.add(fn, src, "    int32 [3] %s;" % la.name, kind=None)
            self.add(fn, src, "    %s %s;" % (st.name, ls.name), kind=None)
            self.add(fn, src, "    %s %s;" % (un.name, lu.name), kind=None)
            for i in r.sample(range(3), r.randint(1, 3)):
                x = r.randint(-9, 9)
                self.add(fn, src, "    %s[%d] = %d;" % (la.name, i, x), effect=self.write(la.name, 4 * i, ZML_INT32, x))
            for m, mt, off in r.sample(st.members, r.randint(1, 3)):
                x = self.const(mt)
                self.add(fn, src, "    %s.%s = %d;" % (ls.name, m, x), effect=self.write(ls.name, off, mt, x))
            m, mt, off = r.choice(un.members)
            x = self.const(mt)
            self.add(fn, src, "    %s.%s = %d;" % (lu.name, m, x), effect=self.write(lu.name, off, mt, x))
            if r.random() < 0.5:
                m, mt, off = r.choice(un.members)
                x = self.const(mt)
                self.add(fn, src, "    %s.%s = %d;" % (gu.name, m, x), effect=self.write(gu.name, off, mt, x, True))
            total = Var(self.fresh("和"), ZML_INT32, src)
            fn.locals.append(total)
            fn.returns = total.name
            if param:
                def sum_(L, G, p, acc, n=total.name):
                    L[n].write(0, encode(ZML_INT32, s32(p + G[counter.name].int32())))
                self.add(fn, src, "    int32 %s = %s + %s;" % (total.name, param, counter.name), effect=sum_)

                def keep(L, G, p, acc, n=total.name):
                    G[counter.name].write(0, bytes(L[n].data[:4]))
                self.add(fn, src, "    %s = %s;" % (counter.name, total.name), effect=keep)
            else:
                def copy(L, G, p, acc, n=total.name):
                    L[n].write(0, bytes(G[counter.name].data[:4]))
                self.add(fn, src, "    int32 %s = %s;" % (total.name, counter.name), effect=copy)
            for callee in calls:
                arg = r.randint(1, 30)
                if r.random() < 0.6:
                    def use(L, G, p, acc, n=total.name):
                        L[n].write(0, encode(ZML_INT32, acc))
                    self.add(fn, src, "    %s = %s(%d);" % (total.name, callee, arg), kind="call", effect=use,
                             call=(callee, arg))
                else:
                    self.add(fn, src, "    %s(%d);" % (callee, arg), kind="call", call=(callee, arg))

        # Conventions the other language can declare: ZASM calls stdcall or C.
        convs = ["标准调用 ", "C风格 "] + ([""] if main_lang == "zml" else [])
        leaf = None
        if r.random() < 0.5:
            leaf = self.zml_function(src, body, "", [])
        if callees is None:
            name = self.zml_function(src, body, r.choice(convs), [leaf] if leaf else [])
            f = self.functions[name]
            self.header_zml.append("    函数 %s%s(int32 v) => int32;" % (f.conv, name))
            self.header_zasm.append("函数 %s%s(双字 v)" % (":C " if f.conv == "C风格 " else "", name))
            return name
        calls = list(callees) + ([leaf] if leaf else [])
        r.shuffle(calls)
        fn = Function("入口", src, "zml", "")
        fn.is_main = True
        self.functions[fn.name] = fn
        src.functions.append(fn)
        self.add(fn, src, "主函数 入口()", kind="header")
        self.add(fn, src, "{", kind=None)
        body(fn, None, calls)
        self.add(fn, src, "    ExitProcess(0);", kind="exit")
        self.add(fn, src, "}", kind="end")
        return None

    def zml_function(self, src, body, conv, calls):
        name = self.fresh("函")
        fn = Function(name, src, "zml", conv)
        self.functions[name] = fn
        src.functions.append(fn)
        self.add(fn, src, "函数 %s%s(int32 v) => int32" % (conv, name), kind="header")
        self.add(fn, src, "{", kind=None)
        body(fn, "v", calls)
        self.add(fn, src, "    返回 %s;" % fn.returns, kind="return")
        self.add(fn, src, "}", kind="end")
        return name

    # --- ZASM ---
    def zasm_source(self, src, callees):
        r = self.rnd
        src.lines.append(".包含文<*kernel32.zah>")
        if callees is not None:
            src.lines.append(".包含文<gen.zah>")
        s, u = self.fresh("汇构"), self.fresh("汇联")
        src.lines += ["结构体 %s" % s, "{", "双字 x", "字 y", "}", "联合体 %s" % u, "{", "双字 整", "字节 低", "}"]
        st = Type(s, 8, "struct", members=[("x", ZASM_DWORD, 0), ("y", ZASM_SCALARS[1], 4)])
        un = Type(u, 4, "union", members=[("整", ZASM_DWORD, 0), ("低", ZASM_SCALARS[0], 0)])
        src.lines += [".数据段", "{"]
        for _ in range(r.randint(1, 3)):
            t = r.choice(ZASM_SCALARS)
            v = Var(self.fresh("汇全"), t, src)
            value = self.const(t)
            src.globals.append((v, encode(t, value)))
            src.lines.append("  %s %s = %d" % (t.name, v.name, value))
        arr = Var(self.fresh("汇组"), Type("双字", 12, "array", ZASM_DWORD, 3), src)
        values = [r.randint(0, 500) for _ in range(3)]
        src.globals.append((arr, b"".join(encode(ZASM_DWORD, x) for x in values)))
        src.lines.append("  双字 %s .. 3 = %s" % (arr.name, ", ".join(map(str, values))))
        gs = Var(self.fresh("汇全构"), st, src)
        a, b = r.randint(0, 99), r.randint(0, 99)
        src.globals.append((gs, encode(ZASM_DWORD, a) + encode(ZASM_SCALARS[1], b) + bytes(2)))
        src.lines.append("  %s %s = %d, %d" % (s, gs.name, a, b))
        counter = Var(self.fresh("汇计"), ZASM_DWORD, src)
        start = r.randint(0, 9)
        src.globals.append((counter, encode(ZASM_DWORD, start)))
        src.lines.append("  双字 %s = %d" % (counter.name, start))
        src.lines += ["}", ".代码段", "{"]

        def body(fn, param, calls):
            decl = []
            for _ in range(r.randint(1, 3)):
                t = r.choice(ZASM_SCALARS)
                decl.append(Var(self.fresh("汇局"), t, src))
            decl.append(Var(self.fresh("汇局组"), Type("双字", 12, "array", ZASM_DWORD, 3), src))
            decl.append(Var(self.fresh("汇局构"), st, src))
            decl.append(Var(self.fresh("汇局联"), un, src))
            total = Var(self.fresh("汇和"), ZASM_DWORD, src)
            decl.append(total)
            fn.locals += decl
            fn.returns = total.name
            for v in decl:
                t = v.type
                tail = " .. 3" if t.kind == "array" else ""
                self.add(fn, src, "  %s %s%s" % (t.elem.name if t.kind == "array" else t.name, v.name, tail), kind=None)
            for v in decl[:-4]:
                x = self.const(v.type)
                self.add(fn, src, "  %s = %d" % (v.name, x), effect=self.write(v.name, 0, v.type, x))
            la, ls, lu = decl[-4:-1]
            for i in r.sample(range(3), r.randint(1, 3)):
                x = r.randint(0, 99)
                self.add(fn, src, "  %s:%d = %d" % (la.name, i, x), effect=self.write(la.name, 4 * i, ZASM_DWORD, x))
            for m, mt, off in r.sample(st.members, r.randint(1, 2)):
                x = r.randint(0, 99)
                self.add(fn, src, "  %s.%s = %d" % (ls.name, m, x), effect=self.write(ls.name, off, mt, x))
            m, mt, off = r.choice(un.members)
            x = r.randint(0, 99)
            self.add(fn, src, "  %s.%s = %d" % (lu.name, m, x), effect=self.write(lu.name, off, mt, x))
            for callee in calls:
                arg = r.randint(1, 30)
                self.add(fn, src, "  %s(%d)" % (callee, arg), kind="call", call=(callee, arg))

                def use(L, G, p, acc, n=total.name):
                    L[n].write(0, encode(ZASM_DWORD, acc))
                self.add(fn, src, "  %s = 累加32" % total.name, effect=use)
            if param:
                self.add(fn, src, "  累加32 = %s" % param)

                def add_(L, G, p, acc, n=total.name):
                    L[n].write(0, encode(ZASM_DWORD, s32(p + G[counter.name].int32())))
                self.add(fn, src, "  累加32 += %s" % counter.name)
                self.add(fn, src, "  %s = 累加32" % total.name, effect=add_)

                def keep(L, G, p, acc, n=total.name):
                    G[counter.name].write(0, bytes(L[n].data[:4]))
                self.add(fn, src, "  %s = 累加32" % counter.name, effect=keep)
                self.add(fn, src, "  累加32 = %s" % total.name)

        if callees is None:
            name = self.fresh("汇函")
            conv = r.choice(["", ":C "])
            fn = Function(name, src, "zasm", conv)
            self.functions[name] = fn
            src.functions.append(fn)
            self.add(fn, src, "函数 %s%s(双字 n)" % (conv, name), kind="header")
            self.add(fn, src, "{", kind=None)
            body(fn, "n", [])
            self.add(fn, src, "}", kind="end")
            src.lines.append("}")
            self.header_zml.append("    函数 %s%s(int32 v) => int32;" % ("C风格 " if conv else "标准调用 ", name))
            self.header_zasm.append("函数 %s%s(双字 v)" % (conv, name))
            return name
        fn = Function("开始", src, "zasm", "")
        fn.is_main = True
        self.functions[fn.name] = fn
        src.functions.append(fn)
        self.add(fn, src, "入口 开始()", kind="header")
        self.add(fn, src, "{", kind=None)
        calls = list(callees)
        r.shuffle(calls)
        body(fn, None, calls)
        self.add(fn, src, "  ExitProcess(0)", kind="exit")
        self.add(fn, src, "}", kind="end")
        src.lines.append("}")
        return None


def make_program(rnd):
    g = Generator(rnd)
    main_lang = rnd.choice(["zml", "zasm"])
    main = Source("主." + ("zmp" if main_lang == "zml" else "zam"), main_lang)
    others = []
    for i in range(rnd.randint(0, 2)):
        lang = rnd.choice(["zml", "zasm"])
        others.append(Source("源%d.%s" % (i + 1, "zmp" if lang == "zml" else "zam"), lang))
    callees = []
    for s in others:
        callees.append(g.zasm_source(s, None) if s.lang == "zasm" else g.zml_source(s, main_lang, None))
    stale = None
    if rnd.random() < 0.3:
        lang = rnd.choice(["zml", "zasm"])
        stale = Source("旧.%s" % ("zmp" if lang == "zml" else "zam"), lang, linked=False)
        # Its functions are not declared to anyone.
        keep = (list(g.header_zml), list(g.header_zasm))
        g.zasm_source(stale, None) if lang == "zasm" else g.zml_source(stale, main_lang, None)
        g.header_zml, g.header_zasm = keep
    if main_lang == "zml":
        g.zml_source(main, main_lang, callees)
    else:
        g.zasm_source(main, callees)
    headers = {"gen.zmh": "外部引用块\n{\n" + "\n".join(g.header_zml) + "\n}\n" if g.header_zml else "\n",
               "gen.zah": ".引用段\n{\n" + "\n".join(g.header_zasm) + "\n}\n" if g.header_zasm else "\n"}
    sources = [main] + others + ([stale] if stale else [])
    return g, sources, headers


# --- The model of a run -----------------------------------------------------------------


def trace(g, sources):
    """The places the program passes, in order. Each is a dict: kind "line"
    (a line start) or "ret" (a call returning into the middle of its line);
    file, line, act (the activation whose code it is), depth, fn, and the
    state there. A call that returns to the next line's start gives no "ret":
    that line carries ret_of, the activation that returned there."""
    items = []
    G = {}
    for s in sources:
        if s.linked:
            for v, raw in s.globals:
                G[v.name] = Cell(len(raw), raw)
    counter = [0]

    def snap(L):
        return ({k: c.copy() for k, c in G.items()}, {k: c.copy() for k, c in L.items()})

    def run(name, param, depth):
        fn = g.functions[name]
        counter[0] += 1
        act = counter[0]
        L = {v.name: Cell(v.type.size) for v in fn.locals}
        acc = 0
        ret_of = None
        for e in fn.entries:
            items.append({"kind": "line", "file": fn.source.file, "line": e["line"], "act": act, "depth": depth,
                          "fn": name, "state": snap(L), "ret_of": ret_of, "entry": e})
            ret_of = None
            if e["kind"] == "exit":
                return None, True
            if e["call"]:
                callee = g.functions[e["call"][0]]
                value, ended = run(e["call"][0], e["call"][1], depth + 1)
                if ended:
                    return None, True
                acc = value
                # A ZASM stdcall call is the last instruction of its line.
                if fn.lang == "zasm" and callee.conv.strip() not in (":C", "C风格"):
                    ret_of = last_return[0]
                else:
                    # After the callee, before the line stores its result.
                    items.append({"kind": "ret", "file": fn.source.file, "line": e["line"], "act": act,
                                  "depth": depth, "fn": name, "state": snap(L), "ret_of": last_return[0],
                                  "entry": e})
            if e["effect"]:
                e["effect"](L, G, param, acc)
            if e["kind"] == "end":
                break
        last_return[0] = act
        return (L[fn.returns].int32() if fn.returns else 0), False

    last_return = [0]  # the activation that returned last
    main = next(f for f in g.functions.values() if f.is_main)
    run(main.name, None, 0)
    return items


def code_lines(sources, file):
    lines = set()
    for s in sources:
        if s.file == file and s.linked:
            for f in s.functions:
                lines |= {e["line"] for e in f.entries}
    return lines


def line_kind(g, it):
    return (g.functions[it["fn"]].lang, "ret" if it["kind"] == "ret" else it["entry"]["kind"])


def plan_run(g, sources, items, breaks, rnd, length):
    """The breakpoints as the debugger moves them to code, the script and
    the stops it gives (item indexes with the command given there). Each
    command is drawn at the stop it is given at, mostly one not yet given
    at that kind of line in this run, so that short scripts take many."""
    bps = []
    for f, l in breaks:
        later = sorted(x for x in code_lines(sources, f) if x >= l)
        if later:
            bps.append((f, later[0]))
    bpset = set(bps)
    temps = set()
    stops = []
    script = []
    tried = set()
    pos = -1

    def loc(it):
        return (it["kind"], it["file"], it["line"])

    def first(pred):
        for j in range(pos + 1, len(items)):
            if pred(items[j]):
                return j
        return None

    def resume(new):
        nonlocal pos, temps
        temps |= new
        j = first(lambda x: (x["kind"] == "line" and (x["file"], x["line"]) in bpset) or loc(x) in temps)
        if j is None:
            return False
        # Every stop ends the step: its temporary breakpoints go, whichever
        # breakpoint stopped the program.
        temps = set()
        pos = j
        stops.append((j, ""))
        return True

    if not resume(set()):
        return bps, stops, script
    while len(script) < length:
        it = items[pos]
        act = it["act"]
        kind = line_kind(g, it)
        fresh = [c for c in "nso" if (kind, c) not in tried]
        cmd = rnd.choice(fresh) if fresh and rnd.random() < 0.9 else rnd.choice("nnssooc")
        tried.add((kind, cmd))
        script.append(cmd)
        if cmd == "o":
            j = None if it["depth"] == 0 else first(lambda x: x["ret_of"] == act)
        elif cmd == "c":
            j = None
        elif cmd == "s" and it["kind"] == "line" and it["entry"]["call"]:
            j = pos + 1
        else:
            j = first(lambda x: (x["kind"] == "line" and x["act"] == act) or x["ret_of"] == act)
        stops[-1] = (stops[-1][0], cmd)
        if not resume({loc(items[j])} if j is not None else set()):
            break
    return bps, stops, script


# --- Running it ------------------------------------------------------------------------


def parse_run(text):
    bps, stops, exit_code = [], [], None
    for line in text.splitlines():
        if line.startswith("breakpoint "):
            f, _, l = line[11:].rpartition(":")
            bps.append((f, int(l)))
        elif line.startswith("stop "):
            stops.append([line[5:], {}, {}])
        elif line.startswith("global ") and stops:
            k, _, v = line[7:].partition(" = ")
            stops[-1][1][k] = v
        elif line.startswith("local ") and stops:
            k, _, v = line[6:].partition(" = ")
            stops[-1][2][k] = v
        elif line.startswith("exit code "):
            exit_code = line[10:]
    return bps, stops, exit_code


def values_at(g, sources, items, j):
    """Globals and locals the model expects at item j."""
    it = items[j]
    G, L = it["state"]
    glob = {}
    for s in sources:
        if s.linked:
            for v, _ in s.globals:
                glob[v.name] = v.shown(G[v.name].data, G[v.name].known)
    loc = {}
    for v in g.functions[it["fn"]].locals:
        loc[v.name] = v.shown(L[v.name].data, L[v.name].known)
    return glob, loc


def make_breaks(rnd, sources):
    """Breakpoints on any line, with code or without (the debugger moves
    those to the next line with code), half of them on the lines where
    stepping has the most to do: a function's first and last lines, calls
    and returns; sometimes one in the header, which holds no code."""
    linked = [s for s in sources if s.linked]
    breaks = []
    for _ in range(rnd.randint(1, 3)):
        s = rnd.choice(linked)
        special = [(s.file, e["line"]) for f in s.functions for e in f.entries
                   if e["kind"] in ("header", "end", "call", "return")]
        if special and rnd.random() < 0.7:
            breaks.append(rnd.choice(special))
        else:
            breaks.append((s.file, rnd.randint(1, len(s.lines))))
    if rnd.random() < 0.2:
        breaks.append(("gen.zmh", 2))
    return breaks


def one_case(seed, tools, keep, coverage, verbose):
    rnd = random.Random(seed)
    g, sources, headers = make_program(rnd)
    items = trace(g, sources)
    files = [s.file for s in sources if s.linked]
    breaks = make_breaks(rnd, sources)
    bps, want, script = plan_run(g, sources, items, breaks, rnd, rnd.randint(6, 24))
    for j, cmd in want:
        if cmd:
            coverage.add(line_kind(g, items[j]) + (cmd,))

    work = tempfile.mkdtemp(prefix="zdbg-gen-")
    what = "seed %d" % seed
    try:
        for s in sources:
            with open(os.path.join(work, s.file), "wb") as out:
                out.write(("\n".join(s.lines) + "\n").encode("gbk"))
        for name, text in headers.items():
            with open(os.path.join(work, name), "wb") as out:
                out.write(text.encode("gbk"))
        case_build.copy_libs(tools, work)
        order = list(sources)
        rnd.shuffle(order)
        what = "seed %d (compile order %s, breaks %s, script %s)" % (
            seed, [s.file + ("" if s.linked else " unlinked") for s in order], breaks, "".join(script))
        for s in order:
            obj = os.path.splitext(s.file)[0] + ".obj"
            r = case_build.compile_source(tools[s.lang], s.file, obj, work)
            if r.returncode != 0:
                return "%s: %s does not compile:\n%s" % (what, s.file, r.stdout.decode("utf-8", "replace"))
        objs = [os.path.splitext(s.file)[0] + ".obj" for s in order if s.linked]
        said = case_build.link(objs, work)
        if said is not None:
            return "%s: the link fails: %s" % (what, said)
        cmd = [tools["zdbg"], "--emulate", "prog.exe", "--zdb", "prog.zdb"]
        for f, l in breaks:
            cmd += ["--break", "%s:%d" % (f, l)]
        cmd += ["--script", "globals;locals;" + ";".join(c + ";globals;locals" for c in script)]
        r = subprocess.run(cmd, cwd=work, capture_output=True)
        text = r.stdout.decode("utf-8", "replace")
        if verbose:
            print(what + "\n" + text)
        got_bps, got, exit_code = parse_run(text)
        if got_bps != bps:
            return "%s: breakpoints %s, expected %s\n%s" % (what, got_bps, bps, text)
        expected_lines = ["%s:%d" % (items[j]["file"], items[j]["line"]) for j, _ in want]
        if [x[0] for x in got] != expected_lines:
            return "%s: stops %s, expected %s\n%s" % (what, [x[0] for x in got], expected_lines, text)
        for k, (j, _) in enumerate(want):
            glob, loc = values_at(g, sources, items, j)
            _, got_g, got_l = got[k]
            where = "at stop %d (%s)" % (k, expected_lines[k])
            if got_g != glob:
                return "%s: %s globals %s, expected %s\n%s" % (what, where, got_g, glob, text)
            # At a function's first line its frame is not built yet (EBP is
            # the caller's): no local shows.
            if items[j]["kind"] == "line" and items[j]["entry"]["kind"] == "header":
                if got_l:
                    return "%s: %s locals %s before the frame is built\n%s" % (what, where, sorted(got_l), text)
                continue
            if set(got_l) != set(loc):
                return "%s: %s locals %s, expected the names %s\n%s" % (what, where, sorted(got_l), sorted(loc), text)
            for name, value in loc.items():
                if value is not None and got_l[name] != value:
                    return "%s: %s local %s = %s, expected %s\n%s" % (what, where, name, got_l[name], value, text)
        if exit_code != "0":
            return "%s: exit code %s\n%s" % (what, exit_code, text)
        return None
    finally:
        case_build.finish(work, keep, seed)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zml", required=True)
    ap.add_argument("--zasm", required=True)
    ap.add_argument("--zdbg", required=True)
    ap.add_argument("--seeds", type=int, default=int(os.environ.get("ZDBG_GEN_SEEDS", "0")) or None)
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--keep")
    ap.add_argument("--verbose", action="store_true")
    a = ap.parse_args()
    fixed = a.seeds is None
    seeds = 80 if fixed else a.seeds
    tools = {"zml": a.zml, "zasm": a.zasm, "zdbg": a.zdbg}
    failures = 0
    coverage = set()
    for seed in range(a.first, a.first + seeds):
        problem = one_case(seed, tools, a.keep, coverage, a.verbose)
        if problem:
            failures += 1
            print(problem)
    print("%d of %d generated programs debug as their model says" % (seeds - failures, seeds))
    if fixed:
        wanted = {(lang, kind, cmd) for lang in ("zml", "zasm") for kind in ("header", "stmt", "call", "end", "ret")
                  for cmd in "nso"} | {("zml", "return", cmd) for cmd in "nso"}
        missing = sorted(wanted - coverage)
        if missing:
            print("the fixed seeds do not take these commands from these lines: %s" % missing)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
