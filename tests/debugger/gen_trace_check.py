#!/usr/bin/env python3
"""Generated stepping check judged by the program's own run. Each seed makes
a program (ZML, or ZASM for some seeds) with conditions that go both ways,
loops left by break, continue and goto, early returns, switches, two-way
choices and && with calls in them, lines holding several line records (a
for header, a one-line if or loop, a choice), recursion, calls through
function-type variables and parameters (ZML) and through registers (ZASM),
re-entrant ones among them, a ZASM function whose frame passes a page
(entered through a stack probe placed after its end) with saved registers,
and a callback: a function called by an object built without debug
information (nod.zmp, as a library or Windows calls a window procedure),
which calls that object again. That object's frames between its entry and
the callback are drawn apart from the program (a local buffer up to 150 KB,
a recursion up to 40 deep), and so is the program's size (up to 6,000
lines of functions never called, added at its end). The program is
compiled with debug information, linked with lld-link beside nod.obj.

The oracle is the emulator's trace of the program run one instruction at a
time (zdbg_trace: address and stack pointer before each instruction). Each
instruction gets its line from the .zdebug line records and its frame from
the stack: a call (as llvm-objdump reads the instruction) opens a frame
whose key is the address of its return address, and a frame ends when the
stack pointer rises above that key. From a stop at trace position p (see
Oracle.next_stop): a user breakpoint the run reaches first; else
  step into (F11): as F10, or a line start in a function with line records
                   that the stop's frame called itself (where the call's
                   target is a jump outside every function, a plain name's
                   or an import thunk: where the run's jumps lead);
  step over (F10): a line start of another line in the same frame, a line
                   start in a caller, or a return into a caller's line;
  step out (Shift+F11): the first line start or return reached in a caller;
  continue (F5): only the user breakpoints;
and once the stop's frame has returned into code without line records, the
first line start reached in any frame or return into a line. A return into
a caller lands where the call returns, often inside the caller's line; a
stop there shows that line.

zdbg runs the same program under the debugger engine on the emulator: one
breakpoint for the first stop, then every breakpoint cleared and up to two
set on lines the run reaches, then a generated script of steps and
continues; each stop's address (EIP) and its file and line must be the
trace's. Where several line records share an address the stop shows the
last.

    gen_trace_check.py --zml ZML --zasm ZASM --zdbg ZDBG --trace ZDBG_TRACE
                       [--mixed] [--seeds N] [--first S] [--keep DIR] [--verbose] [--before OLD_ZDBG]

--mixed draws programs of a ZASM main source and two ZML sources that call
each other by plain names, typed names that fall back to plain names,
function values and registers (mixed_programs.py), in place of the above.

--before runs the zdbg of the build before a change on the same draw and
prints where its stops part from this build's. ZDBG_TRACE_SEEDS=N runs N
seeds in place of the fixed ones.
"""
import argparse
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

import case_build
import mixed_programs

# --- Programs ---------------------------------------------------------------------------


class ZmlGen:
    """A ZML program: helpers with early returns, a void helper with a bare
    return, a recursive function, and a main function of random blocks."""

    def __init__(self, rnd):
        self.r = rnd
        self.lines = []
        self.labels = 0

    def emit(self, indent, text):
        self.lines.append("    " * indent + text)

    def block(self, indent, body):
        self.emit(indent, "{")
        body(indent + 1)
        self.emit(indent, "}")

    def simple(self, indent, v):
        r = self.r
        k = r.randint(1, 9)
        choice = r.randrange(4)
        if choice == 0:
            self.emit(indent, "%s = %s + %d;" % (v, v, k))
        elif choice == 1:
            self.emit(indent, "%s = %s - %d;" % (v, v, k))
        elif choice == 2:
            self.emit(indent, "%s = 甲(%s);" % (v, v))
        else:
            self.emit(indent, "乙(%s);" % v)

    def statements(self, indent, depth, loopvar, in_loop, count):
        r = self.r
        for _ in range(count):
            kinds = ["simple", "simple", "if", "ifelse", "choice", "and", "call", "callback", "fvar", "fparam",
                     "oneline", "lineloop"]
            if depth < 2:
                kinds += ["for", "while", "do"]
            if in_loop:
                kinds += ["break", "continue"]
            if depth == 0:
                kinds += ["goto", "switch"]
            k = r.choice(kinds)
            v = r.choice(["a", "b"])
            if k == "simple":
                self.simple(indent, v)
            elif k in ("if", "ifelse"):
                self.emit(indent, "如果 (%s > %d)" % (v, r.randint(-3, 12)))
                self.block(indent, lambda i: self.statements(i, depth + 1, loopvar, in_loop, r.randint(1, 2)))
                if k == "ifelse":
                    self.emit(indent, "否则")
                    self.block(indent, lambda i: self.statements(i, depth + 1, loopvar, in_loop, r.randint(1, 2)))
            elif k == "choice":
                self.emit(indent, "%s = ? (%s > %d) 甲(%s) : 甲(%d);" % (v, v, r.randint(0, 9), v, r.randint(0, 5)))
            elif k == "and":
                self.emit(indent, "如果 (%s > %d && 甲(%s) > %d)" % (v, r.randint(-2, 8), v, r.randint(0, 9)))
                self.block(indent, lambda i: self.statements(i, depth + 1, loopvar, in_loop, 1))
            elif k == "call":
                self.emit(indent, "%s = %s + 递(%d);" % (v, v, r.randint(1, 4)))
            elif k == "callback":
                # Into code without line records, which calls 回调 back.
                self.emit(indent, "%s = 乙函数(%d);" % (v, r.randint(0, 7)))
            elif k == "fvar":
                self.emit(indent, "f = %s;" % r.choice(["甲", "丙"]))
                self.emit(indent, "%s = f(%s);" % (v, r.choice([v, str(r.randint(0, 4))])))
            elif k == "fparam":
                self.emit(indent, "%s = 用(%s, %d);" % (v, r.choice(["甲", "丙"]), r.randint(0, 4)))
            elif k == "oneline":
                self.emit(indent, "如果 (%s > %d) { %s = %s + %d; }" % (v, r.randint(-2, 9), v, v, r.randint(1, 5)))
            elif k == "lineloop":
                self.emit(indent, "k = 0;")
                self.emit(indent, "当 (k < %d) { k ++; }" % r.randint(0, 3))
            elif k == "break":
                self.emit(indent, "如果 (%s == %d)" % (loopvar, r.randint(0, 3)))
                self.block(indent, lambda i: self.emit(i, "中断;"))
            elif k == "continue":
                self.emit(indent, "如果 (%s == %d)" % (loopvar, r.randint(0, 3)))
                self.block(indent, lambda i: self.emit(i, "继续;"))
            elif k == "for":
                lv = "i%d" % depth
                self.emit(indent, "设 (%s = 0; %s < %d; %s ++)" % (lv, lv, r.randint(1, 4), lv))
                self.block(indent, lambda i: self.statements(i, depth + 1, lv, True, r.randint(1, 3)))
            elif k == "while":
                lv = "i%d" % depth
                n = r.randint(1, 4)
                self.emit(indent, "%s = 0;" % lv)
                self.emit(indent, "当 (%s < %d)" % (lv, n))

                def body(i, lv=lv):
                    self.emit(i, "%s ++;" % lv)
                    self.statements(i, depth + 1, lv, True, r.randint(1, 2))
                self.block(indent, body)
            elif k == "do":
                lv = "i%d" % depth
                self.emit(indent, "%s = 0;" % lv)
                self.emit(indent, "执行")

                def body(i, lv=lv):
                    self.emit(i, "%s ++;" % lv)
                    self.statements(i, depth + 1, lv, True, r.randint(1, 2))
                self.block(indent, body)
                self.emit(indent, "当 (%s < %d)" % (lv, r.randint(1, 3)))
            elif k == "goto":
                self.labels += 1
                name = "标%d" % self.labels
                self.emit(indent, "如果 (%s > %d)" % (v, r.randint(0, 9)))
                self.block(indent, lambda i: self.emit(i, "跳到 %s;" % name))
                self.simple(indent, v)
                self.emit(indent, "标签 %s:" % name)
                self.simple(indent, v)
            elif k == "switch":
                self.emit(indent, "分支 (%s)" % r.choice(["a", "b", "i0"]))

                def body(i):
                    for case in sorted(r.sample(range(0, 6), r.randint(1, 3))):
                        self.emit(i, "选择分支 %d:" % case)
                        self.simple(i + 1, v)
                        if r.random() < 0.7:
                            self.emit(i + 1, "中断;")
                    if r.random() < 0.5:
                        self.emit(i, "选择分支默认:")
                        self.simple(i + 1, v)
                self.block(indent, body)

    def program(self):
        r = self.r
        self.emit(0, ".包含文本 <*kernel32.zmh>")
        self.emit(0, "外部引用块")
        self.emit(0, "{")
        self.emit(1, "函数 标准调用 乙函数(整数32 v) => 整数32;")
        self.emit(0, "}")
        self.emit(0, "函数类型 运算(整数32 x) => 整数32;")
        self.emit(0, "整数32 计 = 0;")
        self.emit(0, "")
        # A helper with early returns.
        self.emit(0, "函数 甲(整数32 x) => 整数32")
        self.emit(0, "{")
        self.emit(1, "如果 (x > %d)" % r.randint(2, 8))
        self.block(1, lambda i: self.emit(i, "返回 x - %d;" % r.randint(1, 5)))
        if r.random() < 0.5:
            self.emit(1, "如果 (x < 0)")
            self.block(1, lambda i: self.emit(i, "返回 0;"))
        self.emit(1, "返回 x + %d;" % r.randint(1, 3))
        self.emit(0, "}")
        # A void helper with a bare return.
        self.emit(0, "函数 乙(整数32 x)")
        self.emit(0, "{")
        self.emit(1, "如果 (x > %d)" % r.randint(0, 6))
        self.block(1, lambda i: self.emit(i, "返回;"))
        self.emit(1, "计 = 计 + x;")
        self.emit(0, "}")
        # Recursion, one of two shapes.
        self.emit(0, "函数 递(整数32 n) => 整数32")
        self.emit(0, "{")
        if r.random() < 0.5:
            self.emit(1, "整数32 r = 1;")
            self.emit(1, "如果 (n > 1)")
            self.block(1, lambda i: self.emit(i, "r = n * 递(n - 1);"))
            self.emit(1, "返回 r;")
        else:
            self.emit(1, "如果 (n <= 1)")
            self.block(1, lambda i: self.emit(i, "返回 1;"))
            self.emit(1, "返回 n + 递(n - 1);")
        self.emit(0, "}")
        # Called back by code without line records (乙函数, of an object
        # built without debug information), and calling it again: re-entered
        # through that code.
        self.emit(0, "函数 标准调用 回调(整数32 v) => 整数32")
        self.emit(0, "{")
        self.emit(1, "如果 (v > %d)" % r.randint(1, 3))
        self.block(1, lambda i: self.emit(i, "返回 乙函数(v - 2) + 1;"))
        self.emit(1, "返回 v * 2;")
        self.emit(0, "}")
        # Calls through a function-type parameter and, re-entrant, through a
        # function-type variable.
        self.emit(0, "函数 用(运算 g, 整数32 v) => 整数32")
        self.emit(0, "{")
        self.emit(1, "整数32 r = g(v);")
        self.emit(1, "返回 r + 1;")
        self.emit(0, "}")
        self.emit(0, "函数 丙(整数32 n) => 整数32")
        self.emit(0, "{")
        self.emit(1, "运算 h = 丙;")
        self.emit(1, "如果 (n > 0)")
        self.block(1, lambda i: self.emit(i, "返回 h(n - 1) + 2;"))
        self.emit(1, "返回 1;")
        self.emit(0, "}")
        self.emit(0, "")
        self.emit(0, "主函数 开始()")
        self.emit(0, "{")
        self.emit(1, "整数32 a = %d;" % r.randint(-2, 9))
        self.emit(1, "整数32 b = %d;" % r.randint(-2, 9))
        self.emit(1, "整数32 i0 = 0;")
        self.emit(1, "整数32 i1 = 0;")
        self.emit(1, "整数32 k = 0;")
        self.emit(1, "运算 f = 甲;")
        self.statements(1, 0, None, False, r.randint(3, 7))
        self.emit(1, "b = b + 递(%d);" % r.randint(2, 5))
        self.emit(1, "UINT 出 = 计;")
        self.emit(1, "ExitProcess(出);")
        self.emit(0, "}")
        return "\n".join(self.lines) + "\n"


class ZasmGen:
    """A ZASM program: a function left early by 退出, a recursive one, and
    a main function with loops left by 跳出 and 继续, if/else and → goto."""

    def __init__(self, rnd):
        self.r = rnd
        self.lines = []
        self.labels = 0

    def emit(self, indent, text):
        self.lines.append("  " * indent + text)

    def statements(self, indent, depth, in_loop, count):
        r = self.r
        for _ in range(count):
            kinds = ["add", "add", "if", "ifelse", "call", "big", "reg", "callback"]
            if depth < 2:
                kinds.append("loop")
            if in_loop:
                kinds += ["break", "continue"]
            if depth == 0:
                kinds.append("goto")
            k = r.choice(kinds)
            if k == "add":
                self.emit(indent, "b += %d" % r.randint(1, 9))
            elif k == "call":
                self.emit(indent, "早(b)" if r.random() < 0.5 else "递(%d)" % r.randint(1, 4))
            elif k == "big":
                self.emit(indent, "大(b)")
            elif k == "reg":
                # A call through a register, of a function that calls itself
                # the same way.
                self.emit(indent, "≮ %d" % r.randint(0, 3))
                self.emit(indent, "累加32 = 环")
                self.emit(indent, "↘ 累加32")
            elif k == "callback":
                self.emit(indent, "乙函数(%d)" % r.randint(0, 7))
            elif k in ("if", "ifelse"):
                self.emit(indent, "如果 (b > %d)" % r.randint(0, 20))
                self.emit(indent, "{")
                self.statements(indent + 1, depth + 1, in_loop, r.randint(1, 2))
                self.emit(indent, "}")
                if k == "ifelse":
                    self.emit(indent, "否则")
                    self.emit(indent, "{")
                    self.statements(indent + 1, depth + 1, in_loop, r.randint(1, 2))
                    self.emit(indent, "}")
            elif k == "loop":
                lv = "i%d" % depth
                self.emit(indent, "%s = 0" % lv)
                self.emit(indent, "循环 (%s < %d)" % (lv, r.randint(1, 4)))
                self.emit(indent, "{")
                self.emit(indent + 1, "%s += 1" % lv)
                self.statements(indent + 1, depth + 1, True, r.randint(1, 3))
                self.emit(indent, "}")
            elif k in ("break", "continue"):
                self.emit(indent, "如果 (b > %d)" % r.randint(0, 20))
                self.emit(indent, "{")
                self.emit(indent + 1, "跳出" if k == "break" else "继续")
                self.emit(indent, "}")
            elif k == "goto":
                self.labels += 1
                name = "标%d" % self.labels
                self.emit(indent, "如果 (b > %d)" % r.randint(0, 20))
                self.emit(indent, "{")
                self.emit(indent + 1, "→ %s" % name)
                self.emit(indent, "}")
                self.emit(indent, "b += 1")
                self.lines.append("～ %s" % name)
                self.emit(indent, "b += 2")

    def program(self):
        r = self.r
        self.lines += [".包含文<*kernel32.zah>", ".引用段", "{", "函数 乙函数(双字 v)", "}", ".代码段", "{"]
        # Called back by code without line records, and calling it again.
        self.lines += ["函数 回调(双字 v)", "{", "  如果 (v > %d)" % r.randint(1, 3), "  {", "    累加32 = v",
                       "    累加32 -= 2", "    乙函数(累加32)", "    累加32 += 1", "    退出", "  }", "  累加32 = v",
                       "  累加32 += v", "}", ""]
        # A frame past a page (entered through a stack probe placed after the
        # function's end) with saved registers.
        self.lines += ["函数 大(双字 x)", "{ <基数32, 源址32>", "  字节 块 .. %d" % r.randint(4100, 9000),
                       "  双字 后", "  基数32 = x", "  后 = 基数32", "  块:4000 = 9", "  源址32 = 后",
                       "  累加32 = 源址32", "  累加32 += 1", "}", ""]
        # Calls itself through a register.
        self.lines += ["函数 环(双字 n)", "{ <基数32>", "  如果 (n > 0)", "  {", "    基数32 = n", "    基数32 -= 1",
                       "    ≮ 基数32", "    计数32 = 环", "    ↘ 计数32", "    累加32 += 1", "    退出", "  }",
                       "  累加32 = 1", "}", ""]
        self.lines += ["函数 早(双字 x)", "{", "  如果 (x > %d)" % r.randint(0, 20), "  {", "    退出", "  }",
                       "  累加32 = x", "  累加32 += 1", "}", ""]
        self.lines += ["函数 递(双字 n)", "{", "  如果 (n > 1)", "  {", "    累加32 = n", "    累加32 -= 1",
                       "    递(累加32)", "    累加32 += n", "    退出", "  }", "  否则", "  {", "    累加32 = 1", "  }",
                       "}", ""]
        self.lines += ["入口 开始()", "{", "  双字 b", "  双字 i0", "  双字 i1", "  b = %d" % r.randint(0, 9)]
        self.statements(1, 0, False, r.randint(3, 7))
        self.lines += ["  递(%d)" % r.randint(2, 4), "  ExitProcess(b)", "}", "}"]
        return "\n".join(self.lines) + "\n"


# --- What the tools say -------------------------------------------------------------------


def read_zdebug(path):
    """The line records (file index, line, address) and function ranges of
    the program's .zdebug section."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    opt = struct.unpack_from("<H", data, pe + 20)[0]
    sh = pe + 24 + opt
    lines, funcs = [], []
    for _ in range(count):
        name = data[sh:sh + 8].rstrip(b"\0")
        raw_size, raw_ptr = struct.unpack_from("<II", data, sh + 16)
        if name == b".zdebug":
            p, end = raw_ptr, raw_ptr + raw_size
            while p + 6 <= end and data[p:p + 2] == b"ZD":
                n = struct.unpack_from("<I", data, p + 2)[0]
                p += 6
                for _ in range(n):
                    kind = struct.unpack_from("<H", data, p)[0]
                    if kind == 1:
                        lines.append(struct.unpack_from("<HII", data, p + 2))
                        p += 12
                    elif kind == 2:
                        p += 12
                    elif kind == 3:
                        funcs.append(struct.unpack_from("<HIII", data, p + 2))
                        p += 16
                    else:
                        p += 2
        sh += 40
    return lines, funcs


def read_code(path):
    """Address to instruction text (mnemonic first), as llvm-objdump reads
    the program."""
    out = subprocess.run(["llvm-objdump", "-d", "--no-show-raw-insn", path], capture_output=True, check=True).stdout
    code = {}
    for line in out.decode("utf-8", "replace").splitlines():
        m = re.match(r"\s*([0-9a-f]+):\s+(\S+)(.*)", line)
        if m:
            code[int(m.group(1), 16)] = m.group(2) + m.group(3)
    return code


def read_trace(tool, exe, work):
    r = subprocess.run([tool, exe], cwd=work, capture_output=True)
    steps = []
    for line in r.stdout.decode().splitlines():
        if line.startswith("exit"):
            continue
        eip, esp = line.split()
        steps.append((int(eip, 16), int(esp, 16)))
    return steps, r.returncode


class Oracle:
    def __init__(self, steps, code, lines, funcs):
        self.steps = steps
        self.starts = {a for _, _, a in lines}
        # Where a stop shows: the last record of a line start.
        self.shown = {}
        for f, l, a in lines:
            self.shown[a] = (f, l)
        self.funcs = funcs
        self.lines = sorted(self.shown.items())
        # Frames: the key of the frame of each instruction, the key of the
        # frame that called it and the address the call entered.
        self.frame = []
        self.parent = []
        self.entry = []
        self.indirect = []  # the frame was entered by a call through a register or memory
        self.hopped = []  # the call's target was a jump outside every function, followed to the entry
        self.landing = []
        self.several = {}
        for f, l, a in lines:
            self.several.setdefault((f, l), set()).add(a)
        stack = [(steps[0][1], None, None, False, False)] if steps else []
        prev = None
        for eip, esp in steps:
            if prev is not None and code.get(prev[0], "").startswith("call") and esp == prev[1] - 4:
                stack.append((esp, stack[-1][0], eip, "*" in code[prev[0]], False))
            while len(stack) > 1 and stack[-1][0] < esp:
                stack.pop()
            # A frame whose first instructions, outside every function, are
            # jumps (a plain name's jump, an import thunk) is entered where
            # the jumps lead, as the run goes.
            top = stack[-1]
            if (prev is not None and top[2] == prev[0] and esp == prev[1] and code.get(prev[0], "").startswith("jmp")
                    and not self.in_function(prev[0])):
                stack[-1] = (top[0], top[1], eip, top[3], True)
            self.frame.append(stack[-1][0])
            self.parent.append(stack[-1][1])
            self.entry.append(stack[-1][2])
            self.indirect.append(stack[-1][3])
            self.hopped.append(stack[-1][4])
            self.landing.append(prev is not None and code.get(prev[0], "").startswith("ret") and self.in_lines(eip))
            prev = (eip, esp)

    def in_function(self, address):
        return any(start <= address <= end for _, _, start, end in self.funcs)

    def in_lines(self, address):
        for _, _, start, end in self.funcs:
            if start <= address <= end:
                return any(start <= a <= address for a, _ in self.lines)
        return False

    def line_of(self, address):
        if address in self.shown:
            return self.shown[address]
        best = None
        for a, fl in self.lines:
            if a <= address:
                best = fl
        return best

    def next_stop(self, p, cmd, user):
        """Where a command given at the stop at p stops: a user breakpoint
        (addresses in user) wherever the run reaches one first; else
          step over (F10): a line start of another line than the stop's in
          the same frame, a line start in a caller, or a return into a
          caller's line;
          step into (F11): as F10, or a line start in a function with line
          records that the stop's frame called (directly or through a
          variable or register, not through code without line records; a
          call's target that is jumps outside every function is entered
          where they lead);
          step out (Shift+F11): a line start or return into a line in a
          caller;
        and once the stop's frame has returned into code without line
        records, the first line start reached in any frame, or return into a
        line."""
        self.why = set()  # what the step met on its way (for the coverage of the draw)
        base = self.frame[p]
        here = self.line_of(self.steps[p][0])
        left = False
        for j in range(p + 1, len(self.steps)):
            eip = self.steps[j][0]
            if eip in user:
                self.why.add("breakpoint")
                return j
            if cmd == "c":
                continue
            start = eip in self.starts
            if left:
                if start or self.landing[j]:
                    return j
                continue
            if self.frame[j] > base:
                if start or self.landing[j]:
                    return j
                if not self.in_lines(eip):
                    left = True
                    self.why.add("returned without lines")
                continue
            if cmd == "o" or not start:
                continue
            if self.frame[j] == base and self.shown[eip] != here:
                return j
            if self.frame[j] == base:
                self.why.add("own line's record")
            if cmd == "s" and self.parent[j] == base and self.in_function(self.entry[j]):
                if self.indirect[j]:
                    self.why.add("into a call through a variable or register")
                if self.hopped[j]:
                    self.why.add("into a call through a jump" + (" by a variable or register" if self.indirect[j] else ""))
                return j
        return None


# --- One seed -------------------------------------------------------------------------------


class Shape:
    """What a seed draws beside its program (a generator of its own, so that
    the programs and stops of a seed stay as they were): the frames of the
    callbacks' caller without line records (a local buffer of 乙函数 and a
    recursion of 深 between it and the callback, each frame with a pad) and
    the size of the program (functions never called, whose line starts a
    step that leaves a frame into code without line records arms)."""

    BUFFERS = [0, 256, 5000, 70000, 150000]
    DEPTHS = [0, 1, 4, 40]
    PADS = [16, 2000]
    FILLERS = [0, 0, 100, 1000, 6000, 6000]
    FRAME = 24  # what a frame of 深 holds beside its pad: saved EBP, return address, arguments, temporaries

    def __init__(self, seed):
        r = random.Random(seed * 104729 + 3)
        self.buffer = r.choice(self.BUFFERS)
        self.depth = r.choice(self.DEPTHS)
        self.pad = r.choice(self.PADS)
        self.filler = r.choice(self.FILLERS)

    def library_stack(self):
        """About the bytes of the library's frames between the callback's
        return address and its caller's line."""
        return self.buffer + self.depth * (self.pad + self.FRAME)

    def nod_source(self):
        buffer = "    整数8 [%d] 块;\n" % self.buffer if self.buffer else ""
        return """.包含文本 <*kernel32.zmh>
外部引用块
{
    函数 标准调用 回调(整数32 v) => 整数32;
}
函数 深(整数32 d, 整数32 v) => 整数32
{
    整数8 [%d] 垫;
    如果 (d > 0)
    {
        返回 深(d - 1, v);
    }
    返回 回调(v);
}
函数 标准调用 乙函数(整数32 v) => 整数32
{
%s    整数32 r = 0;
    如果 (v > 0)
    {
        r = 深(%d, v - 1);
    }
    r = r + 1;
    返回 r;
}
""" % (self.pad, buffer, self.depth)

    def fill(self, text, zasm):
        """The program with functions of about filler lines added at its
        end, where the lines before keep their numbers."""
        lines, k = [], 0
        while len(lines) < self.filler:
            if zasm:
                lines += ["函数 填%d(双字 x)" % k, "{", "  累加32 = x"] + ["  累加32 += %d" % i for i in range(97)] + ["}"]
            else:
                lines += ["函数 填%d(整数32 x) => 整数32" % k, "{"] + ["    计 = 计 + x + %d;" % i for i in range(97)] + [
                    "    返回 计;", "}"]
            k += 1
        if not lines:
            return text
        if zasm:
            # Inside the code section, whose closing brace ends the text.
            body = text.rstrip("\n")
            assert body.endswith("}")
            return body[:-1] + "\n".join(lines) + "\n}\n"
        return text + "\n".join(lines) + "\n"


def build_case(seed, tools, work):
    """Writes, compiles and links the seed's program; answers (source file,
    text, problem)."""
    rnd = random.Random(seed)
    zasm = rnd.random() < 0.3
    source = ("prog.zam", ZasmGen(rnd).program()) if zasm else ("prog.zmp", ZmlGen(rnd).program())
    shape = Shape(seed)
    source = (source[0], shape.fill(source[1], zasm))
    for name, text in (source, ("nod.zmp", shape.nod_source())):
        with open(os.path.join(work, name), "wb") as out:
            out.write(text.encode("gbk"))
    case_build.copy_libs(tools, work)
    r = case_build.compile_source(tools["zasm" if zasm else "zml"], source[0], "prog.obj", work)
    if r.returncode != 0:
        return source, "does not compile:\n%s\n%s" % (r.stdout.decode("gbk", "replace"), source[1])
    # The callbacks' caller: an object without debug information.
    r = case_build.compile_source(tools["zml"], "nod.zmp", "nod.obj", work, debug=False)
    if r.returncode != 0:
        return source, "nod.zmp does not compile:\n%s" % r.stdout.decode("gbk", "replace")
    said = case_build.link(["prog.obj", "nod.obj"], work)
    if said is not None:
        return source, "the link fails: %s" % said
    return source, None


def run_zdbg(zdbg, work, where, commands):
    """zdbg's stops from a breakpoint at where (file, line): (file:line, EIP
    of the stop) each."""
    cmd = [zdbg, "--emulate", "prog.exe", "--zdb", "prog.zdb", "--break", "%s:%d" % where,
           "--script", ";".join(commands)]
    r = subprocess.run(cmd, cwd=work, capture_output=True)
    text = r.stdout.decode("utf-8", "replace")
    got = []
    for out_line in text.splitlines():
        if out_line.startswith("stop "):
            got.append([out_line[5:], None])
        m = re.match(r"EAX=.* EIP=([0-9A-F]{8})", out_line)
        if m and got:
            got[-1][1] = int(m.group(1), 16) - 1
    return got, text


def show(stops):
    return ["%s@%08X" % (x[0], x[1] or 0) for x in stops]


def function_of(text, line):
    """The name of the function a source line lies in."""
    lines = text.split("\n")
    for n in range(min(line, len(lines)) - 1, -1, -1):
        m = re.match(r"(?:函数(?: 标准调用)?|主函数|入口) (\S+?)\(", lines[n])
        if m:
            return m.group(1)
    return "?"


FIXED_SEEDS = 24
# What the fixed seeds must meet between them: (what, commands that met it).
REQUIRED = [("breakpoint", "nso"), ("c", "c"), ("returned without lines", "nso"), ("own line's record", "ns"),
            ("returned without lines over 64 KB of library frames", "nso"),
            ("returned without lines in a program of 5,000 lines or more", "nso"),
            ("in 回调", "nos"), ("in 大", "ns"), ("in 环", "ns"), ("in 丙", "n"), ("in 用", "s"),
            ("into a call through a variable or register", "s"), ("on a line of several records", "ns")]

FIXED_MIXED_SEEDS = 12
# The same for the programs of --mixed: F11 into ZML from ZASM and from ZML
# through a plain name's jump, each by name and through a register or
# variable (from ZML: a call of a function declared under a second name,
# which names the plain name alone); into every function, ZASM's from ZML;
# and back out to the main function by each step.
REQUIRED_MIXED = [("into a call through a jump", "s"), ("into a call through a jump from ZML", "s"),
                  ("into a call through a jump by a variable or register", "s"),
                  ("into a call through a variable or register", "s"), ("in 加倍", "s"), ("in 加三", "s"),
                  ("in 用", "s"), ("in 汇甲", "s"), ("in 开始", "nos"), ("breakpoint", "c")]


def read_zdb_names(path):
    """The source file names of a .zdb by file index, without folders, as
    zdbg names a stop's file."""
    text = open(path, "rb").read().decode("gbk", "replace")
    names = re.findall(r"<文件名>([^<]*)</文件名>", text)
    return [re.split(r"[\\/]", n)[-1] for n in names]


def one_case(seed, tools, keep, verbose, stats, before, mixed=False):
    work = tempfile.mkdtemp(prefix="zdbg-trace-")
    what = "seed %d" % seed
    try:
        if mixed:
            source, texts, problem = mixed_programs.build_case(seed, tools, work)
            shape = None
        else:
            source, problem = build_case(seed, tools, work)
            texts = {source[0]: source[1]}
            shape = Shape(seed)
            what += " (library frames %d bytes, %d lines added)" % (shape.library_stack(), shape.filler)
        what += " (%s)" % source[0]
        if problem:
            return "%s %s" % (what, problem)
        # The draw of the stops: a generator of its own, so that the programs
        # stay those of the seed.
        rnd = random.Random(seed * 7919 + 1)
        exe = os.path.join(work, "prog.exe")
        lines, funcs = read_zdebug(exe)
        names = read_zdb_names(os.path.join(work, "prog.zdb"))

        def name_of(f):
            return names[f] if f < len(names) else "file%d" % f

        steps, rc = read_trace(tools["trace"], exe, work)
        if rc != 0:
            return "%s: the trace does not end" % what
        oracle = Oracle(steps, read_code(exe), lines, funcs)
        # The first stop: a breakpoint on a line of a source with line
        # records that the run reaches; it lands on the line's first record.
        first = {}
        for f, l, a in lines:
            if name_of(f) in texts:
                first.setdefault((name_of(f), l), a)
        reached = {}
        for j, (eip, _) in enumerate(steps):
            reached.setdefault(eip, j)
        candidates = sorted(fl for fl, a in first.items() if a in reached)
        if not candidates:
            return "%s: no line is reached" % what
        # Half of the mixed programs start on a call of the ZML caller of the
        # other spellings, so that steps from there are many.
        use_lines = texts.get(mixed_programs.USE, "").split("\n")
        use = [fl for fl in candidates if fl[0] == mixed_programs.USE and 0 < fl[1] <= len(use_lines) and
               any(c in use_lines[fl[1] - 1] for c in mixed_programs.FALLBACK_CALLS)]
        where = rnd.choice(use if mixed and use and rnd.random() < 0.5 else candidates)
        pos = reached[first[where]]
        # Then every breakpoint is cleared and up to two are set on lines
        # the run reaches, on the steps' way.
        extra = rnd.sample(candidates, min(len(candidates), rnd.choice([0, 1, 1, 2])))
        user = {first[fl] for fl in extra}
        commands = ["regs", "x"] + ["b %s:%d" % fl for fl in extra]
        script = []
        want = [pos]
        outermost = oracle.frame[0]
        for _ in range(rnd.randint(10, 30)):
            # Step out of the outermost frame only now and then: it ends the
            # run; a continue now and then when a breakpoint is set.
            cmd = rnd.choice("sssnnnoo" if oracle.frame[pos] != outermost or rnd.random() < 0.05 else "sssnnn")
            if user and rnd.random() < 0.15:
                cmd = "c"
            script.append(cmd)
            commands += [cmd, "regs"]
            start = pos
            pos = oracle.next_stop(pos, cmd, user)
            if pos is None:
                break
            want.append(pos)
            stats[cmd] = stats.get(cmd, 0) + 1
            met = set(oracle.why)
            if (any(m.startswith("into a call through a jump") for m in met)
                    and name_of(oracle.line_of(steps[start][0])[0]).endswith(".zmp")):
                met.add("into a call through a jump from ZML")
            if "returned without lines" in met and shape:
                if shape.library_stack() > 65536:
                    met.add("returned without lines over 64 KB of library frames")
                if shape.filler >= 5000:
                    met.add("returned without lines in a program of 5,000 lines or more")
            shown = oracle.line_of(steps[pos][0])
            met.add("in " + function_of(texts.get(name_of(shown[0]), ""), shown[1]))
            if len(oracle.several.get(shown, ())) > 1:
                met.add("on a line of several records")
            for m in met:
                stats.setdefault("met", {}).setdefault(m, set()).add(cmd)
        what += " (breakpoint %s:%d, then %s, script %s)" % (where + (extra, "".join(script)))
        got, text = run_zdbg(tools["zdbg"], work, where, commands)
        if verbose:
            print(what + "\n" + text)
        expected = []
        for j in want:
            eip = steps[j][0]
            f, l = oracle.line_of(eip)
            expected.append(["%s:%d" % (name_of(f), l), eip])
        if before:
            # The build before a change on the same draw: where its stops
            # part from this build's, with the command that parted them.
            old, _ = run_zdbg(before, work, where, commands)
            if old != got:
                k = next((i for i in range(min(len(old), len(got))) if old[i] != got[i]), min(len(old), len(got)))

                def said(stops):
                    if not stops:
                        return "nowhere (the run ends)"
                    name, n = stops[0][0].rsplit(":", 1)
                    text_lines = texts.get(name, "").split("\n")
                    n = int(n)
                    return "%s '%s'" % (show(stops)[0], text_lines[n - 1].strip() if 0 < n <= len(text_lines) else "")
                print("%s: after %s at %s, the build before stops %s, this build %s" % (
                    what, script[k - 1] if k else "the start", said(got[k - 1:k]), said(old[k:k + 1]),
                    said(got[k:k + 1])))
                stats["differ"] = stats.get("differ", 0) + 1
        if got != expected:
            for k in range(min(len(got), len(expected))):
                if got[k] != expected[k]:
                    break
            else:
                k = min(len(got), len(expected))
            return "%s: stop %d differs; stops %s, expected %s\n%s\n%s" % (
                what, k, show(got), show(expected), text, "\n".join(texts.values()))
        return None
    finally:
        case_build.finish(work, keep, seed)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zml", required=True)
    ap.add_argument("--zasm", required=True)
    ap.add_argument("--zdbg", required=True)
    ap.add_argument("--trace", required=True)
    ap.add_argument("--mixed", action="store_true",
                    help="programs of a ZASM main source and two ZML sources calling across them (mixed_programs)")
    ap.add_argument("--seeds", type=int, default=int(os.environ.get("ZDBG_TRACE_SEEDS", "0")))
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--keep")
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--before", help="the zdbg of the build before a change: where its stops differ is shown")
    a = ap.parse_args()
    fixed, required = (FIXED_MIXED_SEEDS, REQUIRED_MIXED) if a.mixed else (FIXED_SEEDS, REQUIRED)
    a.seeds = a.seeds or fixed
    tools = {"zml": a.zml, "zasm": a.zasm, "zdbg": a.zdbg, "trace": a.trace}
    failures = 0
    stats = {}
    for seed in range(a.first, a.first + a.seeds):
        problem = one_case(seed, tools, a.keep, a.verbose, stats, a.before, a.mixed)
        if problem:
            failures += 1
            print(problem)
    met = stats.pop("met", {})
    print("%d of %d generated programs step as their run goes (%s)" % (
        a.seeds - failures, a.seeds, ", ".join("%s %d" % kv for kv in sorted(stats.items()))))
    print("met: " + "; ".join("%s by %s" % (k, "".join(sorted(v))) for k, v in sorted(met.items())))
    if "ZDBG_TRACE_SEEDS" not in os.environ and a.first == 1 and a.seeds >= fixed:
        # The fixed draw must take every kind of caller and way.
        for what, cmds in required:
            have = met.get(what, set()) | ({"c"} if what == "c" and stats.get("c") else set())
            missing = [c for c in cmds if c not in have]
            if missing:
                failures += 1
                print("the fixed seeds never meet %s by %s" % (what, ", ".join(missing)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
