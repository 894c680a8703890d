#!/usr/bin/env python3
"""The steps that leave a callback into code without line records (F10 and
F11 off its last line, Shift+F11 out of it: every key press that ends a
window procedure's handler in ZLIDE), in generated programs of several
sizes. Such a step arms a temporary breakpoint on every line start of the
program, so its cost follows the program's lines.

Each program: functions of 100 one-statement lines (about LINES lines in
all), the callback 回调, called by 库调 of lib.zmp (compiled without debug
information, as a library or Windows calls it), and main. Printed for each
size and step: its cost (bench_debugger leave: processor time of a run with
the step less that of the run without it) and its cost per 1,000 lines.

    leave.py --build BUILD [--sizes 1000,10000] [--reps 3] [--limit L]

--limit L judges work instead, the short form CI runs: each step's cost is
then the instructions callgrind counts in the debugger's tracer (every
CZTracer function and what it calls) in a run with the step less those of
the run without it, a count that other work on the machine does not
change. Fails (exit 1) when a step's cost per line at the largest size is
more than L times that at the smallest (a cost growing with the square of
the lines grows per line as the lines do), or when a step does not stop
where the callback's call returns.

    leave.py --build BUILD --stack-limit L [--sizes 1000,10000] [--stack 2000x500]

The cost of a deep library stack: at each size, Shift+F11 out of the
callback with the library's recursion of FRAMES frames of BYTES bytes
(about 1 MB by default) below it, and with a library stack of 64 bytes.
Each step's cost is the instructions callgrind counts inside the step's walk
of the stack and its breakpoints (the tracer's FrameLeft), a count that
other work on the machine does not change. Fails when what the deep stack
adds at the largest size is more than L times what it adds at the smallest:
each stack slot is looked up among the program's functions, which must cost
the logarithm of the functions, not their number.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

LIB = """.包含文本 <*kernel32.zmh>
函数类型 标准调用 回型(整数32 p) => 整数32;
函数 标准调用 库调(回型 f, 整数32 v) => 整数32
{
    整数32 r = f(v);
    返回 r + 1;
}
"""

# The library with a deep stack: 库调 recurses through FRAMES frames of
# BYTES bytes of locals before it calls the callback.
DEEP_LIB = """.包含文本 <*kernel32.zmh>
函数类型 标准调用 回型(整数32 p) => 整数32;
函数 深(回型 f, 整数32 n, 整数32 v) => 整数32
{
    整数32 [%d] 层;
    层[0] = v;
    如果 (n <= 0) { 返回 f(v); }
    返回 深(f, n - 1, v) + 层[0] - v;
}
函数 标准调用 库调(回型 f, 整数32 v) => 整数32
{
    整数32 r = 深(f, %d, v);
    返回 r + 1;
}
"""


def program(lines):
    """The program's text, the callback's first and last lines and main's
    line of the call (lines counted from 1)."""
    out = [".包含文本 <*kernel32.zmh>", "函数类型 标准调用 回型(整数32 p) => 整数32;", "外部引用块", "{",
           "    函数 标准调用 库调(回型 f, 整数32 v) => 整数32;", "}", "整数32 总 = 0;"]
    for k in range(max(1, lines // 102)):
        out += ["函数 块%d(整数32 p) => 整数32" % k, "{"] + ["    总 = 总 + p + %d;" % i for i in range(99)] + [
            "    返回 总;", "}"]
    out += ["函数 标准调用 回调(整数32 p) => 整数32", "{", "    总 = 总 + 1;"]
    first = len(out)
    out += ["    返回 p + 1;", "}"]
    last = len(out)  # the closing brace: the callback's epilogue
    out += ["主函数 开始()", "{", "    整数32 码 = 0;", "    码 = 码 + 库调(回调, 1);"]
    call = len(out)
    out += ["    码 = 码 + 块0(1);", "    UINT 出 = 码 & 255;", "    ExitProcess(出);", "}"]
    return "\n".join(out) + "\n", first, last, call, len(out)


def run(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True)
    if r.returncode != 0:
        sys.exit("%s failed:\n%s%s" % (cmd[0], r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")))
    return r.stdout.decode("utf-8", "replace")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="the native build folder")
    ap.add_argument("--sizes", default="1000,10000")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--limit", type=float)
    ap.add_argument("--stack-limit", type=float)
    ap.add_argument("--stack", default="2000x500")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    zml = os.path.join(build, "zml", "zml")
    zic = os.path.join(build, "zml", "language", "default.zic")
    bench = os.path.join(build, "bench", "debugger", "bench_debugger")
    tools = os.path.join(build, "tests", "debugger")
    work = tempfile.mkdtemp(prefix="bench-leave-")
    try:
        for lib in ("kernel32.lib", "user32.lib"):
            shutil.copy(os.path.join(build, "zml", "lib", lib), work)
        with open(os.path.join(work, "lib.zmp"), "wb") as f:
            f.write(LIB.encode("gbk"))
        run([zml, "-s", "lib.zmp", "-l", zic, "-o", "lib.obj"], work)
        if a.stack_limit is not None:
            return stack_growth(a, work, zml, zic, bench, tools)
        if a.limit is not None:
            return step_growth(a, work, zml, zic, bench, tools)
        costs = []  # (lines, {step: ms})
        for size in [int(x) for x in a.sizes.split(",")]:
            text, first, last, call, lines = program(size)
            with open(os.path.join(work, "p.zmp"), "wb") as f:
                f.write(text.encode("gbk"))
            if os.path.exists(os.path.join(work, "p.zdb")):
                os.remove(os.path.join(work, "p.zdb"))
            run([zml, "-s", "p.zmp", "-l", zic, "-o", "p.obj", "-d", "-b", "p.zdb"], work)
            run(["lld-link", "/NOLOGO", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/OUT:p.exe", "p.obj",
                 "lib.obj", "kernel32.lib", "user32.lib"], work)
            said = run([bench, "leave", os.path.join(work, "p.exe"), os.path.join(work, "p.zdb"), "p.zmp",
                        str(first), str(last), str(call), str(a.reps), tools], work)
            step = {}
            for line in said.splitlines():
                name, _, ms = line.rpartition(": ")
                step[name] = float(ms.split()[0])
            costs.append((lines, step))
            print("%6d lines: %s" % (lines, "; ".join("%s %.1f ms (%.2f ms per 1,000 lines)" % (
                k, v, v * 1000 / lines) for k, v in step.items())))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def tracer_instructions(work, bench, exe, line, key, stop, tools):
    """The instructions the tracer spends in one run of bench_debugger step
    (a breakpoint on LINE, then KEY, stopping on STOP), counted by callgrind."""
    out = os.path.join(work, "callgrind.out")
    run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--log-file=/dev/null",
         "--toggle-collect=*CZTracer::*", bench, "step", os.path.join(work, exe), os.path.join(work, "p.zdb"),
         "p.zmp", str(line), key, str(stop), tools], work)
    with open(out) as f:
        count = max([int(l.split()[1]) for l in f if l.startswith(("totals:", "summary:"))] or [0])
    if not count:
        sys.exit("no instructions counted in the tracer (%s at line %s)" % (key or "no step", line))
    return count


def step_growth(a, work, zml, zic, bench, tools):
    """Each step's instructions in the tracer at each size, less those of the
    same run without the step; fails when one grows per line more than
    --limit times, or a step does not stop where the callback's call
    returns (bench_debugger step fails then)."""
    steps = (("F10 off the callback's end", "last", "n"), ("F11 off the callback's end", "last", "s"),
             ("Shift+F11 out of the callback", "first", "o"))
    costs = []  # (lines, {step: instructions})
    for size in [int(x) for x in a.sizes.split(",")]:
        text, first, last, call, lines = program(size)
        with open(os.path.join(work, "p.zmp"), "wb") as f:
            f.write(text.encode("gbk"))
        if os.path.exists(os.path.join(work, "p.zdb")):
            os.remove(os.path.join(work, "p.zdb"))
        run([zml, "-s", "p.zmp", "-l", zic, "-o", "p.obj", "-d", "-b", "p.zdb"], work)
        run(["lld-link", "/NOLOGO", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/OUT:p.exe", "p.obj",
             "lib.obj", "kernel32.lib", "user32.lib"], work)
        at = {"first": first, "last": last}
        # The runs without a step stop on their breakpoint's own line.
        plain = {where: tracer_instructions(work, bench, "p.exe", line, "", line, tools) for where, line in at.items()}
        step = {}
        for name, where, key in steps:
            step[name] = tracer_instructions(work, bench, "p.exe", at[where], key, call, tools) - plain[where]
        costs.append((lines, step))
        print("%6d lines: %s" % (lines, "; ".join("%s %d instructions (%d per line)" % (
            k, v, v // lines) for k, v in step.items())))
    (small, at_small), (large, at_large) = costs[0], costs[-1]
    grown = []
    for name, count in at_large.items():
        per_small = max(at_small.get(name, 0), 1) / small
        if count / large > a.limit * per_small:
            grown.append("%s: %.1f instructions per line at %d lines, %.1f at %d" % (
                name, count / large, large, per_small, small))
    if grown:
        print("the cost per line grows with the program:\n  " + "\n  ".join(grown))
        return 1
    print("the cost per line stays within %.1f times from %d to %d lines" % (a.limit, small, large))
    return 0


def stack_growth(a, work, zml, zic, bench, tools):
    """What a deep library stack adds to Shift+F11 at each size, counted by
    callgrind; fails when it grows more than --stack-limit times."""
    frames, size = (int(x) for x in a.stack.split("x"))
    libs = {"deep": DEEP_LIB % (max(1, size // 4), frames), "shallow": DEEP_LIB % (16, 0)}
    for name, text in libs.items():
        with open(os.path.join(work, name + ".zmp"), "wb") as f:
            f.write(text.encode("gbk"))
        run([zml, "-s", name + ".zmp", "-l", zic, "-o", name + ".obj"], work)
    added = []  # (lines, instructions the deep stack adds)
    for n in [int(x) for x in a.sizes.split(",")]:
        text, first, last, call, lines = program(n)
        with open(os.path.join(work, "p.zmp"), "wb") as f:
            f.write(text.encode("gbk"))
        if os.path.exists(os.path.join(work, "p.zdb")):
            os.remove(os.path.join(work, "p.zdb"))
        run([zml, "-s", "p.zmp", "-l", zic, "-o", "p.obj", "-d", "-b", "p.zdb"], work)
        count = {}
        for name in libs:
            # The stack's reserve holds the deep library's frames.
            run(["lld-link", "/NOLOGO", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/STACK:4194304",
                 "/OUT:p.exe", "p.obj", name + ".obj", "kernel32.lib", "user32.lib"], work)
            out = os.path.join(work, "callgrind.out")
            run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--log-file=/dev/null",
                 "--toggle-collect=*CZTracer::FrameLeft*", bench, "step", os.path.join(work, "p.exe"),
                 os.path.join(work, "p.zdb"), "p.zmp", str(first), "o", str(call), tools], work)
            with open(out) as f:
                count[name] = max([int(l.split()[1]) for l in f if l.startswith(("totals:", "summary:"))] or [0])
            if not count[name]:
                sys.exit("no instructions counted in the step's walk (%s, %d lines)" % (name, lines))
        added.append((lines, count["deep"] - count["shallow"]))
        print("%6d lines: Shift+F11 %d instructions with %d frames of %d bytes below, %d with 64 bytes: "
              "the stack adds %d" % (lines, count["deep"], frames, size, count["shallow"], added[-1][1]))
    (small, at_small), (large, at_large) = added[0], added[-1]
    ratio = at_large / max(at_small, 1)
    if ratio > a.stack_limit:
        print("what the stack adds grows with the program: x%.2f from %d to %d lines" % (ratio, small, large))
        return 1
    print("what the stack adds stays within %.1f times from %d to %d lines (x%.2f)" % (a.stack_limit, small, large, ratio))
    return 0


if __name__ == "__main__":
    sys.exit(main())
