#!/usr/bin/env python3
"""The short form of the build benchmark, for CI.

    growth.py BENCH_WS_BUILD [--filter REGEX] [--sizes 100,1000] [--limit 2]

Runs the benchmarks whose names match REGEX (default: every build driver
benchmark) at each size (number of sources), in a scratch folder, each a few
times, and takes the least processor time per run of each: the cost least
disturbed by other work on the machine. Fails (exit 1) when a benchmark
errors or the program fails, and when the cost per source at the largest
size is more than LIMIT times the cost per source at the smallest.
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    binary = os.path.abspath(args.pop(0))
    pattern, sizes, limit = "BM_Driver[A-Za-z]*", [100, 1000], 2.0
    while args:
        a = args.pop(0)
        if a == "--filter":
            pattern = args.pop(0)
        elif a == "--sizes":
            sizes = [int(n) for n in args.pop(0).split(",")]
        elif a == "--limit":
            limit = float(args.pop(0))
    with tempfile.TemporaryDirectory(prefix="bench_ws_build.") as scratch:
        r = subprocess.run([binary, f"--benchmark_filter=({pattern})/({'|'.join(map(str, sizes))})$",
                            "--benchmark_repetitions=3", "--benchmark_min_time=0.01",
                            "--benchmark_format=json"], capture_output=True, text=True, cwd=scratch)
    if r.returncode != 0:
        print(f"{binary} exited with {r.returncode}:\n{r.stderr[-2000:]}")
        return 1
    try:
        report = json.loads(r.stdout)
    except json.JSONDecodeError:
        # The program prints a line of text, not JSON, when the filter matches nothing.
        print(f"{binary} wrote no benchmark report:\n{(r.stdout + r.stderr)[-2000:]}")
        return 1
    runs = [b for b in report["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    failed = False
    least = {}  # (family, size) -> least processor time per run, in the benchmark's unit
    for b in runs:
        family, size = b["name"].split("/")[0], int(b["name"].split("/")[1])
        if b.get("error_occurred"):
            print(f"{b['name']}: {b.get('error_message', 'error')}")
            failed = True
            continue
        key = (family, size)
        least[key] = min(least.get(key, float("inf")), b["cpu_time"])
    families = sorted({f for f, _ in least})
    if not families and not failed:
        print(f"no benchmark matches {pattern!r}")
        return 1
    small, large = min(sizes), max(sizes)
    for family in families:
        if (family, small) not in least or (family, large) not in least:
            print(f"{family}: not measured at {small} and {large} sources")
            failed = True
            continue
        per_small = least[(family, small)] / small
        per_large = least[(family, large)] / large
        ratio = per_large / per_small if per_small > 0 else float("inf")
        verdict = "ok" if ratio <= limit else f"grows: more than {limit:g} times"
        print(f"{family}: {least[(family, small)]:.3f} at {small}, {least[(family, large)]:.3f} at {large} "
              f"sources; per source x{ratio:.2f} ({verdict})")
        failed = failed or ratio > limit
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
