#!/usr/bin/env python3
"""scripts/check-layers on a copy of the layered folders: passes as they are,
and fails, naming the file and line, on each include planted against the
order (up, across to a sibling, out of the layers) and on a source folder
that has no line in its order.

    planted.py SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (file that gets the include, included text, what the report must say)
PLANTS = [
    ("dlgsmith/model/resource.h", "dlgsmith/kinds/accelerator.h", "points up to kinds"),
    ("dlgsmith/codecs/imagekit.h", "dlgsmith/model/resource.h", "points across to model"),
    ("dlgsmith/windows/kit/window.h", "dlgsmith/update/signature.h", "points across to update"),
    ("ide/framework/anchors.h", "ide/workspace/model/editorconfig.h", "points across to workspace/model"),
    ("ide/debugger/debugger.h", "ide/debugger/ui/hexview.h", "points up to debugger/ui"),
    ("zml/lexer.h", "zasm/lexer.h", "points across to zasm"),
    ("foundation/options.h", "x86/encoder.h", "points up to x86"),
    ("port/port.h", "tests/support/zt_run.h", "which is in no layer"),
]


SOURCE_ENDINGS = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inc", ".rc", ".rh")


def only_sources(folder, names):
    """What the copy leaves out: every file but sources and build files."""
    return [n for n in names if os.path.isfile(os.path.join(folder, n)) and
            not n.endswith(SOURCE_ENDINGS) and n != "CMakeLists.txt"]


def run(tree):
    r = subprocess.run([sys.executable, os.path.join(tree, "scripts", "check-layers"), tree],
                       capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def main():
    source = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="check_layers_")
    failures = []
    try:
        tree = os.path.join(work, "tree")
        os.makedirs(os.path.join(tree, "scripts"))
        shutil.copy(os.path.join(source, "CMakeLists.txt"), tree)
        shutil.copy(os.path.join(source, "scripts", "check-layers"), os.path.join(tree, "scripts"))
        for folder in ("port", "foundation", "x86", "zmount", "dzasm", "zml", "zasm", "docking", "ide",
                       "dlgsmith"):
            shutil.copytree(os.path.join(source, folder), os.path.join(tree, folder),
                            ignore=only_sources)
        os.makedirs(os.path.join(tree, "tests", "support"))
        open(os.path.join(tree, "tests", "support", "zt_run.h"), "w").close()

        rc, out = run(tree)
        if rc != 0:
            failures.append("the unchanged copy fails (%d):\n%s" % (rc, out))

        for path, included, expect in PLANTS:
            full = os.path.join(tree, path)
            with open(full, encoding="utf-8") as f:
                original = f.read()
            line = original.count("\n") + 1
            with open(full, "w", encoding="utf-8") as f:
                f.write(original + '#include "%s"\n' % included)
            rc, out = run(tree)
            with open(full, "w", encoding="utf-8") as f:
                f.write(original)
            where = "%s:%d:" % (path, line)
            if rc != 1 or where not in out or expect not in out:
                failures.append("%s including %s: exit %d, expected 1 with \"%s ... %s\":\n%s" %
                                (path, included, rc, where, expect, out))

        # A new source folder without a line in its order.
        extra = os.path.join(tree, "dlgsmith", "newpart")
        os.makedirs(extra)
        with open(os.path.join(extra, "part.cpp"), "w") as f:
            f.write('#include "dlgsmith/model/resource.h"\n')
        rc, out = run(tree)
        if rc != 1 or "dlgsmith/newpart/part.cpp: in no layer" not in out:
            failures.append("a folder without a line: exit %d:\n%s" % (rc, out))
        shutil.rmtree(extra)

        # An order naming a folder that is not there cannot be read.
        top = os.path.join(tree, "CMakeLists.txt")
        with open(top, encoding="utf-8") as f:
            text = f.read()
        with open(top, "w", encoding="utf-8") as f:
            f.write(text.replace("# layer: x86\n", "# layer: x86\n# layer: | nowhere\n"))
        rc, out = run(tree)
        if rc != 2 or "nowhere is not a folder" not in out:
            failures.append("an order naming a missing folder: exit %d:\n%s" % (rc, out))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("planted: " + f)
    if failures:
        sys.exit(1)
    print("planted: %d planted includes reported" % len(PLANTS))


if __name__ == "__main__":
    main()
