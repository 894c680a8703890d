"""What the output identity checks share (tests/*_identity/identity.py): the
digest of an output, the canonical form of a COFF object, and checking the
digests against golden.txt or rewriting it.

A check imports it from here by its own location:

    sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
    from identity_common import digest, finish  # noqa: E402
"""
import hashlib
import struct
import sys


def digest(data):
    return hashlib.sha256(data).hexdigest()


def windows_path(path):
    return path.replace("/", "\\").encode("ascii")


def canonical_object(data, tool_dir):
    """The object without time stamp and file offsets, the tool's folder masked.

    The .drectve section names libraries by the build folder's path, so its
    length moves everything after it: the offsets are left out and the path
    becomes "<ZML>"."""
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
            raw = raw.replace(tool_dir, b"<ZML>")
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


def finish(got, golden, update, header):
    """With `update`, rewrites golden.txt: `header` (its comment lines), then
    a line "DIGEST NAME" per output in the order run. Otherwise compares the
    digests with golden.txt, names every one that differs or is missing on
    either side, and exits with 1 when any did."""
    if update:
        with open(golden, "w") as f:
            f.write(header)
            for key, value in got.items():
                f.write("%s %s\n" % (value, key))
        print("identity: wrote %d digests to %s" % (len(got), golden))
        return
    want = {}
    with open(golden) as f:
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
