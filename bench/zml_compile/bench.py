#!/usr/bin/env python3
"""Compile speed of ZML on a generated program of about 100,000 lines, side by
side in one run with tcc -c and i686-w64-mingw32-gcc -O0 -c on the program's
line-by-line C translation (gen.py writes both).

Every compile must succeed: exit code 0, an object file, and for ZML no
message at all. Each tool is run once to warm the file cache, then the
repetitions run round-robin (so that a change in machine load hits every
tool alike) and the median counts. Wall-clock time and CPU time (user +
system of the child) are both shown; on a busy machine CPU time is the
steadier figure.

With --before DIR (a folder holding an earlier build's zml and
libzmount.so), that build runs side by side in the same round-robin, and
both must write the same object (time stamp masked).

Optional parts: the growth of ZML's compile time and peak memory (largest
resident set) over 25k, 50k, 100k and 400k lines, and a check that both
translations compute the same: the Z object and
the mingw object are linked by lld-link and run under the emulator tool
zt_run, whose exit codes must agree.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def fail(text):
    print("bench_zml_compile: " + text, file=sys.stderr)
    sys.exit(1)


def generate(lines, folder, stem):
    zml = os.path.join(folder, stem + ".zmp")
    c = os.path.join(folder, stem + ".c")
    subprocess.run([sys.executable, os.path.join(HERE, "gen.py"), "--lines", str(lines), "--zml", zml, "--c", c],
                   check=True, stderr=subprocess.DEVNULL)
    with open(zml, "rb") as f:
        n = f.read().count(b"\n")
    with open(c, "rb") as f:
        if f.read().count(b"\n") != n:
            fail("the two translations differ in line count")
    return zml, c, n


class Tool:
    def __init__(self, name, argv, obj, quiet, env=None):
        self.name = name
        self.argv = argv
        self.obj = obj
        self.quiet = quiet  # any output counts as a failure
        self.env = env
        self.wall = []
        self.cpu = []
        self.peak = 0  # largest resident set of any run, in KB

    def run_once(self, record=True):
        if os.path.exists(self.obj):
            os.remove(self.obj)
        # GNU time reports the tool's own peak: the one wait4 gives a child of
        # this process carries the Python parent's resident set from the fork.
        report = self.obj + ".time"
        start = time.perf_counter()
        proc = subprocess.Popen(["/usr/bin/time", "-o", report, "-f", "%M"] + self.argv, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, env=self.env)
        out = proc.stdout.read()
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        text = out.decode("gbk", "replace").strip()
        if proc.returncode != 0:
            fail("%s failed with exit code %d:\n%s" % (self.name, proc.returncode, text[:2000]))
        if not os.path.isfile(self.obj) or os.path.getsize(self.obj) == 0:
            fail("%s wrote no object file %s" % (self.name, self.obj))
        if self.quiet and text:
            fail("%s printed messages:\n%s" % (self.name, text[:2000]))
        with open(report) as f:
            peak_kb = int(f.read().split()[-1])
        os.remove(report)
        if record:
            self.wall.append(wall)
            self.cpu.append(usage.ru_utime + usage.ru_stime)
            self.peak = max(self.peak, peak_kb)


def measure(tools, reps):
    for t in tools:
        t.run_once(record=False)
    for _ in range(reps):
        for t in tools:
            t.run_once()


def zml_tool(args, source, obj):
    return Tool("zml", [args.zml, "-s", source, "-l", args.language, "-o", obj], obj, True)


def before_tool(args, source, obj):
    """An earlier build of zml (a folder holding its zml and libzmount.so),
    measured side by side with the current one."""
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = args.before + os.pathsep + env.get("LD_LIBRARY_PATH", "")
    return Tool("zml before", [os.path.join(args.before, "zml"), "-s", source, "-l", args.language, "-o", obj],
                obj, True, env)


def masked_object(path):
    """The object file without its time stamp."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    data[4:8] = b"\0\0\0\0"
    return bytes(data)


def check_same_result(args, zobj, cobj, folder):
    lld = shutil.which("lld-link")
    if not args.zt_run or not os.path.isfile(args.zt_run) or not lld:
        print("\nresult check: skipped (needs zt_run and lld-link)")
        return
    results = []
    for obj, extra in ((zobj, []), (cobj, ["/ENTRY:start"])):
        exe = obj + ".exe"
        link = subprocess.run([lld, "/NOLOGO", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE"] + extra +
                              ["/OUT:" + exe, obj], capture_output=True, text=True)
        if link.returncode != 0:
            fail("lld-link %s failed:\n%s" % (obj, link.stdout + link.stderr))
        run = subprocess.run([args.zt_run, exe], capture_output=True, text=True)
        if run.returncode != 0 or "[exit code" not in run.stdout:
            fail("running %s failed:\n%s" % (exe, run.stdout + run.stderr))
        results.append(run.stdout.strip().splitlines()[-1])
    if results[0] != results[1]:
        fail("the translations compute different results: Z %s, C %s" % (results[0], results[1]))
    print("\nresult check: the Z program and its C translation (mingw) both end with %s" % results[0])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zml", required=True, help="the zml program")
    ap.add_argument("--language", required=True, help="english.zic")
    ap.add_argument("--zt-run", help="the emulator tool, for the result check")
    ap.add_argument("--work", required=True, help="folder for generated files")
    ap.add_argument("--lines", type=int, default=100000)
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--scaling", default="25000,50000,400000",
                    help="further sizes for ZML's growth (comma list, empty for none)")
    ap.add_argument("--before", help="folder of an earlier zml build (zml, libzmount.so) to run side by side; "
                                     "its object must be the same as the current one's")
    args = ap.parse_args()

    for path, what in ((args.zml, "zml"), (args.language, "language file")):
        if not os.path.isfile(path):
            fail("%s not found: %s" % (what, path))
    tcc = shutil.which("tcc")
    gcc = shutil.which("i686-w64-mingw32-gcc")
    if not tcc:
        fail("tcc not found (apt-get install tcc)")
    if not gcc:
        fail("i686-w64-mingw32-gcc not found (apt-get install gcc-mingw-w64-i686)")
    os.makedirs(args.work, exist_ok=True)

    zsrc, csrc, lines = generate(args.lines, args.work, "prog")
    zobj = os.path.join(args.work, "prog.obj")
    tobj = os.path.join(args.work, "prog_tcc.o")
    gobj = os.path.join(args.work, "prog_gcc.o")
    if args.before and not os.path.isfile(os.path.join(args.before, "zml")):
        fail("no zml in %s" % args.before)
    tools = [zml_tool(args, zsrc, zobj),
             Tool("tcc -c", [tcc, "-c", csrc, "-o", tobj], tobj, False),
             Tool("i686-w64-mingw32-gcc -O0 -c", [gcc, "-O0", "-c", csrc, "-o", gobj], gobj, False)]
    bobj = os.path.join(args.work, "prog_before.obj")
    if args.before:
        tools.append(before_tool(args, zsrc, bobj))
    tcc_version = subprocess.run([tcc, "-v"], capture_output=True, text=True).stdout.strip()
    gcc_version = subprocess.run([gcc, "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    print("program: %d lines (%s, %d bytes; C %d bytes), %d repetitions, median" %
          (lines, os.path.basename(zsrc), os.path.getsize(zsrc), os.path.getsize(csrc), args.reps))
    print("tools: %s; %s" % (tcc_version, gcc_version))
    print("machine: %d processors, load average %.1f before the run" % (os.cpu_count() or 0, os.getloadavg()[0]))
    measure(tools, args.reps)
    if args.before and masked_object(zobj) != masked_object(bobj):
        fail("the current and the earlier zml wrote different objects")

    print()
    print("%-30s %10s %10s %12s %12s" % ("compiler", "wall s", "cpu s", "lines/s", "lines/s cpu"))
    rates = {}
    for t in tools:
        wall = statistics.median(t.wall)
        cpu = statistics.median(t.cpu)
        rates[t.name] = (lines / wall, lines / cpu)
        print("%-30s %10.3f %10.3f %12.0f %12.0f" % (t.name, wall, cpu, lines / wall, lines / cpu))
    print()
    z = rates["zml"]
    for t in tools[1:]:
        o = rates[t.name]
        print("ratio zml / %-28s wall %6.3f   cpu %6.3f   (above 1: zml is faster)" % (t.name, z[0] / o[0], z[1] / o[1]))
    if args.before:
        print("objects of zml and zml before: identical (time stamp masked)")
    for t in tools:
        if t.name.startswith("zml"):
            print("%-11s peak memory %8d KB, %6.0f bytes per line" % (t.name, t.peak, t.peak * 1024.0 / lines))

    sizes = [int(s) for s in args.scaling.split(",") if s.strip()]
    if sizes:
        print("\nzml growth (median of %d):" % args.reps)
        print("%10s %10s %10s %14s %12s %14s" % ("lines", "wall s", "cpu s", "cpu us/line", "peak KB",
                                                 "peak B/line"))
        rows = []
        for n in sizes:
            src, _, got = generate(n, args.work, "scale%d" % n)
            t = zml_tool(args, src, os.path.join(args.work, "scale%d.obj" % n))
            measure([t], args.reps)
            rows.append((got, statistics.median(t.wall), statistics.median(t.cpu), t.peak))
        rows.append((lines, statistics.median(tools[0].wall), statistics.median(tools[0].cpu), tools[0].peak))
        for got, wall, cpu, peak in sorted(rows):
            print("%10d %10.3f %10.3f %14.2f %12d %14.0f" % (got, wall, cpu, cpu / got * 1e6, peak,
                                                              peak * 1024.0 / got))

    print("\nload average %.1f after the run" % os.getloadavg()[0])
    check_same_result(args, zobj, gobj, args.work)


if __name__ == "__main__":
    main()
