#!/usr/bin/env python3
"""A built project for the cost of a 生成 with nothing to do.

    gen_noop.py N DIR ZT_WS ZML_DIR SOURCE_DIR [--lines L]

Lays out the IDE's program folder in DIR/prog (ZML of ZML_DIR with its
Include and lib folders and the language file of SOURCE_DIR, the linker
stand-in of SOURCE_DIR/tests/workspace/tools) and a solution DIR/w/方案
whose console project Hello holds N sources of about L lines each (1,000 by
default: functions over includes of two shared headers and the system's
kernel32.zmh), then builds it twice with ZT_WS (the second build must do
nothing). The measured command is then

    ZT_WS build DIR/w/方案/方案.zsl --program DIR/prog

Exits non-zero, saying why, when a build fails or the second one makes
anything.
"""
import os
import shutil
import subprocess
import sys


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("gbk"))


def source(i, lines):
    out = [".包含文本 <*kernel32.zmh>", f".包含文本 <头\\h{i % 2}.zmh>", f".包含文本 <头\\h{(i + 1) % 2}.zmh>"]
    k = 0
    while len(out) < lines:
        out += [f"函数 标准调用 函{i}_{k}(整数32 v) => 整数32", "{", "    整数32 a = v + 基0;",
                "    // 一行注释", "    a = a * 3 + 基1;", "    返回 a;", "}"]
        k += 1
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    lines = 1000
    if "--lines" in args:
        at = args.index("--lines")
        lines = int(args[at + 1])
        del args[at:at + 2]
    if len(args) != 5:
        print(__doc__)
        return 2
    n, root, zt, zmldir, src = int(args[0]), *(os.path.abspath(a) for a in args[1:])
    prog = os.path.join(root, "prog")
    for d in ("zml/language", "zasm", "Dlgsmith"):
        os.makedirs(os.path.join(prog, d), exist_ok=True)
    os.symlink(os.path.join(zmldir, "zml"), os.path.join(prog, "zml", "ZML.exe"))
    for name in ("Include", "lib"):
        os.symlink(os.path.join(zmldir, name), os.path.join(prog, "zml", name))
    shutil.copy(os.path.join(src, "zml/language/default.zic"), os.path.join(prog, "zml/language/"))
    shutil.copy(os.path.join(src, "tests/workspace/tools/link.exe"), os.path.join(prog, "zasm/link.exe"))
    work = os.path.join(root, "w")
    os.makedirs(work)
    subprocess.run([zt, "new-solution", work, "方案"], check=True, capture_output=True)
    sln = os.path.join(work, "方案", "方案.zsl")
    subprocess.run([zt, "new-project", sln, "Hello", "102"], check=True, capture_output=True)
    code = os.path.join(work, "方案", "Hello", "代码")
    for h in range(2):
        write(os.path.join(code, "头", f"h{h}.zmh"), f"整数32 基{h} = {h + 3};\n")
    write(os.path.join(code, "main.zmp"),
          ".包含文本 <*kernel32.zmh>\n主函数 入口()\n{\n    ExitProcess(0);\n}\n")
    for i in range(n - 1):
        write(os.path.join(code, f"s{i}.zmp"), source(i, lines))
    for attempt in ("first", "second"):
        r = subprocess.run([zt, "build", sln, "--program", prog], capture_output=True, cwd=root)
        out = r.stdout.decode("utf-8", "replace") + r.stderr.decode("utf-8", "replace")
        if r.returncode != 0 or "---------完成---------" not in out:
            print(f"the {attempt} build failed:\n{out[-3000:]}")
            return 1
        if attempt == "second" and any(l.strip().endswith(".zmp") or "正在链接" in l for l in out.splitlines()):
            print(f"the second build made something:\n{out[-3000:]}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
