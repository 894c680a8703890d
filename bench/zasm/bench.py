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
under the Unicorn runner, which must give one exit code.

In the data, prog and code modes every tool runs under /usr/bin/time: the
table shows each tool's CPU seconds (user + system, the best of --runs;
steadier than wall time on a busy machine), the ratio of each peer's CPU
time to ZASM's (above 1: ZASM is faster) and each tool's peak resident
memory per source line in KB (GNU time's %M).

run.sh without --mode runs the prog and the code modes one after the
other."""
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


def measure(cmd, runs, cwd):
    """(best CPU seconds, best wall seconds, peak resident KiB) of `runs` runs."""
    cpu = wall = peak = None
    stats = os.path.join(cwd, "time.txt")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", stats] + cmd, cwd=cwd, check=True,
                       stdout=subprocess.DEVNULL)
        w = time.perf_counter() - start
        with open(stats) as f:
            u, s, m = f.read().split("\n")[-2].split()
        c = max(float(u) + float(s), 0.005)  # GNU time counts in hundredths
        cpu = c if cpu is None else min(cpu, c)
        wall = w if wall is None else min(wall, w)
        peak = int(m) if peak is None else max(peak, int(m))
    return cpu, wall, peak


def peer_table(tools, rows):
    """Prints, per size, CPU seconds and KB/line of each tool and each peer's
    ratio to ZASM (tools[0]). rows: (label, lines, {name: measure()}, note)."""
    names = [name for name, _ in tools]
    head = f"{'lines':>7} " + " ".join(f"{n + ' s':>9}" for n in names)
    head += " " + " ".join(f"{'/' + n:>8}" for n in names[1:])
    head += " " + " ".join(f"{n + ' KB/ln':>13}" for n in names)
    print(head + " wall zasm/fastest")
    previous = None
    for label, lines, got, note in rows:
        z = got[names[0]]
        line = f"{label:>7} " + " ".join(f"{got[n][0]:>9.3f}" for n in names)
        line += " " + " ".join(f"{got[n][0] / z[0]:>7.2f}x" for n in names[1:])
        line += " " + " ".join(f"{got[n][2] / lines:>13.3f}" for n in names)
        line += f" {z[1] / min(g[1] for g in got.values()):>17.2f}"
        print(line + (" " + note if note else ""))
        if previous:
            print(f"{'':>7} growth x{lines / previous[0]:.2f} lines: zasm CPU x{z[0] / previous[1]:.2f}, "
                  f"peak x{z[2] / previous[2]:.2f}")
        previous = (lines, z[0], z[2])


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


def count_lines(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def data_mode(args):
    sizes = [int(s) for s in (args.sizes if args.sizes != "50000,100000,200000" else "25000,50000,100000").split(",")]
    tools = [
        ("zasm", [args.zasm, "-s", "data.zam", "-l", args.language, "-o", "zasm.obj"]),
        ("nasm", ["nasm", "-f", "win32", "-o", "nasm.obj", "data.asm"]),
        ("yasm", ["yasm", "-f", "win32", "-o", "yasm.obj", "data.asm"]),
        ("llvm-mc", ["llvm-mc", "-triple=i686-pc-win32", "-filetype=obj", "-o", "mc.obj", "data.s"]),
    ]
    print("data: generated variables with initialisers")
    rows = []
    for n in sizes:
        work = os.path.join(args.work, f"data{n}")
        subprocess.run([sys.executable, os.path.join(here, "gen_data.py"), str(n), work], check=True)
        got = {name: measure(cmd, args.runs, work) for name, cmd in tools}
        obj_bytes = os.path.getsize(os.path.join(work, "zasm.obj"))
        rows.append((str(n), count_lines(os.path.join(work, "data.zam")), got,
                     f"{n / got['zasm'][0]:.0f} var/s, {obj_bytes / got['zasm'][0] / 1e6:.2f} MB/s"))
    peer_table(tools, rows)


def link_and_run(args, work, objs):
    """Exit codes of the objects linked by lld-link and run under zt_run."""
    codes = []
    for obj, entry in objs:
        exe = obj.replace(".obj", ".exe")
        subprocess.run(["lld-link", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", *entry,
                        "/OUT:" + exe, obj, args.kernel32], cwd=work, check=True, stdout=subprocess.DEVNULL)
        out = subprocess.run([args.run, exe], cwd=work, capture_output=True, text=True).stdout
        codes.append(out.strip().splitlines()[-1] if out.strip() else "(no output)")
    return codes


def prog_mode(args):
    sizes = [int(s) for s in args.sizes.split(",")]
    tools = [
        ("zasm", [args.zasm, "-s", "prog.zam", "-l", args.language, "-o", "zasm.obj"]),
        ("nasm", ["nasm", "-f", "win32", "-o", "nasm.obj", "prog.asm"]),
        ("yasm", ["yasm", "-f", "win32", "-o", "yasm.obj", "prog.asm"]),
        ("llvm-mc", ["llvm-mc", "-triple=i686-pc-win32", "-filetype=obj", "-o", "mc.obj", "prog.s"]),
    ]
    print("prog: functions with parameters, locals, if/while, calls")
    rows = []
    same = True
    for n in sizes:
        work = os.path.join(args.work, f"prog{n}")
        lines = int(subprocess.run([sys.executable, os.path.join(here, "gen_prog.py"), str(n), work], check=True,
                                   capture_output=True, text=True).stdout)
        got = {name: measure(cmd, args.runs, work) for name, cmd in tools}
        note = ""
        if args.run and args.kernel32:
            codes = link_and_run(args, work, [("zasm.obj", ["/ENTRY:start@0"]), ("mc.obj", ["/ENTRY:start@0"])])
            note = "run: same " + codes[0] if codes[0] == codes[1] else "run: DIFFER " + " / ".join(codes)
            same = same and codes[0] == codes[1]
        rows.append((str(lines), lines, got, note))
    peer_table(tools, rows)
    return 0 if same else 1


def code_mode(args):
    sizes = [int(s) for s in args.sizes.split(",")]
    tools = [
        ("zasm", [args.zasm, "-s", "code.zam", "-l", args.language, "-o", "zasm.obj"]),
        ("nasm", ["nasm", "-f", "win32", "-o", "nasm.obj", "code.asm"]),
        ("yasm", ["yasm", "-f", "win32", "-o", "yasm.obj", "code.asm"]),
        ("llvm-mc", ["llvm-mc", "-triple=i686-pc-win32", "-filetype=obj", "-o", "mc.obj", "code.s"]),
    ]
    print("code: instruction statements, labels, jumps both ways, memory operands, a data block")
    # Debian's fasm is a 32-bit program, which cannot execute on this machine.
    print("fasm: not measured (Debian's fasm is a 32-bit program that cannot run here)")
    rows = []
    for n in sizes:
        work = os.path.join(args.work, f"code{n}")
        subprocess.run([sys.executable, os.path.join(here, "gen_code.py"), str(n), work], check=True)
        lines = count_lines(os.path.join(work, "code.zam"))
        got = {name: measure(cmd, args.runs, work) for name, cmd in tools}
        rows.append((str(lines), lines, got, ""))
    peer_table(tools, rows)
    if args.kernel32 and args.run:
        work = os.path.join(args.work, f"code{sizes[0]}")
        codes = link_and_run(args, work, [("zasm.obj", []), ("mc.obj", ["/ENTRY:start"])])
        print(f"run: zasm {codes[0]}, llvm-mc {codes[1]}: {'same' if codes[0] == codes[1] else 'DIFFERENT'}")
        if codes[0] != codes[1]:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
