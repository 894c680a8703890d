#!/usr/bin/env python3
"""Writes a large Z program in the English test vocabulary and a C program
that is its line-by-line translation.

Both files have exactly the same number of lines: every Z line has one C
line that does the same thing (same functions, loops, structures, calls and
arithmetic, in the same order). The program is made of groups; each group
declares a structure type, two global arrays with initial data and a run of
functions of five shapes:

  loop    (addr<S> p, int32 n)     for loop over a structure array, else-if chain
  while   (int32 a, int32 b)       while loop with break / continue, compound operators
  switch  (int32 v)                do-while filling a local array, switch (a leaf: no calls)
  record  (addr<S> r, float64 x)   members through an address, float64 arithmetic, two-way choice
  nested  (int32 n)                nested for loops, a local structure, a local array

Each function that is not a leaf calls the previous function of its group
once (outside loops) and may call the group's latest leaf inside a loop, so
the program also runs in linear time; main adds up the last function of each
group, so the two translations can be checked against each other by running
them.

Expressions differ between the two languages in operator precedence (Z's
&, |, <<, >> bind like *), so every use of those operators is written in
full parentheses, and Z has no binary exclusive-or operator in expressions:
the generator uses its compound form ^= only.
"""
import argparse
import sys

KINDS = ("loop", "while", "switch", "record", "nested")


class Writer:
    def __init__(self):
        self.z = []
        self.c = []

    def line(self, z, c=None):
        self.z.append(z)
        self.c.append(z if c is None else c)

    def __len__(self):
        return len(self.z)


class Program:
    def __init__(self, group_size):
        self.w = Writer()
        self.group_size = group_size
        self.funcs = []  # (name, kind, group)
        self.group_lasts = []
        self.probe = None

    # A call to an earlier function, with arguments that fit its shape.
    def call(self, index, arg):
        name, kind, group = self.funcs[index]
        if kind == "loop":
            return "%s(& gs%d[0], 4)" % (name, group), "%s(& gs%d[0], 4)" % (name, group)
        if kind == "while":
            return "%s(%s, 3)" % (name, arg), None
        if kind == "switch":
            return "%s(%s)" % (name, arg), None
        if kind == "record":
            return "%s(& gs%d[1], 2.5)" % (name, group), None
        return "%s(3)" % name, None

    def emit_call(self, index, arg):
        z, c = self.call(index, arg)
        return z, (z if c is None else c)

    def group_header(self, g):
        w = self.w
        w.line("// group %d: a structure, its global data and %d functions" % (g, self.group_size),
               "/* group %d: a structure, its global data and %d functions */" % (g, self.group_size))
        w.line("struct S%d {" % g, "struct S%d {" % g)
        w.line("    int32 x;", "    int x;")
        w.line("    int32 y;", "    int y;")
        w.line("    int32 z;", "    int z;")
        w.line("    float64 w;", "    double w;")
        w.line("}", "};")
        vals = []
        for k in range(4):
            vals += [str((g * 7 + k * 3) % 50), str((g + k * 5) % 40), str(k + 1), "%d.5" % k]
        init = ", ".join(vals)
        w.line("S%d [4] gs%d = {%s};" % (g, g, init), "struct S%d gs%d[4] = {%s};" % (g, g, init))
        arr = ", ".join(str((g * 13 + k * 11) % 97) for k in range(8))
        w.line("int32 [8] ga%d = {%s};" % (g, arr), "int ga%d[8] = {%s};" % (g, arr))
        w.line("int32 gc%d = %d;" % (g, g % 17), "int gc%d = %d;" % (g, g % 17))

    def function(self, i, kind, g, prev, leaf):
        w = self.w
        n = "f%d" % i
        k1 = i % 13 + 2
        k2 = i % 29 + 3
        w.line("// %s: %s" % (n, kind), "/* %s: %s */" % (n, kind))
        if kind == "loop":
            w.line("function %s(addr<S%d> p, int32 n) => int32 {" % (n, g), "int %s(struct S%d * p, int n) {" % (n, g))
            w.line("    int32 s = %d;" % k1, "    int s = %d;" % k1)
            w.line("    int32 i;", "    int i;")
            w.line("    for (i = 0; i < n; i ++) {", "    for (i = 0; i < n; i ++) {")
            w.line("        s += p[i].x * %d - p[i].y;" % k1)
            w.line("        if (s > %d) {" % (1000 + k2))
            w.line("            s = s %% %d;" % (97 + k2))
            w.line("        } elseif (s < -%d) {" % (1000 + k2), "        } else if (s < -%d) {" % (1000 + k2))
            w.line("            s = - s;")
            w.line("        } else {")
            w.line("            s = s + i * %d + (p[i].z & %d);" % (k1, k2))
            w.line("        }")
            if leaf is not None:
                z, c = self.emit_call(leaf, "i")
                w.line("        s += %s;" % z, "        s += %s;" % c)
            else:
                w.line("        s += gc%d;" % g)
            w.line("    }")
            w.line("    gc%d = s %% %d;" % (g, k2))
            if prev is not None:
                z, c = self.emit_call(prev, "s % 50")
                w.line("    s = s + %s %% 1000;" % z, "    s = s + %s %% 1000;" % c)
            else:
                w.line("    s = s + ga%d[%d];" % (g, i % 8))
            w.line("    return s;")
            w.line("}")
        elif kind == "while":
            w.line("function %s(int32 a, int32 b) => int32 {" % n, "int %s(int a, int b) {" % n)
            w.line("    int32 t = a;", "    int t = a;")
            w.line("    int32 k = 0;", "    int k = 0;")
            w.line("    while (k < b + %d) {" % (i % 5))
            w.line("        t = t * 3 + (k << 1) - (a & %d);" % (k2 + 100))
            w.line("        t ^= k;")
            w.line("        k ++;")
            w.line("        if (t > %d) {" % (5000 + i % 1000))
            w.line("            t = t %% %d;" % (89 + k1))
            w.line("            continue;")
            w.line("        }")
            w.line("        if (t < -%d) {" % (5000 + i % 1000))
            w.line("            break;")
            w.line("        }")
            if leaf is not None:
                z, c = self.emit_call(leaf, "k")
                w.line("        t -= %s %% 7;" % z, "        t -= %s %% 7;" % c)
            else:
                w.line("        t -= ga%d[k %% 8];" % g)
            w.line("    }")
            w.line("    t *= %d;" % (k1 % 5 + 1))
            w.line("    t /= %d;" % (k1 % 3 + 1))
            w.line("    t = (t >> 1) + (t | %d);" % k1)
            w.line("    t %%= %d;" % (1000 + k2))
            if prev is not None:
                z, c = self.emit_call(prev, "t % 30")
                w.line("    t += %s %% 100;" % z, "    t += %s %% 100;" % c)
            else:
                w.line("    t += gc%d;" % g)
            w.line("    return t;")
            w.line("}")
        elif kind == "switch":
            w.line("function %s(int32 v) => int32 {" % n, "int %s(int v) {" % n)
            w.line("    int32 [8] buf;", "    int buf[8];")
            w.line("    int32 j = 0;", "    int j = 0;")
            w.line("    do {")
            w.line("        buf[j] = v + j * %d - ga%d[j];" % (k1, g))
            w.line("        j ++;")
            w.line("    } while (j < 8)", "    } while (j < 8);")
            w.line("    if (v < 0) {")
            w.line("        v = - v;")
            w.line("    }")
            # The selector is a plain variable: ZML mounts the preparation of a
            # selector expression inside the switch body, after the dispatch.
            w.line("    int32 sel = v % 4;", "    int sel = v % 4;")
            w.line("    switch (sel) {")
            w.line("        case 0:")
            w.line("            v += buf[1] * %d;" % k1)
            w.line("            break;")
            w.line("        case 1:")
            w.line("            v -= buf[2] + %d;" % k2)
            w.line("            break;")
            w.line("        case 2:")
            w.line("            v = v * buf[3] %% %d;" % (k2 + 50))
            w.line("            break;")
            w.line("        default:")
            w.line("            v = buf[%d] + (v << 2);" % (i % 8))
            w.line("    }")
            w.line("    return v %% %d;" % (500 + k2))
            w.line("}")
        elif kind == "record":
            w.line("function %s(addr<S%d> r, float64 x) => int32 {" % (n, g), "int %s(struct S%d * r, double x) {" % (n, g))
            w.line("    float64 y = x * 2.0 + %d.0;" % k1, "    double y = x * 2.0 + %d.0;" % k1)
            w.line("    r->x = r->x % 1000 + 3;")
            w.line("    r->y = r->x * r->z - %d;" % k2)
            w.line("    r->w = y / 4.0;")
            w.line("    int32 q = y;", "    int q = y;")
            w.line("    int32 m;", "    int m;")
            w.line("    m = ? (q > r->y) q : r->y;", "    m = (q > r->y) ? q : r->y;")
            w.line("    if (m > %d) {" % (2000 + k2))
            w.line("        m = m % 2000;")
            w.line("    } elseif (m == %d) {" % k1, "    } else if (m == %d) {" % k1)
            w.line("        m = m + gc%d;" % g)
            w.line("    } else {")
            w.line("        m = m - (r->z << 1);")
            w.line("    }")
            if prev is not None:
                z, c = self.emit_call(prev, "m % 40")
                w.line("    m += %s %% 100;" % z, "    m += %s %% 100;" % c)
            else:
                w.line("    m += ga%d[%d];" % (g, i % 8))
            w.line("    return m + r->y;")
            w.line("}")
        else:  # nested
            w.line("function %s(int32 n) => int32 {" % n, "int %s(int n) {" % n)
            w.line("    S%d cell;" % g, "    struct S%d cell;" % g)
            w.line("    int32 [4] acc = {1, 2, 3, 4};", "    int acc[4] = {1, 2, 3, 4};")
            w.line("    int32 i;", "    int i;")
            w.line("    int32 j;", "    int j;")
            w.line("    cell.x = n;")
            w.line("    cell.y = %d;" % k2)
            w.line("    for (i = 0; i < 4; i ++) {")
            w.line("        for (j = 0; j < %d; j ++) {" % (i % 3 + 2))
            w.line("            acc[i] = acc[i] + cell.x * j - (cell.y & %d);" % k1)
            w.line("            if (acc[i] > %d) {" % (3000 + k2))
            w.line("                acc[i] = acc[i] % 3000;")
            w.line("            }")
            w.line("        }")
            w.line("        cell.x = cell.x + acc[i] % 10;")
            w.line("    }")
            w.line("    cell.z = acc[0] + acc[1] + acc[2] + acc[3];")
            if prev is not None:
                z, c = self.emit_call(prev, "cell.z % 60")
                w.line("    cell.z += %s %% 100;" % z, "    cell.z += %s %% 100;" % c)
            else:
                w.line("    cell.z += gs%d[2].x;" % g)
            w.line("    return cell.z % 10000;")
            w.line("}")

    def generate(self, target_lines):
        w = self.w
        w.line("// Generated benchmark program: structures, loops, calls and arithmetic.",
               "/* Generated benchmark program: structures, loops, calls and arithmetic. */")
        i = 0
        g = 0
        # Leave room for main: one line per group plus a few.
        while len(w) + 40 * 5 < target_lines - (g + 8):
            self.group_header(g)
            prev = None
            leaf = None
            for m in range(self.group_size):
                kind = KINDS[(i + g) % len(KINDS)]
                self.funcs.append(("f%d" % i, kind, g))
                self.function(i, kind, g, prev if kind != "switch" else None, leaf if kind != "switch" else None)
                prev = len(self.funcs) - 1
                if kind == "switch":
                    leaf = prev
                i += 1
                if len(w) >= target_lines - (g + 8) - 30:
                    break
            self.group_lasts.append(prev)
            g += 1
        w.line("main start() => int32 {", "int start(void) {")
        w.line("    int32 total = 0;", "    int total = 0;")
        for last in (self.group_lasts if self.probe is None else [self.probe]):
            z, c = self.emit_call(last, "total % 20")
            w.line("    total = (total + %s) %% 100000;" % z, "    total = (total + %s) %% 100000;" % c)
        w.line("    return total;")
        w.line("}")
        return i


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--lines", type=int, default=100000, help="approximate number of lines (default 100000)")
    ap.add_argument("--group", type=int, default=40, help="functions per group (default 40)")
    ap.add_argument("--zml", required=True, help="Z program to write")
    ap.add_argument("--c", required=True, help="C program to write")
    ap.add_argument("--probe", type=int, help="main calls only this function (to compare one function's result)")
    args = ap.parse_args()
    p = Program(args.group)
    p.probe = args.probe
    count = p.generate(args.lines)
    assert len(p.w.z) == len(p.w.c)
    with open(args.zml, "w", newline="\n") as f:
        f.write("\n".join(p.w.z) + "\n")
    with open(args.c, "w", newline="\n") as f:
        f.write("\n".join(p.w.c) + "\n")
    print("%d lines, %d functions, %d groups" % (len(p.w.z), count, len(p.group_lasts)), file=sys.stderr)


if __name__ == "__main__":
    main()
