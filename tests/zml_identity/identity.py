#!/usr/bin/env python3
"""Output identity of ZML: compiles the example programs and a small generated
program, with and without --debug, and the examples one after another into
one project's debug data, and compares a digest of each object file and
debug data file with the digests in golden.txt.

The digests leave out what legitimately differs from one build or run to the
next: the object's time stamp, the file offsets inside the object (the
.drectve section names libraries by the build folder's path, so its length
moves everything after it) and that path itself, in the object and in the
debug data, which becomes "<ZML>".

    identity.py --zml ZML [--update]

--update rewrites golden.txt from the current compiler (only after checking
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
EXAMPLES = ["hello", "loops", "structs", "float", "window", "form"]
EXIT_CODES = {"form": 1}  # a form block was compiled
GENERATED_LINES = 3000


def compile_one(zml, language, src, debug, zml_dir, expect):
    stem = os.path.splitext(src)[0]
    obj, zdb = stem + ".obj", stem + ".zdb"
    for f in (obj, zdb):
        if os.path.exists(f):
            os.remove(f)
    argv = [zml, "-s", os.path.basename(src), "-l", language, "-o", os.path.basename(obj)]
    if debug:
        argv += ["-d", "-b", os.path.basename(zdb)]
    run = subprocess.run(argv, cwd=os.path.dirname(src), capture_output=True)
    if run.returncode != expect:
        sys.exit("identity: %s exited with %d (expected %d):\n%s" %
                 (" ".join(argv), run.returncode, expect, run.stdout.decode("gbk", "replace")))
    with open(obj, "rb") as f:
        results = [digest(canonical_object(f.read(), zml_dir))]
    if debug:
        with open(zdb, "rb") as f:
            results.append(digest(f.read().replace(zml_dir, b"<ZML>")))
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zml", required=True)
    ap.add_argument("--update", action="store_true")
    args = ap.parse_args()
    zml = os.path.abspath(args.zml)
    zdir = os.path.dirname(zml)
    zml_dir = windows_path(zdir)
    got = {}
    work = tempfile.mkdtemp(prefix="zml_identity_")
    try:
        for name in EXAMPLES:
            shutil.copy(os.path.join(ROOT, "examples", name + ".zmp"), work)
        shutil.copy(os.path.join(ROOT, "examples", "print.zmh"), work)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "zml_compile", "gen.py"),
                        "--lines", str(GENERATED_LINES), "--zml", os.path.join(work, "generated.zmp"),
                        "--c", os.path.join(work, "generated.c")], check=True, stderr=subprocess.DEVNULL)
        programs = [(n, os.path.join(zdir, "language", "default.zic")) for n in EXAMPLES]
        programs.append(("generated", os.path.join(zdir, "language", "english.zic")))
        for name, language in programs:
            src = os.path.join(work, name + ".zmp")
            for debug in (False, True):
                sums = compile_one(zml, language, src, debug, zml_dir, EXIT_CODES.get(name, 0))
                tag = name + (" --debug" if debug else "")
                got[tag + " obj"] = sums[0]
                if debug:
                    got[tag + " zdb"] = sums[1]
        # One project's compiles into one debug-data file, as a build makes
        # them: each merges into what the ones before it left (its object
        # names its files by the file's list), then the first two again
        # (their elements in the middle of the file).
        language = os.path.join(zdir, "language", "default.zic")
        for k, name in enumerate(EXAMPLES + EXAMPLES[:2]):
            argv = [zml, "-s", name + ".zmp", "-l", language, "-o", name + ".obj", "-d", "-b", "project.zdb"]
            run = subprocess.run(argv, cwd=work, capture_output=True)
            if run.returncode != EXIT_CODES.get(name, 0):
                sys.exit("identity: %s exited with %d:\n%s" %
                         (" ".join(argv), run.returncode, run.stdout.decode("gbk", "replace")))
            with open(os.path.join(work, name + ".obj"), "rb") as f:
                got["project %d %s obj" % (k, name)] = digest(canonical_object(f.read(), zml_dir))
        with open(os.path.join(work, "project.zdb"), "rb") as f:
            got["project zdb"] = digest(f.read().replace(zml_dir, b"<ZML>"))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    finish(got, GOLDEN, args.update,
           "# Digests of ZML's output (identity.py); regenerate with --update only\n"
           "# when a change of output is intended.\n")


if __name__ == "__main__":
    main()
