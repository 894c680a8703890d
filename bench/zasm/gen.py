#!/usr/bin/env python3
"""Generates a ZASM source of about N lines in the ASCII test vocabulary,
with macros (one-line, with parameters, nested) and text includes, and its
NASM-syntax translation for `nasm -E`.

  gen.py LINES OUTDIR

Writes OUTDIR/main.zam (+ OUTDIR/inc/partK.zah) and OUTDIR/main.asm
(+ OUTDIR/inc/partK.inc). The ZASM files are in the system code page (GBK)."""
import os
import sys

PARTS = 10


def statement(i):
    """One ZASM line and its NASM twin."""
    k = i % 8
    if k == 0:
        return (f"x{i} = ADD2({i}, 16`FF) // sum", f"x{i} equ ADD2({i}, 0xFF) ; sum")
    if k == 1:
        return (f"MOV EAX, SCALE(ebx{i % 97}, 4)", f"mov eax, SCALE(ebx{i % 97}, 4)")
    if k == 2:
        return (f"4\u00b0 v{i} = 0x{i:X}", f"v{i} dd 0x{i:X}")
    if k == 3:
        return (f"s{i} = \"text {i}\\n\"", f"s{i} db 'text {i}', 10")
    if k == 4:
        return (f"y{i} = 1.5e+3 + {i}.25", f"y{i} dq 1.5e+3")
    if k == 5:
        return (f"z{i} = (a{i} + b{i}) * 2`101 - NESTED({i})", f"z{i} equ (a{i} + b{i}) * 101b - NESTED({i})")
    if k == 6:
        return (f"ADD EAX, ECX /* carry */ ADC EDX, 0", f"add eax, ecx ; carry\nadc edx, 0")
    return (f"PUSH EBP ... \nMOV EBP, ESP", f"push ebp\nmov ebp, esp")


def main():
    lines = int(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(os.path.join(out, "inc"), exist_ok=True)
    head_z = [
        "macro ADD2(a, b) a+b",
        "macro SCALE(r, n) [r*n]",
        "macro NESTED(v) ADD2(v, PI)",
        "macro PI 314",
    ]
    head_n = [
        "%define ADD2(a, b) a+b",
        "%define SCALE(r, n) [r*n]",
        "%define NESTED(v) ADD2(v, PI)",
        "%define PI 314",
    ]
    per_part = lines // (2 * PARTS)
    main_z, main_n = list(head_z), list(head_n)
    i = 0
    for p in range(PARTS):
        part_z, part_n = [], []
        for _ in range(per_part):
            z, n = statement(i)
            part_z.append(z)
            part_n.append(n)
            i += 1
        with open(os.path.join(out, "inc", f"part{p}.zah"), "w", newline="\n", encoding="gbk") as f:
            f.write("\n".join(part_z) + "\n")
        with open(os.path.join(out, "inc", f"part{p}.inc"), "w", newline="\n") as f:
            f.write("\n".join(part_n) + "\n")
        main_z.append(f".include<inc/part{p}.zah>")
        main_n.append(f"%include \"inc/part{p}.inc\"")
    while len(main_z) + per_part * PARTS < lines:
        z, n = statement(i)
        main_z.append(z)
        main_n.append(n)
        i += 1
    with open(os.path.join(out, "main.zam"), "w", newline="\n", encoding="gbk") as f:
        f.write("\n".join(main_z) + "\n")
    with open(os.path.join(out, "main.asm"), "w", newline="\n") as f:
        f.write("\n".join(main_n) + "\n")


if __name__ == "__main__":
    main()
