#!/usr/bin/env python3
"""Generates N variables with initialisers (scalars, arrays, structures,
strings) for the data mode of the benchmark, in four spellings of one
program:

  gen_data.py N OUTDIR

OUTDIR/data.zam (ASCII vocabulary, GBK), data.asm (nasm/yasm, -f win32)
and data.s (llvm-mc, i686-pc-win32)."""
import os
import sys


def main():
    n = int(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    zam = ["struct point", "{", "4\u00b0 x", "4\u00b0 y", "}", ".data", "{"]
    asm = ["section .data data align=4"]
    gas = [".data"]
    for i in range(n):
        k = i % 4
        if k == 0:
            zam.append(f"4\u00b0 v{i} = {i}")
            asm.append(f"v{i}: dd {i}")
            gas.append(f"v{i}: .long {i}")
        elif k == 1:
            zam.append(f"2\u00b0 a{i} .. 4 = 1, 2, 3, {i % 60000}")
            asm.append(f"a{i}: dw 1, 2, 3, {i % 60000}")
            gas.append(f"a{i}: .short 1, 2, 3, {i % 60000}")
        elif k == 2:
            zam.append(f"point p{i} = {i}, {i + 1}")
            asm.append(f"p{i}: dd {i}, {i + 1}")
            gas.append(f"p{i}: .long {i}, {i + 1}")
        else:
            zam.append(f"1\u00b0 s{i} .. = \"string {i}\"")
            asm.append(f"s{i}: db 'string {i}', 0")
            gas.append(f"s{i}: .asciz \"string {i}\"")
    zam.append("}")
    with open(os.path.join(out, "data.zam"), "w", newline="\n", encoding="gbk") as f:
        f.write("\n".join(zam) + "\n")
    with open(os.path.join(out, "data.asm"), "w", newline="\n") as f:
        f.write("\n".join(asm) + "\n")
    with open(os.path.join(out, "data.s"), "w", newline="\n") as f:
        f.write("\n".join(gas) + "\n")


if __name__ == "__main__":
    main()
