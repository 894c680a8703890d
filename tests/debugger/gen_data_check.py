#!/usr/bin/env python3
"""Generated check of the debugger's data: globals, types and their copies,
judged by the program's own run. Each seed makes a program of two or three
sources: a ZML main source and ZML or ZASM others. Every source includes
its language's shared header (globals that each source then holds a copy
of) and some of a few other headers (structure types and globals), each at
a generated place among the source's own structure types, globals and (in
ZASM) functions, so that includes fall after things of the including file. Each source has a report function that changes some
of the globals it sees, fills a local of every structure type it sees, and
then prints every one of those values; the main source calls the reports in
a generated order. The sources are compiled in a generated order into one
.zdb and linked in another.

The program runs twice under the emulator: under zt_run, which prints what
the program itself read from its memory, and under zdbg, with a breakpoint
on each report's first print. At each stop every global the report prints
(each copy of a header's global under its own source's name), every global
an earlier report printed and every member of the structure locals must
show the value the program printed.

    gen_data_check.py --zml ZML --zasm ZASM --zdbg ZDBG --run ZT_RUN --print PRINT_ZMH [--seeds N] [--first S]
                      [--keep DIR] [--verbose]

ZDBG_DATA_SEEDS=N runs N seeds instead of the fixed ones.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import case_build

# Scalar types a structure member or a global takes, with the values drawn
# for them (the program prints them through an int32 parameter).
SCALARS = {"int8": (-100, 100), "uint8": (0, 250), "int16": (-30000, 30000), "uint16": (0, 65000),
           "int32": (-100000, 100000), "uint32": (0, 2000000000)}


class Header:
    def __init__(self, name):
        self.name = name
        self.types = []    # (type name, [(member, scalar)])
        self.globals = []  # (name, scalar, initial value)
        self.lines = []


class Source:
    def __init__(self, name, lang="zml"):
        self.name, self.lang = name, lang
        self.lines = []
        self.headers = []  # headers it includes
        self.types = []
        self.globals = []
        self.report = None
        self.break_line = 0
        self.printed = []  # ("global", name) or ("member", local, member), in print order


# ZASM's sources and headers use double words only: the report passes each
# value as it stands to the main source's printer.
ZASM_DWORD = "双字"
SCALARS[ZASM_DWORD] = (-100000, 100000)


def make_type(rnd, name, prefix, out_lines, lang="zml"):
    members = []
    for k in range(rnd.randint(1, 3)):
        members.append(("%s%d" % (prefix, k), ZASM_DWORD if lang == "zasm" else
                        rnd.choice(sorted(t for t in SCALARS if t != ZASM_DWORD))))
    if lang == "zasm":
        out_lines += ["结构体 %s" % name, "{"] + ["%s %s" % (t, m) for m, t in members] + ["}"]
    else:
        out_lines += ["结构体 %s" % name, "{"] + ["    %s %s;" % (t, m) for m, t in members] + ["}"]
    return (name, members)


def make_global(rnd, name, out_lines, lang="zml", t=None):
    if lang == "zasm":
        t = ZASM_DWORD
        value = rnd.randint(0, 100000)
        out_lines += [".数据段", "{", "%s %s = %d" % (t, name, value), "}"]
        return (name, t, value)
    t = t or rnd.choice(sorted(x for x in SCALARS if x != ZASM_DWORD))
    lo, hi = SCALARS[t]
    value = rnd.randint(lo // 2, hi // 2)
    out_lines.append("%s %s = %d;" % (t, name, value))
    return (name, t, value)


def make_program(rnd):
    # The shared header in each language: the same names, each source's copy.
    shared = {"zml": Header("共.zmh"), "zasm": Header("共.zah")}
    for i in range(rnd.randint(1, 2)):
        g = make_global(rnd, "共全%d" % i, shared["zml"].lines)
        make_global(rnd, g[0], shared["zasm"].lines, "zasm")
        shared["zasm"].globals.append((g[0], ZASM_DWORD, 0))
        shared["zml"].globals.append(g)
    others = {"zml": [], "zasm": []}
    for lang, ext, stem in (("zml", "zmh", "中"), ("zasm", "zah", "汇中")):
        for h in range(rnd.randint(1, 2)):
            hd = Header("%s%d.%s" % (stem, h, ext))
            items = ["type"] * rnd.randint(0, 2) + ["global"] * rnd.randint(0, 2)
            rnd.shuffle(items)
            for n, kind in enumerate(items):
                if kind == "type":
                    hd.types.append(make_type(rnd, "%s%d型%d" % (stem, h, n), "%s%d_%d_" % (lang[2], h, n), hd.lines,
                                              lang))
                else:
                    hd.globals.append(make_global(rnd, "%s%d全%d" % (stem, h, n), hd.lines, lang))
            others[lang].append(hd)
    sources = [Source("主.zmp")]
    for i in range(1, rnd.randint(2, 3)):
        lang = rnd.choice(["zml", "zasm"])
        sources.append(Source("源%d.%s" % (i, "zmp" if lang == "zml" else "zam"), lang))
    for si, s in enumerate(sources):
        if si == 0:
            s.lines.append(".包含文本 <print.zmh>")
        elif s.lang == "zml":
            s.lines += [".包含文本 <*kernel32.zmh>",
                        "外部引用块 { 函数 输出整数(整数32 值); 函数 输出文本(地址 文本); }"]
        else:
            s.lines += [".包含文<*kernel32.zah>", ".引用段", "{", "函数 打印(双字 v)", "}"]
        # Own types, globals (and ZASM functions) around the includes: an
        # include follows something of this file most of the time.
        items = ["type"] * rnd.randint(1, 3) + ["global"] * rnd.randint(1, 3)
        if s.lang == "zasm":
            items += ["function"] * rnd.randint(0, 2)
        headers = [shared[s.lang]] + others[s.lang]
        items += ["include:" + h.name for h in headers if h is headers[0] or rnd.random() < 0.7]
        rnd.shuffle(items)
        if items[0].startswith("include") and rnd.random() < 0.8:
            items.append(items.pop(0))
        for n, kind in enumerate(items):
            if kind == "type":
                s.types.append(make_type(rnd, "源%d型%d" % (si, n), "m%d_%d_" % (si, n), s.lines, s.lang))
            elif kind == "global":
                s.globals.append(make_global(rnd, "源%d全%d" % (si, n), s.lines, s.lang))
            elif kind == "function":
                # A function with a local before the report: the report's own
                # locals must not be taken for its.
                s.lines += [".代码段", "{", "函数 源%d函%d(双字 x)" % (si, n), "{", "  双字 早%d" % n,
                            "  累加32 = x", "  早%d = 累加32" % n, "}", "}"]
            else:
                name = kind.split(":", 1)[1]
                s.headers.append(next(h for h in headers if h.name == name))
                s.lines.append((".包含文本 <%s>" if s.lang == "zml" else ".包含文<%s>") % name)
    for si, s in enumerate(sources):
        s.report = "报告%d" % si
        seen_globals = list(s.globals) + [g for h in s.headers for g in h.globals]
        seen_types = list(s.types) + [t for h in s.headers for t in h.types]
        rnd.shuffle(seen_globals)
        prints = []
        for name, _, _ in seen_globals:
            s.printed.append(("global", name))
            prints.append(name)
        for k, (tname, members) in enumerate(seen_types):
            for m, _ in members:
                s.printed.append(("member", "局%d" % k, m))
                prints.append("局%d.%s" % (k, m))
        if s.lang == "zasm":
            body = ["  %s 局%d" % (tname, k) for k, (tname, _) in enumerate(seen_types)]
            for k, (tname, members) in enumerate(seen_types):
                body += ["  局%d.%s = %d" % (k, m, rnd.randint(-100000, 100000)) for m, _ in members]
            body += ["  %s += %d" % (name, rnd.randint(1, 9)) for name, _, _ in seen_globals if rnd.random() < 0.6]
            s.lines += ["", ".代码段", "{", "函数 %s()" % s.report, "{"] + body
            s.break_line = len(s.lines) + 1
            s.lines += ["  打印(%s)" % p for p in prints] + ["}", "}"]
            continue
        body = []
        for name, t, _ in seen_globals:
            if rnd.random() < 0.6:
                body.append("    %s = %s + %d;" % (name, name, rnd.randint(1, 9)))
        for k, (tname, members) in enumerate(seen_types):
            local = "局%d" % k
            body.append("    %s %s;" % (tname, local))
            for m, mt in members:
                lo, hi = SCALARS[mt]
                body.append("    %s.%s = %d;" % (local, m, rnd.randint(lo, hi)))
        s.lines += ["", "函数 %s()" % s.report, "{", "    int32 值;"] + body
        s.break_line = len(s.lines) + 1
        for p in prints:
            s.lines.append("    值 = %s;" % p)
            s.lines.append("    输出整数(值);")
            s.lines.append('    输出文本("\\n");')
        s.lines.append("}")
    main = sources[0]
    order = list(sources)
    rnd.shuffle(order)
    decls = ["函数 %s%s();" % ("标准调用 " if s.lang == "zasm" else "", s.report) for s in sources[1:]]
    main.lines += ["", "函数 标准调用 打印(整数32 v)", "{", "    输出整数(v);", '    输出文本("\\n");', "}",
                   "外部引用块 { %s }" % " ".join(decls), "主函数 入口()", "{"]
    main.lines += ["    %s();" % s.report for s in order] + ["    ExitProcess(0);", "}"]
    headers = {h.name: "\n".join(h.lines) + "\n"
               for h in [shared["zml"], shared["zasm"]] + others["zml"] + others["zasm"]}
    return sources, order, headers


def parse_stops(text):
    stops = []
    for line in text.splitlines():
        if line.startswith("stop "):
            stops.append((line[5:], {}, {}))
        elif stops and line.startswith("global "):
            name, _, value = line[7:].partition(" = ")
            stops[-1][1][name] = value
        elif stops and line.startswith("local "):
            name, _, value = line[6:].partition(" = ")
            stops[-1][2][name] = value
    return stops


def members_of(value):
    """{a=1, b=2} as a dict."""
    m = re.fullmatch(r"\{(.*)\}", value or "")
    if not m:
        return {}
    out = {}
    for part in m.group(1).split(", "):
        k, _, v = part.partition("=")
        out[k] = v
    return out


def one_case(seed, tools, keep, verbose):
    rnd = random.Random(seed)
    sources, order, headers = make_program(rnd)
    work = tempfile.mkdtemp(prefix="zdbg-data-")
    what = "seed %d" % seed
    try:
        for s in sources:
            with open(os.path.join(work, s.name), "wb") as out:
                out.write(("\n".join(s.lines) + "\n").encode("gbk"))
        for name, text in headers.items():
            with open(os.path.join(work, name), "wb") as out:
                out.write(text.encode("gbk"))
        shutil.copy(tools["print"], os.path.join(work, "print.zmh"))
        case_build.copy_libs(tools, work)
        compile_order = list(sources)
        rnd.shuffle(compile_order)
        link_order = list(sources)
        rnd.shuffle(link_order)
        what = "seed %d (compiled %s, linked %s)" % (seed, [s.name for s in compile_order],
                                                     [s.name for s in link_order])
        for s in compile_order:
            obj = os.path.splitext(s.name)[0] + ".obj"
            r = case_build.compile_source(tools[s.lang], s.name, obj, work)
            if r.returncode != 0:
                return "%s: %s does not compile:\n%s" % (what, s.name, r.stdout.decode("utf-8", "replace"))
        objs = [os.path.splitext(s.name)[0] + ".obj" for s in link_order]
        said = case_build.link(objs, work)
        if said is not None:
            return "%s: the link fails: %s" % (what, said)
        # What the program itself reads: one value a line, report by report.
        r = subprocess.run([tools["run"], "prog.exe"], cwd=work, capture_output=True)
        printed = [l for l in r.stdout.decode("utf-8", "replace").splitlines() if re.fullmatch(r"-?\d+", l)]
        want_count = sum(len(s.printed) for s in order)
        if len(printed) != want_count:
            return "%s: the program printed %d values, expected %d:\n%s" % (
                what, len(printed), want_count, r.stdout.decode("utf-8", "replace"))
        values = {}  # source name -> [value per printed item]
        at = 0
        for s in order:
            values[s.name] = printed[at:at + len(s.printed)]
            at += len(s.printed)
        cmd = [tools["zdbg"], "--emulate", "prog.exe", "--zdb", "prog.zdb"]
        for s in sources:
            cmd += ["--break", "%s:%d" % (s.name, s.break_line)]
        cmd += ["--script", ";".join(["globals;locals;c"] * len(sources))]
        r = subprocess.run(cmd, cwd=work, capture_output=True)
        text = r.stdout.decode("utf-8", "replace")
        if verbose:
            print(what + "\n" + text)
        stops = parse_stops(text)
        if [x[0] for x in stops] != ["%s:%d" % (s.name, s.break_line) for s in order]:
            return "%s: stops %s, expected the reports in the order %s\n%s" % (
                what, [x[0] for x in stops], [s.name for s in order], text)
        # How many sources hold a global of each name: a name held more than
        # once is listed with its source.
        holders = {}
        for s in sources:
            for name, _, _ in list(s.globals) + [g for h in s.headers for g in h.globals]:
                holders[name] = holders.get(name, 0) + 1

        def row(name, source):
            return name if holders[name] < 2 else "%s (%s)" % (name, source.name)

        for k, s in enumerate(order):
            _, got_globals, got_locals = stops[k]
            where = "%s at the stop in %s" % (what, s.name)
            for done in order[:k + 1]:
                for item, value in zip(done.printed, values[done.name]):
                    if item[0] == "global":
                        name = row(item[1], done)
                        if got_globals.get(name) != value:
                            return "%s: global %s = %s, the program holds %s\n%s" % (
                                where, name, got_globals.get(name), value, text)
                    elif done is s:
                        shown = members_of(got_locals.get(item[1])).get(item[2])
                        if shown != value:
                            return "%s: local %s.%s = %s, the program holds %s\n%s" % (
                                where, item[1], item[2], shown, value, text)
        if "exit code 0" not in text:
            return "%s: the run under the debugger does not end with exit code 0\n%s" % (what, text)
        return None
    finally:
        case_build.finish(work, keep, seed)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zml", required=True)
    ap.add_argument("--zasm", required=True)
    ap.add_argument("--zdbg", required=True)
    ap.add_argument("--run", required=True)
    ap.add_argument("--print", required=True)
    ap.add_argument("--seeds", type=int, default=int(os.environ.get("ZDBG_DATA_SEEDS", "0")) or 20)
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--keep")
    ap.add_argument("--verbose", action="store_true")
    a = ap.parse_args()
    tools = {"zml": a.zml, "zasm": a.zasm, "zdbg": a.zdbg, "run": a.run, "print": a.print}
    failures = 0
    for seed in range(a.first, a.first + a.seeds):
        problem = one_case(seed, tools, a.keep, a.verbose)
        if problem:
            failures += 1
            print(problem)
    print("%d of %d generated programs show the values they hold" % (a.seeds - failures, a.seeds))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
