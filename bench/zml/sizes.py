#!/usr/bin/env python3
"""ZML against tcc at three sizes of a generated program in one run: CPU time
(user + system, median of the repetitions), the ratio tcc / zml (above 1: zml
is faster) and the peak memory (largest resident set) per source line.

The program and its line-by-line C translation come from
bench/zml_compile/gen.py; both compiles must succeed (zml without a message).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "zml_compile", "gen.py")


def fail(text):
    print("bench_zml: " + text, file=sys.stderr)
    sys.exit(1)


def run(argv, quiet):
    """CPU seconds and peak KB of one run; fails on an error or, when quiet, on output."""
    # GNU time reports the tool's own peak: the one wait4 gives a child of
    # this process carries the Python parent's resident set from the fork.
    report = argv[-1] + ".time"
    proc = subprocess.Popen(["/usr/bin/time", "-o", report, "-f", "%M"] + argv, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    text = out.decode("gbk", "replace").strip()
    if code != 0 or (quiet and text):
        fail("%s failed (exit code %d):\n%s" % (os.path.basename(argv[0]), code, text[:2000]))
    with open(report) as f:
        peak_kb = int(f.read().split()[-1])
    os.remove(report)
    return usage.ru_utime + usage.ru_stime, peak_kb


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zml", required=True)
    ap.add_argument("--language", required=True, help="english.zic")
    ap.add_argument("--work", required=True, help="folder for generated files")
    ap.add_argument("--sizes", default="25000,100000,200000", help="program sizes in lines (comma list)")
    ap.add_argument("--reps", type=int, default=3)
    args = ap.parse_args()
    if not os.path.isfile("/usr/bin/time"):
        fail("GNU time not found (apt-get install time)")
    tcc = shutil.which("tcc")
    if not tcc:
        fail("tcc not found (apt-get install tcc)")
    for path in (args.zml, args.language):
        if not os.path.isfile(path):
            fail("not found: " + path)
    os.makedirs(args.work, exist_ok=True)
    print("machine: %d processors, load average %.1f; %d repetitions, median CPU time" %
          (os.cpu_count() or 0, os.getloadavg()[0], args.reps))
    print("%9s %10s %10s %10s %12s %12s" % ("lines", "zml cpu s", "tcc cpu s", "tcc/zml", "zml KB/line",
                                            "tcc KB/line"))
    for size in [int(s) for s in args.sizes.split(",") if s.strip()]:
        zsrc = os.path.join(args.work, "p%d.zmp" % size)
        csrc = os.path.join(args.work, "p%d.c" % size)
        subprocess.run([sys.executable, GEN, "--lines", str(size), "--zml", zsrc, "--c", csrc], check=True,
                       stderr=subprocess.DEVNULL)
        with open(zsrc, "rb") as f:
            lines = f.read().count(b"\n")
        zml = [args.zml, "-s", zsrc, "-l", args.language, "-o", os.path.join(args.work, "p%d.obj" % size)]
        cc = [tcc, "-c", csrc, "-o", os.path.join(args.work, "p%d.o" % size)]
        zt, ct, zpeak, cpeak = [], [], 0, 0
        for _ in range(args.reps):  # round robin: a change of load hits both
            t, m = run(zml, True)
            zt.append(t)
            zpeak = max(zpeak, m)
            t, m = run(cc, False)
            ct.append(t)
            cpeak = max(cpeak, m)
        z, c = statistics.median(zt), statistics.median(ct)
        print("%9d %10.3f %10.3f %10.3f %12.2f %12.2f" % (lines, z, c, c / z if z else 0.0, zpeak / lines,
                                                           cpeak / lines))
    print("load average %.1f after the run" % os.getloadavg()[0])


if __name__ == "__main__":
    main()
