#!/usr/bin/env python3
"""Output identity of ZASM: assembles the example programs, a corpus program
and three generated programs (the benchmark's generators), with and without
--debug, and compares a digest of each object file and debug data file with
the digests in golden.txt.

The digests leave out what legitimately differs from one build or run to the
next, as ZML's identity check does (the object canonical form both use is
in tests/support/identity_common.py): the object's time stamp, the file
offsets inside it and the build folder's path, which becomes "<ZML>".

    identity.py --zasm ZASM [--update]

--update rewrites golden.txt from the current assembler (only after checking
that a change of output is intended).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# The shared part, imported without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from identity_common import canonical_object, digest, finish, windows_path  # noqa: E402

GOLDEN = os.path.join(HERE, "golden.txt")
EXAMPLES = ["hello", "loops", "structs", "window"]
CORPUS = ["forms"]
GENERATED = [("gen_prog.py", "prog"), ("gen_code.py", "code"), ("gen_data.py", "data")]
GENERATED_LINES = 2000


def assemble(zasm, language, src, debug, tool_dir):
    stem = os.path.splitext(src)[0]
    obj, zdb = stem + ".obj", stem + ".zdb"
    for f in (obj, zdb):
        if os.path.exists(f):
            os.remove(f)
    argv = [zasm, "-s", os.path.basename(src), "-l", language, "-o", os.path.basename(obj)]
    if debug:
        argv += ["-d", "-b", os.path.basename(zdb)]
    run = subprocess.run(argv, cwd=os.path.dirname(src), capture_output=True)
    if run.returncode != 0:
        sys.exit("identity: %s exited with %d:\n%s" %
                 (" ".join(argv), run.returncode, run.stdout.decode("gbk", "replace")))
    with open(obj, "rb") as f:
        results = [digest(canonical_object(f.read(), tool_dir))]
    if debug:
        with open(zdb, "rb") as f:
            results.append(digest(f.read().replace(tool_dir, b"<ZML>")))
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zasm", required=True)
    ap.add_argument("--update", action="store_true")
    args = ap.parse_args()
    zasm = os.path.abspath(args.zasm)
    zdir = os.path.dirname(zasm)
    tool_dir = windows_path(zdir)
    default = os.path.join(zdir, "language", "default.zic")
    ascii_zic = os.path.join(zdir, "ascii.zic")
    got = {}
    work = tempfile.mkdtemp(prefix="zasm_identity_")
    try:
        programs = []
        for name in EXAMPLES:
            shutil.copy(os.path.join(ROOT, "examples", name + ".zam"), work)
            programs.append((name, default))
        shutil.copy(os.path.join(ROOT, "examples", "print.zah"), work)
        for name in CORPUS:
            shutil.copy(os.path.join(ROOT, "fuzz", "zasm_source", "corpus", name + ".zam"), work)
            programs.append((name, ascii_zic))
        for script, name in GENERATED:
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "zasm", script),
                            str(GENERATED_LINES), work], check=True, stdout=subprocess.DEVNULL)
            programs.append((name, ascii_zic))
        for name, language in programs:
            src = os.path.join(work, name + ".zam")
            for debug in (False, True):
                sums = assemble(zasm, language, src, debug, tool_dir)
                tag = name + (" --debug" if debug else "")
                got[tag + " obj"] = sums[0]
                if debug:
                    got[tag + " zdb"] = sums[1]
    finally:
        shutil.rmtree(work, ignore_errors=True)

    finish(got, GOLDEN, args.update,
           "# Digests of ZASM's output (identity.py); regenerate with --update only\n"
           "# when a change of output is intended.\n")


if __name__ == "__main__":
    main()
