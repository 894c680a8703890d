#!/usr/bin/env python3
"""ZASM speed side by side with other assemblers, in one run.

--mode lex (default): lexer plus macro pass against `nasm -E` on the same
generated program (50,000 / 100,000 / 200,000 lines): MB/s and tokens/s
for ZASM, seconds for both, and the growth from size to size.

--mode data: whole ZASM runs on 25,000 / 50,000 / 100,000 generated
variables with initialisers against `nasm -f win32`, `yasm -f win32` and
`llvm-mc -filetype=obj` on the same data: variables/s, object bytes/s.

--mode prog: whole ZASM runs on programs of about 50,000 / 100,000 /
200,000 generated lines (functions with parameters, locals, if/while,
calls) against nasm, yasm and llvm-mc on the generator's lowered
translation: lines/s, peak memory, the ratio to the fastest; the
executables linked from ZASM's and llvm-mc's objects must give the same
result under zt_run (--run and --kernel32).

--mode code: whole ZASM runs on programs of 50,000 / 100,000 / 200,000
generated lines (functions of instruction statements, labels, jumps both
ways, memory operands, a data block) against `nasm -f win32`, `yasm -f
win32` and `llvm-mc -filetype=obj` on the same program: lines/s and the
ratio to the fastest, the growth from size to size; then ZASM's and
llvm-mc's objects of the smallest size are linked with lld-link and run
under the Unicorn runner, which must give one exit code."""
import argparse
import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))


def best_of(cmd, runs, cwd):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", default="lex", choices=["lex", "data", "prog", "code"])
    ap.add_argument("--run", help="zt_run, to compare the linked programs (prog and code modes)")
    ap.add_argument("--kernel32", help="kernel32.lib for the links (prog and code modes)")
    ap.add_argument("--zasm")
    ap.add_argument("--lexbench", required=True)
    ap.add_argument("--language", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--sizes", default="50000,100000,200000")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    if args.mode == "data":
        return data_mode(args)
    if args.mode == "prog":
        return prog_mode(args)
    if args.mode == "code":
        return code_mode(args)
    print(f"{'lines':>8} {'bytes':>10} {'tokens':>9} {'zasm s':>8} {'MB/s':>7} {'Mtok/s':>7} {'nasm -E s':>9} {'ratio':>6}")
    previous = None
    for lines in [int(s) for s in args.sizes.split(",")]:
        work = os.path.join(args.work, str(lines))
        subprocess.run([sys.executable, os.path.join(here, "gen.py"), str(lines), work], check=True)
        out = subprocess.run([args.lexbench, args.language, os.path.join(work, "main.zam"), str(args.runs)],
                             check=True, capture_output=True, text=True).stdout.split()
        size, tokens, seconds = int(out[0]), int(out[1]), float(out[2])
        nasm = best_of(["nasm", "-E", "-o", os.devnull, "main.asm"], args.runs, work)
        print(f"{lines:>8} {size:>10} {tokens:>9} {seconds:>8.3f} {size / seconds / 1e6:>7.1f} "
              f"{tokens / seconds / 1e6:>7.2f} {nasm:>9.3f} {nasm / seconds:>6.2f}")
        if previous:
            print(f"{'':>8} growth x{lines / previous[0]:.1f} lines: zasm x{seconds / previous[1]:.2f}")
        previous = (lines, seconds)


def data_mode(args):
    sizes = [int(s) for s in (args.sizes if args.sizes != "50000,100000,200000" else "25000,50000,100000").split(",")]
    tools = [
        ("zasm", lambda w: [args.zasm, "-s", "data.zam", "-l", args.language, "-o", "zasm.obj"], "zasm.obj"),
        ("nasm", lambda w: ["nasm", "-f", "win32", "-o", "nasm.obj", "data.asm"], "nasm.obj"),
        ("yasm", lambda w: ["yasm", "-f", "win32", "-o", "yasm.obj", "data.asm"], "yasm.obj"),
        ("llvm-mc", lambda w: ["llvm-mc", "-triple=i686-pc-win32", "-filetype=obj", "-o", "mc.obj", "data.s"], "mc.obj"),
    ]
    print(f"{'vars':>7} " + " ".join(f"{name + ' s':>10}" for name, _, _ in tools) +
          f" {'zasm var/s':>11} {'zasm MB/s':>9} {'vs fastest':>10}")
    previous = None
    for n in sizes:
        work = os.path.join(args.work, f"data{n}")
        subprocess.run([sys.executable, os.path.join(here, "gen_data.py"), str(n), work], check=True)
        times = {}
        for name, cmd, obj in tools:
            times[name] = best_of(cmd(work), args.runs, work)
        obj_bytes = os.path.getsize(os.path.join(work, "zasm.obj"))
        fastest = min(times.values())
        print(f"{n:>7} " + " ".join(f"{times[name]:>10.3f}" for name, _, _ in tools) +
              f" {n / times['zasm']:>11.0f} {obj_bytes / times['zasm'] / 1e6:>9.2f} {times['zasm'] / fastest:>10.2f}")
        if previous:
            print(f"{'':>7} growth x{n / previous[0]:.1f} variables: zasm x{times['zasm'] / previous[1]:.2f}")
        previous = (n, times["zasm"])


def peak_kib(cmd, cwd):
    """Peak resident memory of one run, in KiB (GNU time's %M)."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])


def prog_mode(args):
    sizes = [int(s) for s in args.sizes.split(",")]
    tools = [
        ("zasm", [args.zasm, "-s", "prog.zam", "-l", args.language, "-o", "zasm.obj"]),
        ("nasm", ["nasm", "-f", "win32", "-o", "nasm.obj", "prog.asm"]),
        ("yasm", ["yasm", "-f", "win32", "-o", "yasm.obj", "prog.asm"]),
        ("llvm-mc", ["llvm-mc", "-triple=i686-pc-win32", "-filetype=obj", "-o", "mc.obj", "prog.s"]),
    ]
    print(f"{'lines':>7} " + " ".join(f"{name + ' s':>10}" for name, _ in tools) +
          f" {'zasm lines/s':>12} {'zasm MiB':>8} {'mc MiB':>7} {'vs fastest':>10} result")
    previous = None
    for n in sizes:
        work = os.path.join(args.work, f"prog{n}")
        lines = int(subprocess.run([sys.executable, os.path.join(here, "gen_prog.py"), str(n), work], check=True,
                                   capture_output=True, text=True).stdout)
        times = {name: best_of(cmd, args.runs, work) for name, cmd in tools}
        zasm_peak = peak_kib(tools[0][1], work)
        mc_peak = peak_kib(tools[3][1], work)
        result = "-"
        if args.run and args.kernel32:
            codes = []
            for obj in ("zasm", "mc"):
                subprocess.run(["lld-link", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/ENTRY:start@0",
                                f"/OUT:{obj}.exe", f"{obj}.obj", args.kernel32], cwd=work, check=True,
                               stdout=subprocess.DEVNULL)
                codes.append(subprocess.run([args.run, f"{obj}.exe"], cwd=work, capture_output=True,
                                            text=True).stdout.strip().splitlines()[-1])
            result = "same " + codes[0] if codes[0] == codes[1] else "DIFFER " + " / ".join(codes)
        fastest = min(times.values())
        print(f"{lines:>7} " + " ".join(f"{times[name]:>10.3f}" for name, _ in tools) +
              f" {lines / times['zasm']:>12.0f} {zasm_peak / 1024:>8.1f} {mc_peak / 1024:>7.1f}"
              f" {times['zasm'] / fastest:>10.2f} {result}")
        if previous:
            print(f"{'':>7} growth x{lines / previous[0]:.1f} lines: zasm x{times['zasm'] / previous[1]:.2f}")
        previous = (lines, times["zasm"])


def code_mode(args):
    sizes = [int(s) for s in args.sizes.split(",")]
    tools = [
        ("zasm", [args.zasm, "-s", "code.zam", "-l", args.language, "-o", "zasm.obj"]),
        ("nasm", ["nasm", "-f", "win32", "-o", "nasm.obj", "code.asm"]),
        ("yasm", ["yasm", "-f", "win32", "-o", "yasm.obj", "code.asm"]),
        ("llvm-mc", ["llvm-mc", "-triple=i686-pc-win32", "-filetype=obj", "-o", "mc.obj", "code.s"]),
    ]
    # Debian's fasm is a 32-bit program, which cannot execute on this machine.
    print("fasm: not measured (Debian's fasm is a 32-bit program that cannot run here)")
    print(f"{'lines':>7} " + " ".join(f"{name + ' s':>10}" for name, _ in tools) +
          f" {'zasm lines/s':>12} {'vs fastest':>10}")
    previous = None
    for n in sizes:
        work = os.path.join(args.work, f"code{n}")
        subprocess.run([sys.executable, os.path.join(here, "gen_code.py"), str(n), work], check=True)
        with open(os.path.join(work, "code.zam"), "rb") as f:
            lines = f.read().count(b"\n")
        times = {name: best_of(cmd, args.runs, work) for name, cmd in tools}
        fastest = min(times.values())
        print(f"{lines:>7} " + " ".join(f"{times[name]:>10.3f}" for name, _ in tools) +
              f" {lines / times['zasm']:>12.0f} {times['zasm'] / fastest:>10.2f}")
        if previous:
            print(f"{'':>7} growth x{lines / previous[0]:.2f} lines: zasm x{times['zasm'] / previous[1]:.2f}, "
                  f"llvm-mc x{times['llvm-mc'] / previous[2]:.2f}")
        previous = (lines, times["zasm"], times["llvm-mc"])
    if args.kernel32 and args.run:
        work = os.path.join(args.work, f"code{sizes[0]}")
        codes = {}
        for obj, entry in (("zasm.obj", []), ("mc.obj", ["/ENTRY:start"])):
            exe = obj.replace(".obj", ".exe")
            subprocess.run(["lld-link", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", *entry,
                            "/OUT:" + exe, obj, args.kernel32], cwd=work, check=True)
            out = subprocess.run([args.run, exe], cwd=work, capture_output=True, text=True).stdout
            codes[obj] = out.strip().splitlines()[-1] if out.strip() else "(no output)"
        print(f"run: zasm {codes['zasm.obj']}, llvm-mc {codes['mc.obj']}: "
              f"{'same' if codes['zasm.obj'] == codes['mc.obj'] else 'DIFFERENT'}")
        if codes["zasm.obj"] != codes["mc.obj"]:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
