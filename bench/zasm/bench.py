#!/usr/bin/env python3
"""Lexer plus macro pass of ZASM against `nasm -E` on the same generated
program (50,000 / 100,000 / 200,000 lines), in one run: MB/s and tokens/s
for ZASM, seconds for both, and the growth from size to size."""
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
    ap.add_argument("--lexbench", required=True)
    ap.add_argument("--language", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--sizes", default="50000,100000,200000")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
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


if __name__ == "__main__":
    main()
