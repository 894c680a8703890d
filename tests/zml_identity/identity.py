#!/usr/bin/env python3
"""Output identity of ZML: compiles the example programs and a small generated
program, with and without --debug, and compares a digest of each object file
and debug data file with the digests in golden.txt.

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
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GOLDEN = os.path.join(HERE, "golden.txt")
EXAMPLES = ["hello", "loops", "structs", "float", "window", "form"]
EXIT_CODES = {"form": 1}  # a form block was compiled
GENERATED_LINES = 3000


def windows_path(path):
    return path.replace("/", "\\").encode("ascii")


def canonical_object(data, zml_dir):
    """The object without time stamp and file offsets, the zml folder masked."""
    machine, nsect, _stamp, symptr, nsym, optsize, chars = struct.unpack_from("<HHIIIHH", data, 0)
    out = [struct.pack("<HHIHH", machine, nsect, nsym, optsize, chars)]
    pos = 20 + optsize
    drectve = 0
    for i in range(nsect):
        (name, vsize, vaddr, rawsize, rawptr, relptr, _lineptr, nrel, nline,
         schars) = struct.unpack_from("<8sIIIIIIHHI", data, pos + 40 * i)
        raw = data[rawptr:rawptr + rawsize] if rawptr else b""
        if name.rstrip(b"\0") == b".drectve":
            drectve = i + 1
            raw = raw.replace(zml_dir, b"<ZML>")
            rawsize = len(raw)
        out.append(struct.pack("<8sIIIHHI", name, vsize, vaddr, rawsize, nrel, nline, schars))
        out.append(raw)
        out.append(data[relptr:relptr + 10 * nrel] if relptr else b"")
    # The symbol table, where the .drectve section's own symbol gives its
    # length and checksum in the auxiliary record (masked), then the string table.
    table = bytearray(data[symptr:symptr + 18 * nsym])
    i = 0
    while i < nsym:
        section, naux = struct.unpack_from("<h", table, 18 * i + 12)[0], table[18 * i + 17]
        if naux and section == drectve:
            table[18 * (i + 1):18 * (i + 1) + 4] = b"\0" * 4
            table[18 * (i + 1) + 8:18 * (i + 1) + 12] = b"\0" * 4
        i += 1 + naux
    out.append(bytes(table))
    out.append(data[symptr + 18 * nsym:])
    return b"".join(out)


def digest(data):
    return hashlib.sha256(data).hexdigest()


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
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if args.update:
        with open(GOLDEN, "w") as f:
            f.write("# Digests of ZML's output (identity.py); regenerate with --update only\n"
                    "# when a change of output is intended.\n")
            for key, value in got.items():
                f.write("%s %s\n" % (value, key))
        print("identity: wrote %d digests to %s" % (len(got), GOLDEN))
        return
    want = {}
    with open(GOLDEN) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                value, key = line.rstrip("\n").split(" ", 1)
                want[key] = value
    bad = [k for k in sorted(set(want) | set(got)) if want.get(k) != got.get(k)]
    for k in bad:
        print("identity: %s differs (golden %s, now %s)" % (k, want.get(k), got.get(k)))
    if bad:
        sys.exit(1)
    print("identity: %d outputs identical" % len(got))


if __name__ == "__main__":
    main()
