#!/usr/bin/env python3
"""Generated check of the IDE's build driver, judged by a clean rebuild.

    build_gen.py ZT_WS ZML_DIR ZT_RUN SOURCE_DIR [--zdbg ZDBG] [--dlgsmith DLGSMITH] [--zmount LIBRARY]
                 [--seeds N,M,...] [--steps K] [--all]

For each fixed seed it draws a project (sources in sub-folders sharing
headers, resource scripts with an include and data files; a console program,
a DLL with a .def file, or a form program: a form (.zfl) with its companion
(.zmh, the event code) that the main source includes, the form's window in
a form block that ZML hands to the form library, a call into the library's
runtime linked through its import library (not made: the emulator shows no
windows), the event handler's answer in the exit code, ZFL.dll beside the
program), then a sequence of edits, renames, removals,
setting changes (each output and folder field: <工程>, a full path, another
folder, empty or relative: refused; the subsystem), saves within one clock
second, files put back with an older time, switches of the build mode and
back (which must then make nothing), tool failures and commands (生成,
重新生成, 编译 (F7), 链接程序, debug and release; every zt_ws run is a new
session, as ZLIDE closed and opened). After each 生成 the program, objects
and resources are compared with those of a 重新生成 of the same sources and
settings into a fresh folder at the same path: the program's bytes, the
objects' bytes (both without the link's or compile's time stamp), the .res
files' bytes, and for a debug build that compiled every source into new
debug data the .zdb's bytes too. Debug data that a build added to numbers
the sources in its .zdb (and in the program's .zdebug section) in the
order they were first compiled, which a clean rebuild may not: there the
objects, the .zdb and the .zdebug section are judged by the debugger
instead (ZDBG, the debugger engine under the emulator, stopping at a
breakpoint on each source's code line must stop at the same places in
both programs). At the end of each seed the program
runs under the emulator and must compute what the drawn sources say. A
build that must fail (a tool
crashing, exiting non-zero silently or absent; a setting that names no file)
must exit non-zero with the failure end line after an error line.

Resource scripts are written the ways the resource compilers accept them
too (forms.rc): conditional sections (#if 0 around a file statement and an
include whose files are then deleted, #ifdef on a header's macro with
#else, switched by editing the header), string tables with expressions as
IDs, statements over several lines, comments before, inside and after an
include, and LF, CR LF, lone CR and mixed line ends. Each seed draws its
resource compiler: the project's own Dlgsmith (--dlgsmith) or the stand-in
over llvm-rc. Where Dlgsmith compiled, the files it listed as read for
forms.rc must be the files windres and llvm-rc open for the same script
(strace), with the resources equal a clean 重新生成's after each 生成.

Each step also draws, in turn, a failed build between a change and its
undoing: a header of the sources changed while a source that compiles
after one reading it has a typing error, 生成 failing there, then the header
put back with its old time and the error fixed; the same for the header a
resource script reads, with a script that compiles after it broken; ZML's
code-generation library (--zmount: a copy found through LD_LIBRARY_PATH)
replaced by another release, whose objects name their code section
otherwise; the linker replaced by another release, which links programs
with another stack size.

Each project also has a folder of sources and one of scripts that are
symbolic links to shared folders outside the project (what they hold must
be built, edits there seen through the links) and a link back up the tree
that the walk must not enter; sources and scripts whose names begin with
characters a command line or a response file reads otherwise (@ - # ; =, a
blank, non-ASCII). A flat project (sources, scripts and the debug objects
in the project's own folder) keeps files of the user's named like the
build's own there (the link's response file, lists of what a compile read),
which must stay byte-identical; a user's file where a compile of the
project writes its list makes 生成 and 重新生成 fail naming it, untouched.

BUILD_GEN_VERBOSE=1 prints each build's output and what was compared;
BUILD_GEN_KEEP=FOLDER keeps the two files of each byte difference there.

Prints one line per difference; exit 1 when any was found (with --all every
step runs even after a difference), 77 when an outside tool is missing.
"""
import codecs
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

OK_END = "---------完成---------"
FAIL_END = "---------失败---------"


def gbk(text):
    return text.encode("gbk")


def write(path, text, stamp):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(gbk(text))
    os.utime(path, (stamp, stamp))


def difference(a, b):
    """The first differing line of two texts (or the sizes of two byte strings)."""
    if isinstance(a, bytes) or isinstance(b, bytes):
        return f"{len(a or b'')} bytes vs {len(b or b'')} bytes"
    la, lb = str(a).splitlines(), str(b).splitlines()
    for i in range(max(len(la), len(lb))):
        x, y = (la[i] if i < len(la) else "<end>"), (lb[i] if i < len(lb) else "<end>")
        if x != y:
            return f"line {i + 1}: {x.strip()[:120]!r} vs {y.strip()[:120]!r}"
    return "same lines"


def opened_files(argv, cwd):
    """The files a program and its children open to read, as the file system
    saw them (strace), the tools' own files and temporary files left out."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as log:
        subprocess.run(["strace", "-f", "-qq", "-s", "65535", "-e", "trace=openat,open", "-o", log.name, *argv],
                       cwd=cwd, capture_output=True)
        text = open(log.name, encoding="latin-1").read()
    call = re.compile(r'^\d+\s+open(?:at)?\((?:AT_FDCWD, )?"((?:[^"\\]|\\.)*)", ([A-Z_|]+)[^)]*\)\s+=\s+\d+', re.M)
    own = ("/usr/", "/lib/", "/lib64/", "/etc/", "/proc/", "/dev/", "/sys/", tempfile.gettempdir() + "/preproc-",
           tempfile.gettempdir() + "/cc")
    files = set()
    for m in call.finditer(text):
        if "O_DIRECTORY" in m.group(2) or not m.group(2).startswith("O_RDONLY"):
            continue
        path = codecs.escape_decode(m.group(1).encode("latin-1"))[0].decode("utf-8", "surrogateescape")
        path = os.path.normpath(os.path.join(cwd, path))
        if not path.startswith(own) and os.path.isfile(path):
            files.add(path)
    return files


class Check:
    def __init__(self, zt, zmldir, ztrun, src, root, zdbg=None, dlgsmith=None, zmount=None):
        self.zt, self.zmldir, self.ztrun, self.src, self.root = zt, zmldir, ztrun, src, root
        self.dlgsmith = dlgsmith
        self.zdbg = zdbg
        self.problems = []
        self.prog = os.path.join(root, "prog")
        for d in ("zml/language", "zasm", "Dlgsmith"):
            os.makedirs(os.path.join(self.prog, d), exist_ok=True)
        # ZML reads its headers from Include (and so does the build, asking
        # ZML's reader); "include" is the spelling earlier releases' scan
        # used: one folder on Windows, two names here.
        for name in ("Include", "include"):
            os.symlink(os.path.join(zmldir, "Include"), os.path.join(self.prog, "zml", name))
        shutil.copy(os.path.join(src, "zml/language/default.zic"), os.path.join(self.prog, "zml/language/"))
        self.tools = {
            "zml": (os.path.join(zmldir, "zml"), os.path.join(self.prog, "zml/ZML.exe")),
            "link": (os.path.join(src, "tests/workspace/tools/link.exe"), os.path.join(self.prog, "zasm/link.exe")),
            "dlgsmith": (os.path.join(src, "tests/workspace/tools/Dlgsmith.exe"),
                         os.path.join(self.prog, "Dlgsmith/Dlgsmith.exe")),
        }
        for name in self.tools:
            self.restore_tool(name)
        # The import libraries the linker stand-in reads: the system's, and
        # the form library's (its runtime calls, named as a Z program calls
        # them); the library itself, which the build copies beside a form
        # program.
        lib = os.path.join(self.prog, "zml/lib")
        os.makedirs(lib)
        for name in os.listdir(os.path.join(zmldir, "lib")):
            os.symlink(os.path.join(zmldir, "lib", name), os.path.join(lib, name))
        with open(os.path.join(root, "zfl.def"), "w") as f:
            f.write("LIBRARY ZFL.dll\nEXPORTS\n    Wnd_CreateWindow@28\n")
        subprocess.run(["llvm-dlltool", "-m", "i386", "-k", "-d", os.path.join(root, "zfl.def"),
                        "-l", os.path.join(lib, "ZFL.lib")], check=True)
        with open(os.path.join(self.prog, "zml/ZFL.dll"), "wb") as f:
            f.write(b"MZ the form library\n")
        # ZML's code-generation library, from a folder of the check's own
        # (LD_LIBRARY_PATH, as ZMount.dll beside ZML.exe), in two releases:
        # the other one names the code section of its objects ".codf".
        self.zmount, self.zmount_releases = None, None
        if zmount:
            folder = os.path.join(root, "zm")
            os.makedirs(folder)
            self.zmount = os.path.join(folder, os.path.basename(zmount))
            with open(zmount, "rb") as f:
                data = f.read()
            at = data.find(".code".encode("utf-16-le"))
            other = data[:at + 8] + b"f" + data[at + 9:] if at > 0 else None
            self.zmount_releases = [data, other] if other else None
            self.zmount_release = 0
            with open(self.zmount, "wb") as f:
                f.write(data)
            os.environ["LD_LIBRARY_PATH"] = folder + os.pathsep + os.environ.get("LD_LIBRARY_PATH", "")
        self.linker_release = 0

    def use_resource_compiler(self, real):
        """The project's own Dlgsmith (True) or the stand-in over llvm-rc."""
        real = os.path.join(self.src, "tests/workspace/tools/Dlgsmith.exe") if not real else self.dlgsmith
        self.tools["dlgsmith"] = (real, self.tools["dlgsmith"][1])
        self.restore_tool("dlgsmith")

    def restore_tool(self, name):
        real, placed = self.tools[name]
        if os.path.lexists(placed):
            os.remove(placed)
        os.symlink(real, placed)

    def break_tool(self, name, how):
        real, placed = self.tools[name]
        os.remove(placed)
        if how == "absent":
            return
        body = {"crash": "kill -SEGV $$", "exit3": "exit 3",
                # leaves a file of the output's name, then fails
                "leaves": 'for a; do case "$a" in /OUT:*) o=${a#/OUT:};; esac; done; '
                          '[ -n "$o" ] && printf MZ > "$(printf %s "$o" | tr "\\\\" /)"; exit 1'}[how]
        with open(placed, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(placed, 0o755)

    def replace_zmount(self, stamp):
        """The other release of the code-generation library, at a new time."""
        self.zmount_release = 1 - self.zmount_release
        os.remove(self.zmount)
        with open(self.zmount, "wb") as f:
            f.write(self.zmount_releases[self.zmount_release])
        os.utime(self.zmount, (stamp, stamp))

    def replace_linker(self, stamp):
        """Another release of the linker at its path: it links with another
        stack size (other program bytes, the same behaviour)."""
        real, placed = self.tools["link"]
        self.linker_release += 1
        with open(real) as f:
            text = f.read()
        size = 0x100000 + 0x10000 * (self.linker_release % 8 + 1)
        text = text.replace("/SAFESEH:NO /NODEFAULTLIB", f"/STACK:{size:#x} /SAFESEH:NO /NODEFAULTLIB")
        os.remove(placed)
        with open(placed, "w") as f:
            f.write(text)
        os.chmod(placed, 0o755)
        os.utime(placed, (stamp, stamp))

    def zt_ws(self, *args):
        r = subprocess.run([self.zt, *args], capture_output=True, cwd=self.root)
        return r.returncode, r.stdout.decode("utf-8", "replace") + r.stderr.decode("utf-8", "replace")

    def problem(self, seed, step, text):
        self.problems.append(f"seed {seed} step {step}: {text}")
        print(self.problems[-1], flush=True)


class Project:
    """One drawn project and the steps applied to it."""

    def __init__(self, check, seed):
        self.c, self.seed, self.rng = check, seed, random.Random(seed)
        self.clock = int(time.time()) - 500000  # edits carry distinct past times
        self.work = os.path.join(check.root, f"s{seed}")
        os.makedirs(self.work)
        check.zt_ws("new-solution", self.work, "方案")
        self.sln = os.path.join(self.work, "方案", "方案.zsl")
        self.dll = self.rng.random() < 0.3
        check.zt_ws("new-project", self.sln, "Hello", "103" if self.dll else "102")
        self.p = os.path.join(self.work, "方案", "Hello")
        self.code, self.res = os.path.join(self.p, "代码"), os.path.join(self.p, "资源")
        # Layouts, encodings and include forms are drawn apart too: a project
        # of the layout earlier releases wrote (sources, scripts and project
        # file in one folder), resource scripts in each encoding Dlgsmith
        # saves, every spelling of the include line ZML reads.
        self.xrng = random.Random(seed * 1000 + 11)
        if self.xrng.random() < 0.4:
            self.code = self.res = self.p
            self.set_field("代码目录", "<工程>.\\")
            self.set_field("资源目录", "<工程>.\\")
        self.rc_encoding = self.xrng.choice(["gbk", "utf-8-sig", "utf-16"])
        self.include_form = {}
        self.headers = {f"inc/h{i}.zmh": self.rng.randint(0, 9) for i in range(self.rng.randint(1, 2))}
        self.funcs = {}  # name -> [relative path, factor, header]
        # Source names beginning with characters a linker or a command line
        # reads otherwise (response files, options, comments), drawn apart.
        self.nrng = random.Random(seed * 1000 + 23)
        for i in range(self.rng.randint(2, 4)):
            self.add_func(i)
        self.next_func = len(self.funcs)
        self.strings = {"app.rc": "one", "more/m.rc": "two"}
        self.ids = self.rng.randint(100, 200)
        self.data = {"data.bin": "AAAA", "more/m.bin": "MMMM"}
        self.debug = True
        self.settings = {}
        # Forms are drawn apart, so that the other projects' draws stay as they were.
        self.frng = random.Random(seed * 1000 + 7)
        self.form = not self.dll and self.frng.random() < 0.5
        self.caption, self.handler, self.form_dir = "甲", self.frng.randint(1, 9), self.frng.choice(["", "s1/", "界面/"])
        self.breaks = {}  # source file name -> the line of its code a breakpoint stops on
        # The record's own steps are drawn apart too: saves within one
        # second, clocks set back, the subsystem, switches of the mode.
        self.xrng = random.Random(seed * 1000 + 11)
        self.subsystem = 0
        # Sources written the ways the compilers accept, and the steps that
        # go with them, are drawn apart too: line ends (CR LF, LF, a lone CR,
        # mixed), comments before and after an include, an include of a gone
        # header and one of a header the steps edit, both inside block
        # comments; a compiler replaced between builds; an include that goes.
        self.wrng = random.Random(seed * 1000 + 17)
        # And the failed builds between a change and its undoing.
        self.trng = random.Random(seed * 1000 + 19)
        self.tool_version = 0
        self.tmp_header = None  # the header that includes inc/tmp.zmh
        # The script written the ways the compilers accept (forms.rc), and
        # the resource compiler, drawn apart too.
        self.srng = random.Random(seed * 1000 + 13)
        self.real_dlgsmith = bool(check.dlgsmith) and self.srng.random() < 0.5
        check.use_resource_compiler(self.real_dlgsmith)
        self.form_rc = {"use_b": self.srng.random() < 0.5, "base": self.srng.randint(300, 400), "gone": True,
                        "a": "aaaa", "b": "bbbb", "text": "x"}
        self.layout_setup(seed)
        self.write_all()

    def layout_setup(self, seed):
        """Folders of sources and scripts that are links to shared folders
        outside the project (and one link back up the tree, which the walk
        must not enter); in a flat layout the debug objects in the project's
        folder too, beside files of the user's named like the build's own."""
        self.lrng = random.Random(seed * 1000 + 29)
        shared = os.path.join(self.c.root, f"shared{seed}")
        self.shared_code, self.shared_res = os.path.join(shared, "代码"), os.path.join(shared, "资源")
        # In turn over the seeds, so that the few CI draws hold the most.
        first = ["@", "-", " ", "#", ";", "=", "乙", ""][(seed + 1) % 8]
        self.linked_source, self.linked_script = first + "lk.zmp", first + "s.rc"
        self.linked = {"factor": self.lrng.randint(1, 9), "text": "shared"}
        for folder, link in ((self.shared_code, os.path.join(self.code, "共享")),
                             (self.shared_res, os.path.join(self.res, "共享资源"))):
            os.makedirs(folder)
            os.makedirs(os.path.dirname(link), exist_ok=True)
            os.symlink(folder, link)
        os.makedirs(os.path.join(self.code, "s2"), exist_ok=True)
        os.symlink("..", os.path.join(self.code, "s2", "回上"))
        self.write_linked()
        self.user_files = {}
        if self.code == self.p:
            self.set_field("调试中间文件输出目录", "<工程>.\\")
            self.settings[("inter", True)] = ""
            # Named like what the build writes there: the response file,
            # lists of what a compile read (of a source the project does not hold).
            for name, text in (("Hello.rsp", "a.obj /OUT:hand.exe\n"), ("zz.obj.inputs", "my notes\n"),
                               ("zz.res.inputs", "\\x\n"), ("Hello~1.rsp", "")):
                with open(os.path.join(self.p, name), "wb") as f:
                    f.write(text.encode())
                self.user_files[os.path.join(self.p, name)] = text.encode()

    def write_linked(self):
        """The source and the script in the shared folders: no include of
        their own, so that what ".." names there (the link's folder or the
        target's) is no matter."""
        write(os.path.join(self.shared_code, self.linked_source),
              f".包含文本 <*kernel32.zmh>\n函数 标准调用 lk(整数32 v) => 整数32\n{{\n    返回 v * {self.linked['factor']};\n}}\n", self.tick())
        write(os.path.join(self.shared_res, self.linked_script),
              f'STRINGTABLE\nBEGIN\n  60 "{self.linked["text"]}"\nEND\n', self.tick())

    def layout_step(self, k):
        """An edit in a shared folder seen through its link, or in a flat
        layout a user's file where the build writes the list of what a
        compile read: 生成 and 重新生成 refuse naming it, and it stays."""
        r = self.lrng
        what = r.choice(["linked-source", "linked-script", "user-list"])
        if what == "user-list":
            inter, _ = self.outputs()
            if os.path.normpath(inter) != os.path.normpath(self.p):
                what = "linked-script"
            else:
                rc, out = self.build()
                self.expect_end(k, "生成 before a user's file is named like a list", rc, out, True)
                func = sorted(self.funcs)[0]
                name = r.choice(["app.res.inputs", "main.obj.inputs",
                                 os.path.basename(self.funcs[func][0])[:-4] + ".obj.inputs"])
                path = os.path.join(self.p, name)
                mine = r.choice([b"notes\n", b"half a line", b"\x00\x01"])
                with open(path, "wb") as f:
                    f.write(mine)
                # What it is beside changed, so that the build compiles it.
                self.write_func(func)
                self.write_rc("app.rc")
                self.write_main()
                for how in ((), ("--rebuild",)):
                    rc, out = self.build(*how)
                    self.expect_end(k, f"生成 {how} over a user's {name}", rc, out, False)
                    with open(path, "rb") as f:
                        if f.read() != mine:
                            self.c.problem(self.seed, k, f"the build replaced the user's {name}")
                    if name not in out:
                        self.c.problem(self.seed, k, f"the build's refusal does not name {name}: {out!r}")
                os.remove(path)
                return what
        if what == "linked-source":
            self.linked["factor"] = self.linked["factor"] % 9 + 1
        else:
            self.linked["text"] = r.choice(["shared", "x y", "s-t"]) + str(k)
        self.write_linked()
        return what

    def check_user_files(self, k, what):
        for path, text in self.user_files.items():
            got = open(path, "rb").read() if os.path.exists(path) else None
            if got != text:
                self.c.problem(self.seed, k, f"{what}: the user's {os.path.basename(path)} was "
                                             f"{'removed' if got is None else 'replaced'}")

    def tick(self):
        self.clock += 7
        return self.clock

    def add_func(self, i):
        folder = self.rng.choice(["", "s1/", "s2/", "s1/深/"])
        first = self.nrng.choice(["", "", "@", "-", " ", "#", ";", "=", "甲"])
        self.funcs[f"f{i}"] = [f"{folder}{first}f{i}.zmp", self.rng.randint(1, 9), self.rng.choice(sorted(self.headers))]

    def path(self, rel, base=None):
        return os.path.join(base or self.code, *rel.split("/"))

    def write_header(self, rel):
        n = int(rel[5])
        include = ".包含文本 <tmp.zmh>\n" if rel == self.tmp_header else ""
        write(self.path(rel), f"{include}整数32 基{n} = {self.headers[rel]};\n", self.tick())

    def write_func(self, name):
        rel, factor, header = self.funcs[name]
        up = "..\\" * rel.count("/") + header.replace("/", "\\")
        n = int(header[5])
        form = self.include_form.setdefault(name, self.xrng.choice(["plain", "blanks", "slashes", "dot"]))
        line = {"plain": f".包含文本 <{up}>", "blanks": f".包含文本\t<  {up} >",
                "slashes": f".包含文本 <{up.replace(chr(92), '/')}>", "dot": f".包含文本 <.\\{up}>"}[form]
        # The code stays on line 5 (the debugger's breakpoints): what a
        # spelling adds shares the first two lines.
        first = ".包含文本 <*kernel32.zmh>"
        spelling = self.wrng.choice(["none", "before", "after", "block-gone", "block-edited"])
        if spelling == "before":
            line = "/* 注释 */ " + line
        elif spelling == "after":
            line = line + " // .包含文本 <gone.zmh>"
        elif spelling == "block-gone":
            first, line = first + " /* .包含文本 <gone.zmh>", "   .包含文本 <commented.zmh> */ " + line
        elif spelling == "block-edited":
            line = "/* .包含文本 <" + "..\\" * rel.count("/") + "inc\\c.zmh> */ " + line
        lines = [first, line, f"函数 标准调用 {name}(整数32 v) => 整数32", "{", f"    返回 v * {factor} + 基{n};", "}"]
        ends = self.wrng.choice(["\n", "\r\n", "\r", "mixed"])
        if ends == "mixed":
            text = "".join(l + self.wrng.choice(["\n", "\r\n", "\r"]) for l in lines)
        else:
            text = ends.join(lines) + ends
        write(self.path(rel), text, self.tick())
        self.breaks[os.path.basename(rel)] = 5

    def write_main(self):
        names = sorted(self.funcs)
        decl = "".join(f"    函数 标准调用 {n}(整数32 v) => 整数32;\n" for n in names)
        if self.dll:
            text = ("函数 _DllMainCRTStartup(addr h, uint32 r, addr p) => int32\n{\n    返回 1;\n}\n\n"
                    "函数 Sum(int32 a) => int32\n{\n    返回 a;\n}\n")
            write(self.path("main.zmp"), text, self.tick())
            write(self.path("main.def"), "EXPORTS\n  Sum\n", self.tick())
            self.breaks["main.zmp"] = 1
            return
        calls = " + ".join(f"{n}({i + 1})" for i, n in enumerate(names))
        if self.form:
            # The form runtime's call is linked but not made: the program
            # runs under the emulator, which has no windows to show. The
            # event handler's answer enters the exit code.
            companion = (self.form_dir + "form1.zmh").replace("/", "\\")
            line = f"    UINT 码 = {calls} + 窗口1_创建(0, 0, 0);"
            text = (".包含文本 <*windows.zmh>\n外部引用块\n{\n" + decl +
                    "    函数 Wnd_CreateWindow(地址 父窗口, 整数32 种类, 整数32 a, 整数32 b, 整数32 c, 整数32 d,"
                    " 整数32 e) => 地址;\n}\n函数 界面_添加函数(地址 名称, 地址 处理函数)\n{\n}\n"
                    f".包含文本 <{companion}>\n界面描述 界面1\n{{\n{self.window_text()}\n}}\n"
                    "函数 显示界面()\n{\n    Wnd_CreateWindow(&界面1, 6, 0, 0, 0, 0, 1);\n}\n主函数 入口()\n{\n"
                    f"    添加界面描述事件处理函数();\n{line}\n    ExitProcess(码);\n}}\n")
            write(self.path("main.zmp"), text, self.tick())
            self.breaks["main.zmp"] = text.split("\n").index(line) + 1
            return
        text = (".包含文本 <*kernel32.zmh>\n外部引用块\n{\n" + decl + "}\n主函数 入口()\n{\n"
                f"    UINT 码 = {calls};\n    ExitProcess(码);\n}}\n")
        write(self.path("main.zmp"), text, self.tick())
        self.breaks["main.zmp"] = text.split("\n").index(f"    UINT 码 = {calls};") + 1

    def window_text(self):
        return (f'窗口 窗口1<类型=2,标题="{self.caption}",边框=1,客户区风格=0,背景类型=0,坐标X=20,坐标Y=20,'
                f'宽度=480,高度=380>\n{{\n    层 第一层\n    {{\n    }}\n}}')

    def write_form(self):
        """The form as the designer saves it, with its companion (the event code)."""
        write(self.path(self.form_dir + "form1.zfl"),
              "<LanguageType = 2>\r\n" + self.window_text().replace("\n", "\r\n"), self.tick())
        code = (f"\r\n函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{{\r\n"
                f"    返回 {self.handler};\r\n}}\r\n\r\n函数 添加界面描述事件处理函数()\r\n{{\r\n"
                f'    界面_添加函数(&"窗口1_创建",窗口1_创建);\r\n}}\r\n')
        write(self.path(self.form_dir + "form1.zmh"), code, self.tick())
        self.handler_line = 4

    def form_step(self):
        """An edit of the form program: the window's caption, the event code, or the pair moved."""
        what = self.frng.choice(["caption", "handler", "move"])
        if what == "caption":
            self.caption = self.frng.choice(["乙", "丙", "Title", "丁戊"])
            self.write_form()
            self.write_main()
        elif what == "handler":
            self.handler = (self.handler + self.frng.randint(1, 8)) % 10
            self.write_form()
        else:
            for ext in ("zfl", "zmh"):
                os.remove(self.path(self.form_dir + "form1." + ext))
            self.form_dir = self.frng.choice(["", "s1/", "界面/", "s2/界面/"])
            self.write_form()
            self.write_main()
        return "form " + what

    def write_rc(self, rel):
        if rel == "app.rc":
            text = ('#include "res.h"\nSTRINGTABLE\nBEGIN\n  IDS_A "' + self.strings[rel] + '"\nEND\n'
                    '1 RCDATA "data.bin"\n')
        else:
            text = 'STRINGTABLE\nBEGIN\n  7 "' + self.strings[rel] + '"\nEND\n2 RCDATA "m.bin"\n'
        path = self.path(rel, self.res)
        write(path, text, self.tick())
        if self.rc_encoding != "gbk":
            stamp = os.stat(path).st_mtime
            with open(path, "wb") as f:
                f.write(text.encode(self.rc_encoding))
            os.utime(path, (stamp, stamp))

    def forms_text(self):
        """forms.rc: each statement drawn in one of the forms the compilers accept."""
        r, st = self.srng, self.form_rc
        include = r.choice(['#include "cond.h"', '/* the IDs */ #include "cond.h"', '#include /* c */ "cond.h"',
                            '#include "cond.h" // the IDs', '  #  include "cond.h"'])
        lines = ["// scripts as people write them", include,
                 "#if 0", '4 ICON "gone.ico"', '#include "gone.h"', '5 RCDATA "gone.bin"', "#endif",
                 "/*", '6 RCDATA "gone.bin"', "*/"]
        for var, name in (("USE_B", "b.bin"), (None, "a.bin")):
            if var:
                lines.append(r.choice(["#ifdef USE_B", "#if defined(USE_B)", "#ifndef NO_B_EITHER\n#ifdef USE_B"]))
            else:
                lines.append("#else")
            lines += r.choice([[f'3 RCDATA "{name}"'], ["3 RCDATA", f'  "{name}"'], ["3", "RCDATA", f'"{name}"'],
                               [f'3 RCDATA DISCARDABLE "{name}" // data']])
        lines.append("#endif")
        if "NO_B_EITHER" in "\n".join(lines):
            lines.append("#endif")
        lines += ["STRINGTABLE", "BEGIN", f'  IDS_BASE "{st["text"]}"',
                  r.choice(['  IDS_BASE +1 "one"', '  IDS_BASE+1, "one"', '  (IDS_BASE + 1) "one"']),
                  r.choice(['  IDS_BASE +2 "two words"', '  IDS_BASE | 0x400 "or"']), "END"]
        text = "\n".join(lines).replace("\\n", "\n").split("\n")
        ends = r.choice(["lf", "crlf", "cr", "mixed"])
        out = ""
        for line in text:
            end = {"lf": "\n", "crlf": "\r\n", "cr": "\r"}.get(ends) or r.choice(["\n", "\r\n", "\r"])
            out += line + end
        return out

    def write_forms(self):
        st = self.form_rc
        write(self.path("cond.h", self.res),
              ("#define USE_B\n" if st["use_b"] else "") + f"#define IDS_BASE {st['base']}\n", self.tick())
        for name in ("a", "b"):
            write(self.path(f"{name}.bin", self.res), st[name], self.tick())
        if st["gone"]:
            for name in ("gone.ico", "gone.h", "gone.bin"):
                write(self.path(name, self.res), "not read", self.tick())
        write(self.path("forms.rc", self.res), self.forms_text(), self.tick())

    def forms_step(self, k):
        """An edit of forms.rc's inputs, read or not (in turn, so that a short
        draw holds each of them)."""
        st, r = self.form_rc, self.srng
        what = ["gone", "switch", "active", "inactive", "ids", "rewrite"][(self.seed + 5 * k) % 6]
        if what == "switch":
            st["use_b"] = not st["use_b"]
        elif what in ("active", "inactive"):
            name = "b" if st["use_b"] == (what == "active") else "a"
            st[name] = r.choice("ABCDE") * r.randint(1, 9)
        elif what == "gone":
            # Named only inside sections the compilers skip: deleted.
            for name in ("gone.ico", "gone.h", "gone.bin"):
                if os.path.exists(self.path(name, self.res)):
                    os.remove(self.path(name, self.res))
            st["gone"] = False
        elif what == "ids":
            st["base"] += r.randint(1, 5)
        else:
            st["text"] = r.choice(["y", "z", "x y"])
        if what in ("switch", "active", "inactive", "ids"):
            # Only the files the step changes are written again.
            write(self.path("cond.h", self.res),
                  ("#define USE_B\n" if st["use_b"] else "") + f"#define IDS_BASE {st['base']}\n", self.tick())
            for name in ("a", "b"):
                path = self.path(f"{name}.bin", self.res)
                with open(path, "rb") as f:
                    if f.read() != st[name].encode():
                        write(path, st[name], self.tick())
        elif what == "rewrite":
            write(self.path("forms.rc", self.res), self.forms_text(), self.tick())
        return "forms.rc " + what

    def write_all(self):
        write(self.path("inc/c.zmh"), "整数32 注释中 = 1;\n", self.tick())
        for h in self.headers:
            self.write_header(h)
        for n in self.funcs:
            self.write_func(n)
        if self.form:
            self.write_form()
        self.write_main()
        for rc in self.strings:
            self.write_rc(rc)
        write(self.path("res.h", self.res), f"#define IDS_A {self.ids}\n", self.tick())
        for rel, text in self.data.items():
            write(self.path(rel, self.res), text, self.tick())
        self.write_forms()

    # --- settings -----------------------------------------------------------------

    def zpr(self):
        return os.path.join(self.p, "Hello.zpr")

    def set_field(self, tag, value):
        with open(self.zpr(), "rb") as f:
            text = f.read().decode("gbk")
        esc = value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
        text = re.sub(f"<{tag}>[^<]*</{tag}>", lambda m: f"<{tag}>{esc}</{tag}>", text, count=1)
        with open(self.zpr(), "wb") as f:
            f.write(gbk(text))

    def native_full(self, rel):
        return "\\" + os.path.join(self.p, rel).lstrip("/").replace("/", "\\")

    # --- outputs --------------------------------------------------------------------

    def outputs(self):
        """Where the current mode's program and objects are, from the settings drawn."""
        mode = "调试" if self.debug else "纯净"
        inter = self.settings.get(("inter", self.debug), f"输出/{mode}/")
        target = self.settings.get(("target", self.debug), f"输出/{mode}/Hello." + ("dll" if self.dll else "exe"))
        return os.path.join(self.p, inter), os.path.join(self.p, target)

    def snapshot(self, full):
        """The outputs to compare; full: the build compiled every source."""
        inter, target = self.outputs()
        snap = {}
        if not os.path.exists(target):
            return {"program": "missing"}
        with open(target, "rb") as f:
            image = bytearray(f.read())
        # The same bytes but the link's time stamp (COFF header, after "PE\0\0").
        at = int.from_bytes(image[0x3C:0x40], "little") + 8 if len(image) > 0x40 else 0
        if 8 <= at <= len(image) - 4:
            image[at:at + 4] = b"\0\0\0\0"
        if self.debug and not full:
            self.blank_section(image, at, b".zdebug")
            snap["debugger"] = self.debugger_stops(target)
        elif self.debug:
            zdb = os.path.splitext(target)[0] + ".zdb"
            snap["zdb"] = open(zdb, "rb").read() if os.path.exists(zdb) else "missing"
        snap["program"] = bytes(image)
        # A form program runs with the form library beside it; no other does.
        zfl = os.path.join(os.path.dirname(target), "ZFL.dll")
        snap["ZFL.dll"] = open(zfl, "rb").read() if os.path.exists(zfl) else "missing"
        names = ["main.obj"] + [os.path.basename(v[0])[:-4] + ".obj" for v in self.funcs.values()]
        names += ["app.res", "m.res", "forms.res", self.linked_source[:-4] + ".obj", self.linked_script[:-3] + ".res"]
        for n in names:
            p = os.path.join(inter, n)
            if not os.path.exists(p):
                snap[n] = "missing"
                continue
            with open(p, "rb") as f:
                b = f.read()
            # A debug object numbers its sources as the .zdb does: judged by
            # the debugger when the build compiled only some sources.
            if n.endswith(".obj") and self.debug and not full:
                continue
            snap[n] = b[:4] + b[8:] if n.endswith(".obj") else b
        return snap

    @staticmethod
    def blank_section(image, coff, name):
        """Zeroes a section's bytes (coff: the COFF header's time stamp offset)."""
        if coff < 8 or len(image) < coff + 16:
            return
        count = int.from_bytes(image[coff - 2:coff], "little")
        optional = int.from_bytes(image[coff + 12:coff + 14], "little")
        table = coff + 16 + optional
        for i in range(count):
            row = table + 40 * i
            if image[row:row + 8].rstrip(b"\0") == name:
                size = int.from_bytes(image[row + 16:row + 20], "little")
                at = int.from_bytes(image[row + 20:row + 24], "little")
                image[at:at + size] = bytes(len(image[at:at + size]))

    def debugger_stops(self, target):
        """Where the debugger stops in the program, a breakpoint on each source's code line."""
        if not self.c.zdbg or self.dll:
            return "not judged"
        args = [self.c.zdbg, "--emulate", target, "--zdb", os.path.splitext(target)[0] + ".zdb"]
        breaks = sorted(self.breaks.items()) + ([("form1.zmh", self.handler_line)] if self.form else [])
        for name, line in breaks:
            args += ["--break", f"{name}:{line}"]
        args += ["--script", ";".join(["c"] * (len(breaks) + 1))]
        r = subprocess.run(args, capture_output=True, cwd=os.path.dirname(target))
        return r.stdout.decode("utf-8", "replace") + f"[rc {r.returncode}]"

    def expected_exit(self):
        """What the program computes, from the drawn model (an oracle apart from any build)."""
        total = 0
        for i, n in enumerate(sorted(self.funcs)):
            rel, factor, header = self.funcs[n]
            total += (i + 1) * factor + self.headers[header]
        if self.form:
            total += self.handler
        return total & 0xFF

    def check_run(self):
        """The last program built runs under the emulator and computes what the sources say."""
        if self.dll:
            return
        inter, target = self.outputs()
        r = subprocess.run([self.c.ztrun, target], capture_output=True, text=True)
        want = f"[exit code {self.expected_exit()}]"
        if want not in r.stdout:
            self.c.problem(self.seed, "end", f"the program's run gives {r.stdout.strip()[-60:]!r}, the sources {want}")

    def clean_build(self):
        """The same sources and settings rebuilt in a fresh folder at the same
        path: its exit code and output."""
        result = {}
        self.clean_snapshot(False, result)
        return result["rc"], result["out"]

    def clean_snapshot(self, full, result=None):
        """The same sources and settings rebuilt in a fresh folder at the same path."""
        aside = self.p + ".incremental"
        os.rename(self.p, aside)
        try:
            shutil.copytree(aside, self.p, symlinks=True, ignore=shutil.ignore_patterns("*.obj", "*.res", "*.exe", "*.dll", "*.zdb",
                                                                         "*.lib", "*.exp", "*.pdb"))
            with open(self.zpr(), "rb") as f:
                text = f.read()
            record = gbk("生成记录")
            text = re.sub(b"<" + record + b">.*</" + record + b">", b"", text, flags=re.S)
            with open(self.zpr(), "wb") as f:
                f.write(text)
            rc, out = self.build("--rebuild")
            if result is not None:
                result["rc"], result["out"] = rc, out
                return None
            snap = self.snapshot(full) if rc == 0 else {"build": out}
        finally:
            shutil.rmtree(self.p)
            os.rename(aside, self.p)
        return snap

    def build(self, *how):
        # Whether the debug data was made anew by this build (see compiled_all).
        inter, target = self.outputs()
        self.zdb_before = self.debug and os.path.exists(os.path.splitext(target)[0] + ".zdb")
        args = ["build", self.sln, "--program", self.c.prog, *how]
        if not self.debug:
            args.append("--release")
        return self.c.zt_ws(*args)

    # --- steps ------------------------------------------------------------------------

    def step(self, k):
        r = self.rng
        kind = r.choice(["header", "header", "factor", "add", "remove", "move", "rc", "rc", "setting", "mode",
                         "f7", "link", "bad-setting", "tool"])
        if kind == "header":
            h = r.choice(sorted(self.headers))
            self.headers[h] = (self.headers[h] + r.randint(1, 8)) % 10
            self.write_header(h)
        elif kind == "factor":
            n = r.choice(sorted(self.funcs))
            self.funcs[n][1] = r.randint(1, 9)
            self.write_func(n)
        elif kind == "add" and len(self.funcs) < 6:
            self.add_func(self.next_func)
            self.write_func(f"f{self.next_func}")
            self.next_func += 1
            self.write_main()
        elif kind == "remove" and len(self.funcs) > 1:
            n = r.choice(sorted(self.funcs))
            rel = self.funcs.pop(n)[0]
            os.remove(self.path(rel))
            self.breaks.pop(os.path.basename(rel), None)
            self.write_main()
        elif kind == "move":
            n = r.choice(sorted(self.funcs))
            old = self.path(self.funcs[n][0])
            self.funcs[n][0] = r.choice(["", "s1/", "s3/"]) + os.path.basename(self.funcs[n][0])
            if self.path(self.funcs[n][0]) != old:
                os.remove(old)
                self.write_func(n)  # the include's relative path follows the folder
        elif kind == "rc":
            what = r.choice(["string", "data", "define"])
            if what == "string":
                rc = r.choice(sorted(self.strings))
                self.strings[rc] = r.choice(["one", "two", "three", "four"]) + str(k)
                self.write_rc(rc)
            elif what == "data":
                rel = r.choice(sorted(self.data))
                self.data[rel] = r.choice("ABCDM") * r.randint(1, 9)
                write(self.path(rel, self.res), self.data[rel], self.tick())
            else:
                self.ids += 1
                write(self.path("res.h", self.res), f"#define IDS_A {self.ids}\n", self.tick())
        elif kind == "setting":
            mode = self.debug
            which = r.choice(["inter", "target"])
            tag = ("调试" if mode else "纯净") + ("中间文件输出目录" if which == "inter" else "执行文件路径")
            ext = "dll" if self.dll else "exe"
            if which == "inter":
                rel = r.choice(["输出/调试/" if mode else "输出/纯净/", "obj/d/" if mode else "obj/r/"])
            else:
                rel = r.choice([f"bin/{'d' if mode else 'r'}/Hello.{ext}", f"输出/{'调试' if mode else '纯净'}/Hello.{ext}"])
                if self.xrng.random() < 0.3:
                    # beside the sources: where outputs lie is no matter
                    code = os.path.relpath(self.code, self.p)
                    rel = ("" if code == "." else code + "/") + f"{'d' if mode else 'r'}/Hello.{ext}"
            form = r.choice(["placeholder", "full"])
            value = ("<工程>.\\" + rel.replace("/", "\\")) if form == "placeholder" else self.native_full(rel)
            self.set_field(tag, value)
            self.settings[(which, mode)] = rel
        elif kind == "mode":
            self.debug = not self.debug
        return kind

    def record_step(self, k):
        """A change the build record must see, or a switch of the mode and back."""
        r = self.xrng
        # In turn, so that a short draw holds each of them.
        what = ["same-second", "clock-back", "subsystem", "switch"][(self.seed + k) % 4]
        if what == "same-second":
            # Saved, built, saved again within the same clock second.
            n = r.choice(sorted(self.funcs))
            self.funcs[n][1] = r.randint(1, 9)
            self.write_func(n)
            second = os.stat(self.path(self.funcs[n][0])).st_mtime_ns // 10**9 * 10**9
            os.utime(self.path(self.funcs[n][0]), ns=(second + 100_000_000, second + 100_000_000))
            rc, out = self.build()
            self.expect_end(k, "生成 before a second save within the same second", rc, out, True)
            self.funcs[n][1] = self.funcs[n][1] % 9 + 1
            self.write_func(n)
            os.utime(self.path(self.funcs[n][0]), ns=(second + 600_000_000, second + 600_000_000))
        elif what == "clock-back":
            # A header put back with a time older than the one compiled.
            h = r.choice(sorted(self.headers))
            self.headers[h] = (self.headers[h] + r.randint(1, 8)) % 10
            self.write_header(h)
            old = self.clock - 400000
            os.utime(self.path(h), (old, old))
        elif what == "subsystem":
            # Alone: built first, so that only the setting changes.
            rc, out = self.build()
            self.expect_end(k, "生成 before the subsystem changes", rc, out, True)
            self.subsystem = 1 - self.subsystem
            self.set_field("子系统", str(self.subsystem))
        else:
            rc, out = self.build()
            self.expect_end(k, "生成 before a switch of the mode", rc, out, True)
            self.debug = not self.debug
            rc, out = self.build()
            self.judge(k, "生成 in the other mode", rc, out)
            self.debug = not self.debug
        return what

    def made(self, out):
        return [l for l in out.splitlines() if re.match(r"^ *[^\\/ ]+\.(zmp|zam|rc)$", l) or "正在链接" in l]

    def source_step(self, k):
        """A step of the sources' own: a compiler replaced, an include that
        goes (生成 fails where 重新生成 fails, with the compiler's words),
        a header named only inside block comments edited."""
        r = self.wrng
        what = r.choice(["compiler", "gone-include", "commented", "none", "none"])
        if what == "none":
            return None
        rc, out = self.build()
        self.expect_end(k, f"生成 before {what}", rc, out, True)
        if rc != 0:
            return what
        if what == "compiler":
            # Another release at the same path: other bytes, another time.
            # Every source its predecessor compiled compiles again, once.
            real, placed = self.c.tools["zml"]
            self.tool_version += 1
            os.remove(placed)
            with open(placed, "w") as f:
                f.write(f"#!/bin/sh\n# release {self.tool_version}\nexec '{real}' \"$@\"\n")
            os.chmod(placed, 0o755)
            t = self.tick()
            os.utime(placed, (t, t))
            rc, out = self.build()
            self.judge(k, "生成 after the compiler was replaced", rc, out)
            said = set(l.strip() for l in out.splitlines())
            sources = [os.path.basename(rel).strip() for rel, _, _ in self.funcs.values()] + ["main.zmp"]
            missing = [n for n in sources if n not in said]
            if rc == 0 and missing:
                self.c.problem(self.seed, k, f"after the compiler was replaced, 生成 did not compile {missing}")
        elif what == "gone-include":
            # A header includes inc/tmp.zmh; the build takes it; it goes.
            h = r.choice(sorted(set(header for _, _, header in self.funcs.values())))
            self.tmp_header = h
            write(self.path("inc/tmp.zmh"), "整数32 临时 = 1;\n", self.tick())
            self.write_header(h)
            rc, out = self.build()
            self.judge(k, "生成 with a header that includes inc/tmp.zmh", rc, out)
            os.remove(self.path("inc/tmp.zmh"))
            rc, out = self.build()
            self.expect_end(k, "生成 after an included header went", rc, out, False)
            crc, cout = self.clean_build()
            mine = [l for l in out.splitlines() if l.startswith("错误")]
            theirs = [l for l in cout.splitlines() if l.startswith("错误")]
            if crc == 0 or not mine or mine != theirs:
                self.c.problem(self.seed, k, f"an included header went: 生成 said {mine} (rc {rc}), "
                                             f"a clean 重新生成 {theirs} (rc {crc})")
            self.tmp_header = None
            self.write_header(h)
        elif what == "commented":
            # Named only inside block comments: no input of any source.
            write(self.path("inc/c.zmh"), f"整数32 注释中 = {k};\n", self.tick())
            rc, out = self.build()
            self.expect_end(k, "生成 after a header named only in comments changed", rc, out, True)
            if self.made(out):
                self.c.problem(self.seed, k, f"a header named only in comments changed: the build made {self.made(out)}")
        return what

    def walk(self, folder, ext):
        """The files of a kind in the order the build walks the folder
        (the file system's order, sub-folders where they are met)."""
        found = []
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isdir(path) and not os.path.islink(path):
                found += self.walk(path, ext)
            elif name.lower().endswith(ext):
                found.append(path)
        return found

    def undo_step(self, k):
        """A failed build between a change and its undoing (a header put back
        with its old time), or a tool replaced by another release, in turn."""
        what = ["header-restored", "script-header-restored", "zmount", "linker"][(self.seed + 3 * k) % 4]
        if what == "zmount" and not self.c.zmount_releases:
            what = "linker"
        if what == "header-restored":
            # In 纯净: a debug build's failed compile changes the debug data,
            # which makes the next build compile every source anyway.
            self.debug = False
        # Built first, so that the change and its undoing, or the replaced
        # tool, are all that changed.
        rc, out = self.build()
        self.expect_end(k, f"生成 before {what}", rc, out, True)
        if rc != 0:
            return what
        if what in ("zmount", "linker"):
            (self.c.replace_zmount if what == "zmount" else self.c.replace_linker)(self.tick())
            rc, out = self.build()
            self.judge(k, f"生成 after the {what} was replaced", rc, out)
            return what
        if what == "header-restored":
            # The header of a source that compiles before the last source;
            # the last one broken.
            order = self.walk(self.code, ".zmp")
            broken = order[-1]
            readers = [header for rel, _, header in self.funcs.values() if self.path(rel) in order[:-1]]
            header = self.trng.choice(sorted(set(readers) or self.headers))
            value = self.headers[header]
            path = self.path(header)
            with open(path, "rb") as f:
                kept = f.read()
            stamp = os.stat(path).st_mtime
            self.headers[header] = (value + self.trng.randint(1, 8)) % 10
            self.write_header(header)
        else:
            # res.h, read by app.rc; the script after app.rc broken (the last one).
            order = self.walk(self.res, ".rc")
            broken = order[-1]
            path = self.path("res.h", self.res)
            with open(path, "rb") as f:
                kept = f.read()
            stamp = os.stat(path).st_mtime
            write(path, f"#define IDS_A {self.ids + 50}\n", self.tick())
        with open(broken, "rb") as f:
            whole = f.read()
        broken_stamp = os.stat(broken).st_mtime
        with open(broken, "ab") as f:
            line = '9 RCDATA "no-such-file.bin"\n'
            utf16 = self.rc_encoding == "utf-16" and not broken.endswith("forms.rc")
            f.write(b"@@@\n" if broken.endswith(".zmp") else line.encode("utf-16-le" if utf16 else "ascii"))
        os.utime(broken, (self.tick(), self.clock))
        rc, out = self.build()
        self.expect_end(k, f"生成 with a changed header and {os.path.basename(broken)} broken", rc, out, False)
        # Put back from a copy that keeps its time; the error fixed.
        with open(path, "wb") as f:
            f.write(kept)
        os.utime(path, (stamp, stamp))
        if what == "header-restored":
            self.headers[header] = value
        with open(broken, "wb") as f:
            f.write(whole)
        t = self.tick()
        os.utime(broken, (t, t))
        if broken_stamp == t:
            os.utime(broken, (t + 1, t + 1))
        rc, out = self.build()
        self.judge(k, f"生成 after {what} and the error fixed", rc, out)
        return what

    def run(self, steps, keep_going):
        c = self.c
        rc, out = self.build()
        self.judge(0, "first 生成", rc, out)
        for k in range(1, steps + 1):
            kind = self.step(k)
            if kind == "f7":
                rc, out = self.build("--compile")
                self.expect_end(k, "编译", rc, out, True)
            elif kind == "link":
                self.build("--compile")
                rc, out = self.build("--link")
                self.judge(k, "编译, then 链接程序 in a new session", rc, out)
                continue
            elif kind == "bad-setting":
                mode = self.debug
                field = self.rng.choice(["中间文件输出目录", "执行文件路径"])
                tag = ("调试" if mode else "纯净") + field
                with open(self.zpr(), "rb") as f:
                    saved = f.read()
                # Outputs over files the build did not make: the project and
                # solution files, a data file of the scripts.
                res = os.path.relpath(self.res, self.p).replace("/", "\\")
                res = "" if res == "." else res + "\\"
                values = (["", "obj\\", "<工程>.\\Hello.zpr"] if field == "中间文件输出目录" else
                          ["", "bin\\Hello.exe", "<工程>.\\Hello.zpr", "<工程>..\\方案.zsl", f"<工程>.\\{res}data.bin"])
                self.set_field(tag, self.rng.choice(values))
                rc, out = self.build()
                self.expect_end(k, f"{tag} that names no file or a file of the project", rc, out, False)
                with open(self.zpr(), "wb") as f:
                    f.write(saved)
            elif kind == "tool":
                tool = self.rng.choice(["zml", "link", "dlgsmith"])
                how = self.rng.choice(["crash", "exit3", "absent"] + (["leaves"] if tool == "link" else []))
                c.break_tool(tool, how)
                # a tool that fails must fail the build even when nothing else changed
                self.headers[sorted(self.headers)[0]] += 0
                for h in self.headers:
                    self.write_header(h)
                self.write_rc("app.rc")
                rc, out = self.build("--rebuild" if tool == "link" else "")
                c.restore_tool(tool)
                self.expect_end(k, f"{tool} {how}", rc, out, False)
            if self.form and self.frng.random() < 0.5:
                kind += ", " + self.form_step()
            source = self.source_step(k)
            if source:
                kind += ", " + source
            kind += ", " + self.undo_step(k)
            kind += ", " + self.forms_step(k)
            kind += ", " + self.layout_step(k)
            extra = self.record_step(k)
            kind += ", " + extra
            if self.c.problems and not keep_going:
                return
            rc, out = self.build()
            if extra == "switch" and rc == 0:
                # Back in the mode of the step before with nothing changed
                # since its last build: nothing compiles, nothing links.
                made = [l for l in out.splitlines() if re.match(r"^ *[^\\/ ]+\.(zmp|zam|rc)$", l) or "正在链接" in l]
                if made:
                    self.c.problem(self.seed, k, f"switched back with nothing changed, the build made {made}")
            if os.environ.get("BUILD_GEN_VERBOSE"):
                print(f"-- seed {self.seed} step {k} {kind} ({'debug' if self.debug else 'release'}):\n{out}")
            self.judge(k, f"生成 after {kind}", rc, out)
            if c.problems and not keep_going:
                return
        self.check_run()

    def expect_end(self, k, what, rc, out, success):
        lines = [l for l in out.splitlines() if l.strip()]
        last = lines[-1] if lines else ""
        if success and (rc != 0 or last != OK_END):
            self.c.problem(self.seed, k, f"{what}: expected success, got rc {rc}: {out!r}")
        if not success:
            errors = [l for l in lines[:-1] if not l.startswith("正在") and not re.match(r"^ *[^\\/ ]+\.(zmp|zam|rc)$", l)]
            if rc == 0 or last != FAIL_END or not errors:
                self.c.problem(self.seed, k, f"{what}: expected an error line and the failure end, got rc {rc}: {out!r}")

    def judge_inputs(self, k, what):
        """The files Dlgsmith listed as read for forms.rc are those windres and
        llvm-rc open for the same script (its folder, its includes)."""
        if not self.real_dlgsmith:
            return
        inter, target = self.outputs()
        listed = os.path.join(inter, "forms.res.inputs")
        if not os.path.exists(listed):
            self.c.problem(self.seed, k, f"{what}: Dlgsmith left no list of what it read for forms.rc")
            return
        with open(listed, "rb") as f:
            got = {os.path.normpath(p.replace("\\", "/")) for p in f.read().decode("utf-8").splitlines()}
        script = os.path.join(self.res, "forms.rc")
        for oracle, argv in (("windres", ["i686-w64-mingw32-windres", "-i", script, "-o", "/dev/null"]),
                             ("llvm-rc", ["llvm-rc", "/FO", "/dev/null", "--", script])):
            if not shutil.which(argv[0]):
                continue
            want = opened_files(argv, self.res) | {os.path.normpath(script)}
            if got != want:
                self.c.problem(self.seed, k, f"{what}: Dlgsmith read {sorted(got - want)} that {oracle} does not, "
                                             f"{oracle} {sorted(want - got)} that Dlgsmith does not")

    def compiled_all(self, out):
        """Whether the build compiled every source into new debug data: its
        output names every source, and the .zdb was not there before or was
        made anew. Sources compiled into an older .zdb take their places in
        it after what it holds."""
        said = set(l.strip() for l in out.splitlines())
        anew = not self.zdb_before or any("重新编译全部源文件" in l for l in said)
        return anew and all(name.strip() in said for name in self.breaks)

    def judge(self, k, what, rc, out):
        self.expect_end(k, what, rc, out, True)
        self.check_user_files(k, what)
        if rc != 0:
            return
        self.judge_inputs(k, what)
        full = self.compiled_all(out)
        inc, clean = self.snapshot(full), self.clean_snapshot(full)
        # A clean 重新生成 that skips a linked folder skips it too: what the
        # links hold must be built at all.
        for name in (self.linked_source[:-4] + ".obj", self.linked_script[:-3] + ".res"):
            if inc.get(name) == "missing" and inc.get("program") != "missing":
                self.c.problem(self.seed, k, f"{what}: {name}, of a linked folder, was not built")
        if os.environ.get("BUILD_GEN_VERBOSE"):
            shown = [k + ("(missing)" if inc[k] == "missing" else "") for k in sorted(inc)]
            print(f"   compared: {' '.join(shown)}\n   {inc.get('debugger', '')}")
        for key in sorted(set(inc) | set(clean)):
            if inc.get(key) != clean.get(key):
                if os.environ.get("BUILD_GEN_KEEP"):
                    for tag, snap in (("inc", inc), ("clean", clean)):
                        if isinstance(snap.get(key), bytes):
                            with open(os.path.join(os.environ["BUILD_GEN_KEEP"], f"{tag}.{key}"), "wb") as f:
                                f.write(snap[key])
                self.c.problem(self.seed, k, f"{what}: {key} differs from a clean 重新生成: "
                                             f"{difference(inc.get(key), clean.get(key))}")


def main():
    args = sys.argv[1:]
    if len(args) < 4:
        print(__doc__)
        return 2
    zt, zmldir, ztrun, src = (os.path.abspath(a) for a in args[:4])
    seeds, steps, keep_going, zdbg, dlgsmith, zmount = [1, 2, 3, 5, 7, 33, 40], 10, False, None, None, None
    rest = args[4:]
    while rest:
        a = rest.pop(0)
        if a == "--seeds":
            seeds = [int(s) for s in rest.pop(0).split(",")]
        elif a == "--steps":
            steps = int(rest.pop(0))
        elif a == "--all":
            keep_going = True
        elif a == "--zdbg":
            zdbg = os.path.abspath(rest.pop(0))
        elif a == "--dlgsmith":
            dlgsmith = os.path.abspath(rest.pop(0))
        elif a == "--zmount":
            zmount = os.path.abspath(rest.pop(0))
    for tool in ("lld-link", "llvm-rc", "llvm-readobj", "llvm-dlltool", "iconv", "strace"):
        if not shutil.which(tool):
            print(f"{tool} is not installed")
            return 77
    os.environ["LC_ALL"] = "C"
    root = tempfile.mkdtemp(prefix="build_gen.")
    try:
        check = Check(zt, zmldir, ztrun, src, root, zdbg, dlgsmith, zmount)
        for seed in seeds:
            Project(check, seed).run(steps, keep_going)
            if check.problems and not keep_going:
                break
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{len(check.problems)} difference(s) over seeds {seeds}, {steps} steps each")
    return 1 if check.problems else 0


if __name__ == "__main__":
    sys.exit(main())
