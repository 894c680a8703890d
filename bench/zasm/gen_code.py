#!/usr/bin/env python3
"""Generates a program of about N source lines for the code mode of the
benchmark: functions of instruction statements with labels, a backward
loop and a forward jump, memory operands (a global, a table element, the
parameter), a data block, and an entry function that calls every function
and exits with the result's low seven bits.

  gen_code.py N OUTDIR

OUTDIR/code.zam (ASCII vocabulary, GBK), code.asm (nasm/yasm, -f win32) and
code.s (llvm-mc, Intel syntax, i686-pc-win32): one program in three
spellings, the same instructions in the same order."""
import os
import sys

LINES_PER_FUNCTION = 21  # its own lines and its call in the entry function


def main():
    n = int(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    count = max(1, n // LINES_PER_FUNCTION)
    deg = "\u00b0"
    table = ", ".join(str(i * 7 + 3) for i in range(16))
    zam = [".data", "{", f"4{deg} acc = 1", f"4{deg} tab .. 16 = {table}", "}",
           ".import", "{", f"func ExitProcess(4{deg} status)", "}", ".code", "{"]
    asm = ["extern _ExitProcess@4", "global _start", "section .data data align=4",
           "acc: dd 1", f"tab: dd {table}", "section .text code align=16"]
    gas = [".intel_syntax noprefix", ".data", "acc: .long 1", f"tab: .long {table}", ".text", ".globl _start"]

    for k in range(count):
        add = k % 7 + 1
        index = k % 16
        limit = 1000 + k % 500
        shift = k % 3 + 1
        zam += [f"func f{k}(4{deg} x)", "{",
                "  EAX = x", "  ECX = 3", f"～ l{k}", f"  EAX += {add}", f"  EDX = tab:{index}",
                "  EAX ^= EDX", "  ECX --", f"  != ? → l{k}", f"  EAX ∞ {limit}", f"  < ? → s{k}",
                "  EAX &= 0xFFFF", f"～ s{k}", "  acc += EAX", "  EAX = acc", f"  EAX ◎≯ {shift}",
                "  EAX += [4°|EBP+8]", "}"]
        body = [("mov", "eax, [ebp+8]", "eax, dword ptr [ebp+8]"),
                ("mov", "ecx, 3", "ecx, 3"),
                (f"l{k}:", None, None),
                ("add", f"eax, {add}", f"eax, {add}"),
                ("mov", f"edx, [tab+{index * 4}]", f"edx, dword ptr [tab+{index * 4}]"),
                ("xor", "eax, edx", "eax, edx"),
                ("dec", "ecx", "ecx"),
                ("jne", f"l{k}", f"l{k}"),
                ("cmp", f"eax, {limit}", f"eax, {limit}"),
                ("jl", f"s{k}", f"s{k}"),
                ("and", "eax, 0xFFFF", "eax, 0xFFFF"),
                (f"s{k}:", None, None),
                ("add", "[acc], eax", "dword ptr [acc], eax"),
                ("mov", "eax, [acc]", "eax, dword ptr [acc]"),
                ("shr", f"eax, {shift}", f"eax, {shift}"),
                ("add", "eax, [ebp+8]", "eax, dword ptr [ebp+8]")]
        asm.append(f"f{k}:")
        gas.append(f"f{k}:")
        asm += ["  push ebp", "  mov ebp, esp"]
        gas += ["  push ebp", "  mov ebp, esp"]
        for op, a, g in body:
            if a is None:
                asm.append(op)
                gas.append(op)
            else:
                # Branches to labels take the machine word in ZASM.
                near = "near " if op in ("jne", "jl") else ""
                asm.append(f"  {op} {near}{a}")
                gas.append(f"  {op} {g}")
        asm += ["  leave", "  ret 4"]
        gas += ["  leave", "  ret 4"]

    zam += ["entry start()", "{", "  EAX = 0"]
    asm += ["_start:", "  push ebp", "  mov ebp, esp", "  mov eax, 0"]
    gas += ["_start:", "  push ebp", "  mov ebp, esp", "  mov eax, 0"]
    for k in range(count):
        zam += ["  ≮ EAX", f"  ↘ f{k}"]
        asm += ["  push eax", f"  call f{k}"]
        gas += ["  push eax", f"  call f{k}"]
    zam += ["  EAX &= 0x7F", "  ≮ EAX", "  ↘ ExitProcess", "}", "}"]
    asm += ["  and eax, 0x7F", "  push eax", "  call _ExitProcess@4", "  leave", "  ret"]
    gas += ["  and eax, 0x7F", "  push eax", '  call "_ExitProcess@4"', "  leave", "  ret"]
    with open(os.path.join(out, "code.zam"), "w", newline="\n", encoding="gbk") as f:
        f.write("\n".join(zam) + "\n")
    with open(os.path.join(out, "code.asm"), "w", newline="\n") as f:
        f.write("\n".join(asm) + "\n")
    with open(os.path.join(out, "code.s"), "w", newline="\n") as f:
        f.write("\n".join(gas) + "\n")


if __name__ == "__main__":
    main()
