#!/usr/bin/env python3
"""The short form of a benchmark, for CI.

    growth.py BENCH [--filter REGEX] [--sizes 100,1000] [--limit 2]
                    [--measure cpu|counter:NAME|instructions:FUNCTION]...
                    [--together]

Runs the benchmarks whose names match REGEX (default: every build driver
benchmark) at each size (the benchmark's argument: sources, files, bytes),
in a scratch folder, and fails (exit 1) when a benchmark errors or the
program fails, and when a measure's cost per item at the largest size is
more than LIMIT times that at the smallest. The measures (several may be
given; each is judged):

  cpu                    processor time per run, the least of a few runs:
                         the cost least disturbed by other work on the
                         machine (the default);
  counter:NAME           the benchmark's own counter NAME per run (a count
                         the program takes itself, the same on every run);
  instructions:FUNCTION  the instructions spent in FUNCTION (a callgrind
                         function name, * and ? as wildcards) in one run of
                         the benchmark under valgrind: a count that what
                         else the machine does, the disk's flushes among
                         them, cannot change.

--together counts the cases of one size in one run of the program under
valgrind, one after another in the order a hand run takes them (so they
share what the benchmark sets up once per size, and valgrind runs that set-up
once, not once per case); each case's instructions are those callgrind
writes out when the case's benchmark function (the function named as its
family) returns. Each case must call FUNCTION in one iteration only.
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def run_report(binary, pattern, sizes, scratch):
    """The benchmark runs of a normal run (a few repetitions), or an error text."""
    r = subprocess.run([binary, f"--benchmark_filter=({pattern})/({'|'.join(map(str, sizes))})(/[a-z_]+)?$",
                        "--benchmark_repetitions=3", "--benchmark_min_time=0.01",
                        "--benchmark_format=json"], capture_output=True, text=True, cwd=scratch)
    if r.returncode != 0:
        return None, f"{binary} exited with {r.returncode}:\n{r.stderr[-2000:]}"
    try:
        report = json.loads(r.stdout)
    except json.JSONDecodeError:
        # The program prints a line of text, not JSON, when the filter matches nothing.
        return None, f"{binary} wrote no benchmark report:\n{(r.stdout + r.stderr)[-2000:]}"
    return [b for b in report["benchmarks"] if b.get("run_type", "iteration") == "iteration"], None


def callgrind_total(path):
    """The instructions a callgrind output file counts in all (0 when none)."""
    total = 0
    with open(path) as f:
        for line in f:
            if line.startswith(("totals:", "summary:")):
                total = int(line.split()[1])
    return total


def list_cases(binary, pattern, sizes):
    """The cases the filter selects, as runs without measures, or an error text."""
    r = subprocess.run([binary, f"--benchmark_filter=({pattern})/({'|'.join(map(str, sizes))})(/[a-z_]+)?$",
                        "--benchmark_list_tests"], capture_output=True, text=True)
    if r.returncode != 0:
        return None, f"{binary} exited with {r.returncode}:\n{r.stderr[-2000:]}"
    names = [line.strip() for line in r.stdout.splitlines() if re.fullmatch(r"[^/\s]+/[0-9]+(/[a-z_]+)?", line.strip())]
    if not names:
        return None, f"{binary} lists no case of {pattern!r} at {sizes}:\n{(r.stdout + r.stderr)[-2000:]}"
    return [{"name": n} for n in names], None


def instructions(binary, name, function, scratch):
    """The instructions spent in FUNCTION by one iteration of benchmark NAME
    (a minimum time of 0 runs a single iteration), or an error text."""
    out = os.path.join(scratch, "callgrind.out")
    folder = tempfile.mkdtemp(prefix="run.", dir=scratch)
    r = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                        f"--toggle-collect={function}", binary,
                        f"--benchmark_filter=^{re.escape(name)}$", "--benchmark_min_time=0",
                        "--benchmark_repetitions=1", "--benchmark_format=json"],
                       capture_output=True, text=True, cwd=folder)
    if r.returncode != 0:
        return None, f"valgrind {binary} ({name}) exited with {r.returncode}:\n{r.stderr[-2000:]}"
    try:
        runs = json.loads(r.stdout)["benchmarks"]
    except (json.JSONDecodeError, KeyError):
        return None, f"{binary} ({name}) wrote no benchmark report:\n{(r.stdout + r.stderr)[-2000:]}"
    if not runs:
        return None, f"no benchmark named {name}"
    if runs[0].get("error_occurred"):
        return None, f"{name}: {runs[0].get('error_message', 'error')}"
    if runs[0].get("iterations") != 1:
        return None, f"{name}: ran {runs[0].get('iterations')} iterations, not one"
    total = callgrind_total(out)
    if not total:
        return None, f"{name}: no instructions counted in {function}"
    return total, None


def instructions_together(binary, pattern, size, function, scratch):
    """The instructions spent in FUNCTION by one iteration of each case of
    PATTERN at SIZE, all in one run of the program: {case name: count}, or an
    error text."""
    runs, error = list_cases(binary, pattern, [size])
    if error:
        return None, error
    families = sorted({r["name"].split("/")[0] for r in runs})
    folder = tempfile.mkdtemp(prefix="run.", dir=scratch)
    out = os.path.join(folder, "callgrind.out")
    # A profile is written (and the count starts again) each time a case's
    # benchmark function returns: out.1, out.2, ... in the order of the cases.
    dumps = [f"--dump-after={f}(*" for f in families] + [f"--dump-after=*::{f}(*" for f in families]
    r = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                        f"--toggle-collect={function}"] + dumps +
                       [binary, f"--benchmark_filter=({pattern})/({size})(/[a-z_]+)?$", "--benchmark_min_time=0",
                        "--benchmark_repetitions=1", "--benchmark_format=json"],
                       capture_output=True, text=True, cwd=folder)
    if r.returncode != 0:
        return None, f"valgrind {binary} (cases at {size}) exited with {r.returncode}:\n{r.stderr[-2000:]}"
    try:
        runs = json.loads(r.stdout)["benchmarks"]
    except (json.JSONDecodeError, KeyError):
        return None, f"{binary} (cases at {size}) wrote no benchmark report:\n{(r.stdout + r.stderr)[-2000:]}"
    for run in runs:
        if run.get("error_occurred"):
            return None, f"{run['name']}: {run.get('error_message', 'error')}"
        if run.get("iterations") != 1:
            return None, f"{run['name']}: ran {run.get('iterations')} iterations, not one"
    profiles = []
    for name in os.listdir(folder):
        m = re.fullmatch(r"callgrind\.out\.([0-9]+)", name)
        if m:
            profiles.append((int(m.group(1)), os.path.join(folder, name)))
    profiles.sort()
    if len(profiles) != len(runs):
        return None, f"{len(runs)} cases at {size} but {len(profiles)} profiles: a case's function was not found"
    counts = {}
    for run, (_, path) in zip(runs, profiles):
        total = callgrind_total(path)
        if not total:
            return None, f"{run['name']}: no instructions counted in {function}"
        counts[run["name"]] = total
    return counts, None


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    binary = os.path.abspath(args.pop(0))
    pattern, sizes, limit, measures, together = "BM_Driver[A-Za-z]*", [100, 1000], 2.0, [], False
    while args:
        a = args.pop(0)
        if a == "--filter":
            pattern = args.pop(0)
        elif a == "--sizes":
            sizes = [int(n) for n in args.pop(0).split(",")]
        elif a == "--limit":
            limit = float(args.pop(0))
        elif a == "--measure":
            m = args.pop(0)
            if m != "cpu" and not m.startswith(("counter:", "instructions:")):
                print(f"unknown measure {m!r}")
                return 2
            measures.append(m)
        elif a == "--together":
            together = True
        else:
            print(f"unknown option {a!r}")
            return 2
    measures = measures or ["cpu"]
    failed = False
    # (measure, family, size) -> cost per run
    cost = {}
    with tempfile.TemporaryDirectory(prefix="bench_growth.") as scratch:
        if all(m.startswith("instructions:") for m in measures):
            # Only counted runs: the names of the cases are enough.
            runs, error = list_cases(binary, pattern, sizes)
        else:
            runs, error = run_report(binary, pattern, sizes, scratch)
        if error:
            print(error)
            return 1
        names = []
        for b in runs:
            family, size = b["name"].split("/")[0], int(b["name"].split("/")[1])
            if b["name"] not in names:
                names.append(b["name"])
            if b.get("error_occurred"):
                print(f"{b['name']}: {b.get('error_message', 'error')}")
                failed = True
                continue
            for m in measures:
                if m == "cpu":
                    value = b["cpu_time"]
                elif m.startswith("counter:"):
                    value = b.get(m[len("counter:"):])
                    if value is None:
                        continue
                else:
                    continue
                key = (m, family, size)
                # The least of the repetitions: the run least disturbed.
                cost[key] = min(cost.get(key, float("inf")), value)
        for m in measures:
            if not m.startswith("instructions:"):
                continue
            if together:
                for size in sizes:
                    counts, error = instructions_together(binary, pattern, size, m[len("instructions:"):], scratch)
                    if error:
                        print(error)
                        failed = True
                        continue
                    for name, value in counts.items():
                        cost[(m, name.split("/")[0], size)] = value
                continue
            for name in names:
                family, size = name.split("/")[0], int(name.split("/")[1])
                value, error = instructions(binary, name, m[len("instructions:"):], scratch)
                if error:
                    print(error)
                    failed = True
                else:
                    cost[(m, family, size)] = value
    families = sorted({f for _, f, _ in cost})
    if not families and not failed:
        print(f"no benchmark matches {pattern!r}")
        return 1
    small, large = min(sizes), max(sizes)
    for m in measures:
        for family in families:
            if (m, family, small) not in cost or (m, family, large) not in cost:
                print(f"{family} ({m}): not measured at {small} and {large}")
                failed = True
                continue
            per_small = cost[(m, family, small)] / small
            per_large = cost[(m, family, large)] / large
            ratio = per_large / per_small if per_small > 0 else float("inf")
            verdict = "ok" if ratio <= limit else f"grows: more than {limit:g} times"
            print(f"{family} ({m}): {cost[(m, family, small)]:.3f} at {small}, "
                  f"{cost[(m, family, large)]:.3f} at {large}; per item x{ratio:.2f} ({verdict})")
            failed = failed or ratio > limit
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
