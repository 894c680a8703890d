"""Programs of three sources for the generated stepping check (--mixed): a
ZASM main source and two ZML sources, each compiled with debug information
into one .zdb, in a drawn order. Calls cross the languages by every road a
linked program takes to a function:
- ZASM calls ZML functions by their plain names, directly and through a
  register, which reach the plain name's jump to the function;
- a ZML source calls the other's 加倍 declared under a local name (倍, with
  加倍 as its second name, as a DLL's function is declared), which names it
  by its plain name alone and so reaches the plain name's jump, directly and
  through a function-type variable; 加三 declared in another spelling of
  alike types (an address for 整数32), by the typed name, which the definer
  defines;
- ZML calls a ZASM function, by a typed name falling back to its plain name;
- every source calls ExitProcess or nothing through an import thunk.
"""

import os
import random

import case_build

# The sources in the order their names are listed; main is the first.
MAIN, LIB, USE = "prog.zam", "lib.zmp", "use.zmp"
# The calls of USE that reach the plain name's jump.
FALLBACK_CALLS = ("倍(u)", "f(u)")


class MixedGen:
    def __init__(self, rnd):
        self.r = rnd

    def lib(self):
        """The definer: 加倍 (the language's own convention) and 加三
        (stdcall), each with a way out on a condition; 加三 calls ZASM."""
        r = self.r
        k = r.randint(20, 60)
        return "\n".join([
            ".包含文本 <*kernel32.zmh>",
            "外部引用块",
            "{",
            "    函数 汇甲(整数32 x) => 整数32;",
            "}",
            "函数 加倍(整数32 a) => 整数32",
            "{",
            "    如果 (a > %d)" % k,
            "    {",
            "        返回 a - %d;" % r.randint(1, k),
            "    }",
            "    整数32 r = a + a;",
            "    返回 r;",
            "}",
            "函数 标准调用 加三(整数32 a) => 整数32",
            "{",
            "    整数32 r = a + 3;",
            "    如果 (r > %d)" % r.randint(5, 40),
            "    {",
            "        r = 汇甲(r) - %d;" % r.randint(1, 4),
            "    }",
            "    返回 r;",
            "}",
        ]) + "\n"

    def use_statements(self, indent, depth, count, out):
        r = self.r
        pad = "    " * indent
        for _ in range(count):
            kinds = ["fallback", "fallback", "value", "typed", "zasm", "if"]
            if depth < 1:
                kinds.append("loop")
            k = r.choice(kinds)
            if k == "fallback":
                out.append(pad + "r = r + 倍(u);")
            elif k == "value":
                out.append(pad + "r = r + f(u);")
            elif k == "typed":
                out.append(pad + "p = r;")
                out.append(pad + "r = r + 加三(p);")
            elif k == "zasm":
                out.append(pad + "r = r + 汇甲(r);")
            elif k == "if":
                out.append(pad + "如果 (r > %d)" % r.randint(10, 60))
                out.append(pad + "{")
                self.use_statements(indent + 1, depth + 1, r.randint(1, 2), out)
                out.append(pad + "}")
            else:
                out.append(pad + "设 (i = 0; i < %d; i ++)" % r.randint(1, 3))
                out.append(pad + "{")
                self.use_statements(indent + 1, depth + 1, r.randint(1, 2), out)
                out.append(pad + "}")
            # Keep the values small.
            out.append(pad + "如果 (r > 100) { r = r - 90; }")
            out.append(pad + "u = r;")

    def use(self):
        """The caller of the other spellings: 用, called from ZASM."""
        lines = [
            ".包含文本 <*kernel32.zmh>",
            "外部引用块",
            "{",
            "    函数 倍 : 加倍(UINT a) => 整数32;",
            "    函数 标准调用 加三(地址 a) => 整数32;",
            "    函数 汇甲(整数32 x) => 整数32;",
            "}",
            "函数类型 运算(UINT x) => 整数32;",
            "函数 用(整数32 v) => 整数32",
            "{",
            "    UINT u = v;",
            "    运算 f = 倍;",
            "    整数32 r = v;",
            "    地址 p = 0;",
            "    整数32 i = 0;",
        ]
        self.use_statements(1, 0, self.r.randint(2, 5), lines)
        lines += ["    返回 r;", "}"]
        return "\n".join(lines) + "\n"

    def main_statements(self, indent, depth, count, out):
        r = self.r
        pad = "  " * indent
        for _ in range(count):
            kinds = ["plain", "plain", "reg", "use", "own", "add", "if"]
            if depth < 1:
                kinds.append("loop")
            k = r.choice(kinds)
            if k == "plain":
                out.append(pad + "%s(b)" % r.choice(["加倍", "加三"]))
            elif k == "use":
                out.append(pad + "用(b)")
            elif k == "own":
                out.append(pad + "汇甲(b)")
            elif k == "reg":
                out.append(pad + "累加32 = %s" % r.choice(["加倍", "加三", "用"]))
                out.append(pad + "≮ b")
                out.append(pad + "↘ 累加32")
            elif k == "add":
                out.append(pad + "b += %d" % r.randint(1, 9))
                continue
            elif k == "if":
                out.append(pad + "如果 (b > %d)" % r.randint(0, 40))
                out.append(pad + "{")
                self.main_statements(indent + 1, depth + 1, r.randint(1, 2), out)
                out.append(pad + "}")
                continue
            else:
                out.append(pad + "i0 = 0")
                out.append(pad + "循环 (i0 < %d)" % r.randint(1, 3))
                out.append(pad + "{")
                out.append(pad + "  i0 += 1")
                self.main_statements(indent + 1, depth + 1, r.randint(1, 2), out)
                out.append(pad + "}")
                continue
            out.append(pad + "b = 累加32")
            out.append(pad + "如果 (b > 100)")
            out.append(pad + "{")
            out.append(pad + "  b -= 90")
            out.append(pad + "}")

    def main(self):
        lines = [".包含文<*kernel32.zah>", ".引用段", "{", "函数 加倍(双字 a)", "函数 加三(双字 a)", "函数 用(双字 a)", "}", ".代码段", "{",
                 "函数 汇甲(双字 x)", "{", "  累加32 = x", "  累加32 += %d" % self.r.randint(1, 5), "}", "",
                 "入口 开始()", "{", "  双字 b", "  双字 i0", "  b = %d" % self.r.randint(0, 9)]
        self.main_statements(1, 0, self.r.randint(3, 7), lines)
        lines += ["  ExitProcess(b)", "}", "}"]
        return "\n".join(lines) + "\n"


def build_case(seed, tools, work):
    """Writes, compiles (in a drawn order, into one .zdb) and links the
    seed's program; answers (main source, its text), the texts by name and
    a problem or None."""
    rnd = random.Random(seed)
    gen = MixedGen(rnd)
    texts = {MAIN: gen.main(), LIB: gen.lib(), USE: gen.use()}
    for name, text in texts.items():
        with open(os.path.join(work, name), "wb") as out:
            out.write(text.encode("gbk"))
    case_build.copy_libs(tools, work)
    order = [MAIN, LIB, USE]
    rnd.shuffle(order)
    objs = []
    for name in order:
        obj = name.split(".")[0] + ".obj"
        r = case_build.compile_source(tools["zasm" if name.endswith(".zam") else "zml"], name, obj, work)
        if r.returncode != 0:
            return (MAIN, texts[MAIN]), texts, "%s does not compile:\n%s\n%s" % (
                name, r.stdout.decode("gbk", "replace"), texts[name])
        objs.append(obj)
    rnd.shuffle(objs)
    said = case_build.link(objs, work)
    if said is not None:
        return (MAIN, texts[MAIN]), texts, "the link fails: %s" % said
    return (MAIN, texts[MAIN]), texts, None
