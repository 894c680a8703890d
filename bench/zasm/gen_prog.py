#!/usr/bin/env python3
"""Generates a program of about N lines for the program mode of the
benchmark: functions with parameters, saved registers, locals, while and
if/else, calls and returns, and an entry function calling them, in four
spellings:

  gen_prog.py N OUTDIR

OUTDIR/prog.zam (ASCII vocabulary, GBK); prog.asm (nasm and yasm, -f win32)
and prog.s (llvm-mc, i686-pc-win32): the lowered translation, the code ZASM
generates written out instruction by instruction."""
import os
import sys

LINES_PER_FUNCTION = 24
CHAIN = 50  # every function but each 50th calls the one before it


def main():
    n = int(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    count = max(2, n // LINES_PER_FUNCTION)
    zam = [".data", "{", "4\u00b0 acc = 0", "}", ".import", "{", "func ExitProcess(4\u00b0 status)", "}",
           ".code", "{"]
    asm = ["extern _ExitProcess@4", "global _start@0", "section .data data align=4", "acc: dd 0",
           "section .code code align=16"]
    gas = [".intel_syntax noprefix", ".data", "acc: .long 0", ".text", '.globl "_start@0"']

    def both(nasm, mc=None):
        asm.append(nasm)
        text = mc if mc is not None else nasm.replace("dword [", "dword ptr [")
        # llvm-mc reads "@" as a symbol variant unless the name is quoted.
        if "@" in text:
            head, _, tail = text.partition(" ")
            if head.endswith(":"):
                text = f'"{head[:-1]}":'
            else:
                text = f'{head} "{tail}"'
        gas.append(text)

    for i in range(count):
        calls = i % CHAIN != 0
        zam += [f"func f{i}(4\u00b0 a, 4\u00b0 b)", "{ <EBX>", "  4\u00b0 t, u", "  t = 0", "  EAX = b", "  u = EAX",
                "  EBX = a", "  loop (EBX > 0)", "  {", "    if (EBX == 3)", "    {", "      t += 3", "    }",
                "    else", "    {", "      t += 1", "    }", "    EBX -= 1", "  }"]
        if calls:
            zam += [f"  f{i - 1}(2, u)", "  EAX += t"]
        else:
            zam += ["  EAX = t"]
        zam += ["  EAX += u", "  exit EAX", "}"]
        both(f"_f{i}@8:")
        both("push ebp")
        both("mov ebp, esp")
        both("add esp, strict dword -8", "add esp, -8")
        both("push ebx")
        both("mov dword [ebp-4], strict dword 0", "mov dword ptr [ebp-4], 0")
        both("mov eax, [ebp+12]", "mov eax, dword ptr [ebp+12]")
        both("mov [ebp-8], eax", "mov dword ptr [ebp-8], eax")
        both("mov ebx, [ebp+8]", "mov ebx, dword ptr [ebp+8]")
        both(f"L{i}b:")
        both("cmp ebx, 0")
        both(f"jle near L{i}e", f"jle L{i}e")
        both("cmp ebx, 3")
        both(f"jne near L{i}f", f"jne L{i}f")
        both("add dword [ebp-4], strict dword 3", "add dword ptr [ebp-4], 3")
        both(f"jmp near L{i}x", f"jmp L{i}x")
        both(f"L{i}f:")
        both("add dword [ebp-4], strict dword 1", "add dword ptr [ebp-4], 1")
        both(f"L{i}x:")
        both("sub ebx, 1")
        both(f"jmp near L{i}b", f"jmp L{i}b")
        both(f"L{i}e:")
        if calls:
            both("push dword [ebp-8]", "push dword ptr [ebp-8]")
            both("push byte 2", "push 2")
            both(f"call _f{i - 1}@8")
            both("add eax, [ebp-4]", "add eax, dword ptr [ebp-4]")
        else:
            both("mov eax, [ebp-4]", "mov eax, dword ptr [ebp-4]")
        both("add eax, [ebp-8]", "add eax, dword ptr [ebp-8]")
        both(f"jmp near L{i}r", f"jmp L{i}r")
        both(f"L{i}r:")
        both("pop ebx")
        both("leave")
        both("ret 8")
    tops = [i for i in range(count) if i % CHAIN == CHAIN - 1 or i == count - 1]
    zam += ["entry start()", "{"]
    both("_start@0:")
    both("push ebp")
    both("mov ebp, esp")
    for k, i in enumerate(tops):
        zam += [f"  f{i}({k % 5}, 1)", "  acc += EAX"]
        both("push byte 1", "push 1")
        both(f"push byte {k % 5}", f"push {k % 5}")
        both(f"call _f{i}@8")
        both("add [acc], eax", "add dword ptr [acc], eax")
    zam += ["  ExitProcess(acc)", "}", "}"]
    both("push dword [acc]", "push dword ptr [acc]")
    both("call _ExitProcess@4")
    both("leave")
    both("ret 0")
    with open(os.path.join(out, "prog.zam"), "w", newline="\n", encoding="gbk") as f:
        f.write("\n".join(zam) + "\n")
    with open(os.path.join(out, "prog.asm"), "w", newline="\n") as f:
        f.write("\n".join(asm) + "\n")
    with open(os.path.join(out, "prog.s"), "w", newline="\n") as f:
        f.write("\n".join(gas) + "\n")
    print(len(zam))


if __name__ == "__main__":
    main()
