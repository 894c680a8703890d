#!/usr/bin/env python3
"""Output identity of Dlgsmith's conversions: runs -convert from the test
scripts, the fixtures and generated inputs (the benchmarks' generators: a
script and two .res files) to .res, .rc and .c, and compares a digest of every
file each run writes with the digests in golden.txt.

Each run works in a fresh copy of the input's folder, so that includes and
payload files are found and the files a run writes (the output, a header)
are told apart from the inputs. The scratch folder's path, in either
spelling, becomes "<DIR>" before digesting, and the program's folder
"<PROGRAM>".

    identity.py --dlgsmith DLGSMITH [--update]

--update rewrites golden.txt from the current program (only after checking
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
from identity_common import digest, finish  # noqa: E402

GOLDEN = os.path.join(HERE, "golden.txt")
# (folder to copy, input file name) of the checked-in inputs.
FIXTURES = [
    ("tests/dlgsmith/fixtures", "app.rc"),
    ("tests/dlgsmith/fixtures", "dialogs.rc"),
    ("tests/dlgsmith/fixtures/kinds", "kinds.rc"),
    ("tests/dlgsmith/fixtures/kinds", "menuex.rc"),
    ("tests/dlgsmith/fixtures/kinds", "pictures.rc"),
    ("tests/dlgsmith/scripts", "menuex.rc"),
    ("tests/dlgsmith/scripts", "utf8.rc"),
]
OUTPUTS = ["res", "rc", "c"]


def convert(dlgsmith, folder, name, out_ext, work):
    """Digests of the files one conversion writes, keyed by their names."""
    run_dir = os.path.join(work, "run")
    shutil.rmtree(run_dir, ignore_errors=True)
    shutil.copytree(folder, run_dir)
    before = set(os.listdir(run_dir))
    out = "out." + out_ext
    argv = [dlgsmith, "-convert", os.path.join(run_dir, name), out]
    run = subprocess.run(argv, cwd=run_dir, capture_output=True)
    if run.returncode != 0:
        sys.exit("identity: %s exited with %d:\n%s" %
                 (" ".join(argv), run.returncode, (run.stdout + run.stderr).decode("utf-8", "replace")))
    results = {}
    slash = run_dir.encode()
    backslash = run_dir.replace("/", "\\").encode()
    # The headers shipped beside the program (a compile's list of what it
    # read names them) lie wherever the build is.
    program = os.path.dirname(dlgsmith).replace("/", "\\").encode()
    for f in sorted(os.listdir(run_dir)):
        path = os.path.join(run_dir, f)
        if os.path.isdir(path):
            continue
        if f in before and f != out:
            with open(os.path.join(run_dir, f), "rb") as h:
                data = h.read()
            with open(os.path.join(folder, f), "rb") as h:
                if h.read() == data:
                    continue
        with open(path, "rb") as h:
            data = h.read()
        results[f] = digest(data.replace(backslash, b"<DIR>").replace(slash, b"<DIR>").replace(program, b"<PROGRAM>"))
    # Payload files written beside a script (icons, data) make one digest;
    # the list of the files a compile read stands on its own.
    payloads = sorted(f for f in results if f != out and not f.endswith((".h", ".inputs")))
    if payloads:
        combined = "".join("%s %s\n" % (f, results.pop(f)) for f in payloads)
        results["%d payload files" % len(payloads)] = digest(combined.encode())
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dlgsmith", required=True)
    ap.add_argument("--update", action="store_true")
    args = ap.parse_args()
    dlgsmith = os.path.abspath(args.dlgsmith)
    got = {}
    work = tempfile.mkdtemp(prefix="dlgsmith_identity_")
    try:
        inputs = [(os.path.join(ROOT, d), n, d + "/" + n) for d, n in FIXTURES]
        gen = os.path.join(work, "gen")
        os.mkdir(gen)
        # A generated script (one copy, about 20,000 lines, several headers'
        # worth of kinds) and two generated .res files.
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "dlgsmith_script", "gen_rc.py"),
                        "1", os.path.join(gen, "script.rc")], check=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "dlgsmith_kinds", "gen_kinds.py"),
                        "3000", "40", "20", os.path.join(gen, "kinds.res"), "8"], check=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "dlgsmith_res", "gen_res.py"),
                        "1", os.path.join(gen, "data.res")], check=True, stdout=subprocess.DEVNULL)
        inputs += [(gen, n, "generated/" + n) for n in ("script.rc", "kinds.res", "data.res")]
        # The .res that Dlgsmith makes of the generated script, read back.
        got_res = os.path.join(work, "script_res")
        os.mkdir(got_res)
        subprocess.run([dlgsmith, "-convert", os.path.join(gen, "script.rc"),
                        os.path.join(got_res, "script.res")], check=True, capture_output=True)
        inputs.append((got_res, "script.res", "generated/script.rc.res"))
        for folder, name, tag in inputs:
            for ext in OUTPUTS:
                for f, value in convert(dlgsmith, folder, name, ext, work).items():
                    got["%s -> %s %s" % (tag, ext, f)] = value
    finally:
        shutil.rmtree(work, ignore_errors=True)

    finish(got, GOLDEN, args.update,
           "# Digests of Dlgsmith's -convert outputs (identity.py); regenerate with\n"
           "# --update only when a change of output is intended.\n")


if __name__ == "__main__":
    main()
