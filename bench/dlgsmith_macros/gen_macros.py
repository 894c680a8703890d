#!/usr/bin/env python3
"""Writes the scripts of the macro-work benchmark into FOLDER, for a size N:
a chain of N macros that each double the one before
(#define Mk (Mk-1 - 1 + Mk-1): every Mk is 1, its text 2^k uses of M0),
used 400 times over in a condition (cond.rc: #if (MN+MN+...) == 400
around a string table whose ID is MN).

A reader that works a macro's value out once reads it in the time its
length takes (a little more per macro of the chain); one that works out
every use again costs 400 x 2^N.

usage: gen_macros.py N FOLDER"""
import os
import sys

n, out = int(sys.argv[1]), sys.argv[2]
os.makedirs(out, exist_ok=True)
chain = ["#define M0 1"] + ["#define M%d (M%d-1+M%d)" % (k, k - 1, k - 1) for k in range(1, n + 1)]
many = "+".join(["M%d" % n] * 400)
scripts = {
    "cond.rc": chain + ["#if (%s) == 400" % many, "STRINGTABLE", "BEGIN", ' M%d "x"' % n, "END", "#endif"],
}
for name, lines in scripts.items():
    with open(os.path.join(out, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
