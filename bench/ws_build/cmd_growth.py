#!/usr/bin/env python3
"""The short form of a benchmark that runs a whole program on generated
input, for CI.

    cmd_growth.py --sizes 2000,20000 [--limit 2] [--most N=COUNT]... [--gen 'CMD'] --run 'CMD' [--run 'CMD']...

For each size N, in a scratch folder of its own, runs the generator if any (CMD
with {n} replaced by N and {dir} by the folder), then each --run command
under callgrind, and takes the instructions the run spent (the whole
program, its start included): a count that what else the machine does
cannot change. Fails (exit 1) when a command fails or prints to its error
stream, or when a run's instructions per item at the largest size are more
than LIMIT times those at the smallest (--items square: the items of size N
are N x N, the pixels of a square image), and when a run's instructions at
size N are more than COUNT of a --most N=COUNT (a fixed figure: what an
earlier release spent on the same input). Commands are split as a shell would
split them (no shell runs them); {bench} is this script's folder's parent
(the bench folder).
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile

from growth import callgrind_total  # the benchmark growth check beside this one

BENCH = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(argv, folder):
    """Runs a command; its exit code and its output (either stream, decoded
    leniently: programs may print in their own code page)."""
    r = subprocess.run(argv, capture_output=True, cwd=folder)
    return r.returncode, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")


def expand(cmd, n, folder):
    return [a.replace("{n}", str(n)).replace("{dir}", folder).replace("{bench}", BENCH) for a in shlex.split(cmd)]


def main():
    ap = argparse.ArgumentParser(usage=__doc__)
    ap.add_argument("--sizes", required=True)
    ap.add_argument("--limit", type=float, default=2.0)
    # The items of size n when they are not n itself: "square" for the
    # pixels of an image n pixels wide and high.
    ap.add_argument("--items", choices=["n", "square"], default="n")
    ap.add_argument("--most", action="append", default=[])
    ap.add_argument("--gen")
    ap.add_argument("--run", action="append", required=True)
    a = ap.parse_args()
    sizes = [int(s) for s in a.sizes.split(",")]
    most = {int(k): int(v) for k, v in (m.split("=") for m in a.most)}
    cost = {}  # (run index, size) -> instructions
    failed = False
    with tempfile.TemporaryDirectory(prefix="bench_cmd_growth.") as scratch:
        for n in sizes:
            folder = os.path.join(scratch, str(n))
            os.makedirs(folder)
            gen = expand(a.gen, n, folder) if a.gen else None
            code, out, err = run(gen, folder) if gen else (0, "", "")
            if code != 0:
                print(f"{shlex.join(gen)} exited with {code}:\n{(out + err)[-2000:]}")
                return 1
            for i, cmd in enumerate(a.run):
                argv = expand(cmd, n, folder)
                out = os.path.join(folder, f"callgrind.{i}")
                code, stdout, stderr = run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                                            "--log-file=/dev/null"] + argv, folder)
                if code != 0 or stderr.strip():
                    print(f"{shlex.join(argv)} exited with {code}:\n{(stdout + stderr)[-2000:]}")
                    failed = True
                    continue
                total = callgrind_total(out)
                if not total:
                    print(f"{shlex.join(argv)}: no instructions counted")
                    failed = True
                    continue
                cost[(i, n)] = total
    small, large = min(sizes), max(sizes)
    for i, cmd in enumerate(a.run):
        if (i, small) not in cost or (i, large) not in cost:
            continue
        items = (lambda n: n * n) if a.items == "square" else (lambda n: n)
        per_small, per_large = cost[(i, small)] / items(small), cost[(i, large)] / items(large)
        ratio = per_large / per_small
        verdict = "ok" if ratio <= a.limit else f"grows: more than {a.limit:g} times"
        print(f"{cmd}: {cost[(i, small)]:,} instructions at {small}, {cost[(i, large)]:,} at {large}; "
              f"per item x{ratio:.2f} ({verdict})")
        failed = failed or ratio > a.limit
        for n, figure in sorted(most.items()):
            if (i, n) not in cost:
                print(f"{cmd}: not measured at {n}")
                failed = True
                continue
            over = cost[(i, n)] > figure
            print(f"{cmd}: {cost[(i, n)]:,} instructions at {n}, at most {figure:,} "
                  f"({'more: fails' if over else 'ok'}, x{cost[(i, n)] / figure:.2f})")
            failed = failed or over
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
