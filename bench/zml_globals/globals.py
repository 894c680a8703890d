#!/usr/bin/env python3
"""Time and peak memory of ZML on a program with one large global.

For each size: a global without initial value (zeros) and one whose first
element is set, each compiled once; the table gives the wall and CPU time
(user + system) and the peak memory (largest resident set) in MB and as a
multiple of the global's size. A global of 2 GB must be refused with the
2 GB message, and the time and memory that refusal takes are shown too.

Needs GNU time (/usr/bin/time). With --before DIR (a folder holding an earlier build's zml, with its
language folder and libzmount.so beside it), that build runs beside this one
on the same programs, and both must write the same object.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time


def fail(text):
    print("bench_zml_globals: " + text, file=sys.stderr)
    sys.exit(1)


def run(zml, language, source, obj):
    """(exit code, output, wall s, CPU s, peak MB) of one compile."""
    # GNU time measures the compiler alone (a child's peak as Python's
    # wait4 gives it may carry the parent's); its figures go to a file.
    report = obj + ".time"
    start = time.monotonic()
    proc = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%U %S %M", zml, "--in-source-file", source,
                           "--in-language-file", language, "--out-obj-file", obj],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    wall = time.monotonic() - start
    with open(report) as f:
        fields = f.read().split()[-3:]
    os.remove(report)
    user, system, peak_kb = float(fields[0]), float(fields[1]), float(fields[2])
    return (proc.returncode, proc.stdout.decode("gbk", "replace").strip(), wall, user + system, peak_kb / 1024.0)


def masked(path):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    data[4:8] = b"\0\0\0\0"  # the COFF time stamp
    return bytes(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zml", required=True)
    ap.add_argument("--language", required=True, help="english.zic")
    ap.add_argument("--work", required=True)
    ap.add_argument("--sizes-mb", default="16,256,1024")
    ap.add_argument("--before", help="folder of an earlier build's zml")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    tools = [("this", args.zml, args.language)]
    if args.before:
        tools.append(("before", os.path.join(args.before, "zml"),
                      os.path.join(args.before, "language", "english.zic")))

    cases = []
    for mb in [int(s) for s in args.sizes_mb.split(",")]:
        n = mb * 1024 * 1024
        cases.append(("%d MB zeros" % mb, "int8 [%d] g;\n" % n, n, True))
        cases.append(("%d MB set" % mb, "int8 [%d] g = {1};\n" % n, n, True))
    cases.append(("2 GB zeros", "int8 [2147483647] g;\n", 2147483647, False))

    print("%-14s %-7s %9s %9s %10s %8s" % ("global", "build", "wall s", "CPU s", "peak MB", "peak/size"))
    for name, decl, size, fits in cases:
        source = os.path.join(args.work, "g.zmp")
        with open(source, "w") as f:
            f.write(decl + "main start() { g[0] = 2; }\n")
        objects = []
        for label, zml, language in tools:
            obj = os.path.join(args.work, "g_%s.obj" % label)
            if os.path.exists(obj):
                os.remove(obj)
            code, out, wall, cpu, peak = run(zml, language, source, obj)
            if fits and (code != 0 or out):
                fail("%s (%s) failed (exit code %d): %s" % (name, label, code, out[:500]))
            if not fits and (code == 0 or "2GB" not in out):
                fail("%s (%s) was not refused with the 2 GB message: %s" % (name, label, out[:500]))
            if fits:
                if os.path.getsize(obj) < size:
                    fail("%s (%s): the object is smaller than its global" % (name, label))
                objects.append(obj)
            print("%-14s %-7s %9.2f %9.2f %10.1f %8.2f" % (name, label, wall, cpu, peak, peak * 1048576.0 / size))
            sys.stdout.flush()
        if len(objects) == 2 and masked(objects[0]) != masked(objects[1]):
            fail("%s: the two builds wrote different objects" % name)
        for obj in objects:
            os.remove(obj)
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
