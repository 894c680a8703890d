"""The build steps the generated debugger checks share: a work folder per
seed with the system libraries, each source compiled with debug information
into one .zdb, the objects linked by lld-link, and the folder kept (--keep)
or removed when the seed is done."""

import os
import shutil
import subprocess


def copy_libs(tools, work):
    """Puts the import libraries that come with ZML into the work folder."""
    libs = os.path.join(os.path.dirname(tools["zml"]), "lib")
    for lib in ("kernel32.lib", "user32.lib"):
        shutil.copy(os.path.join(libs, lib), work)


def compile_source(tool, source, obj, work, debug=True):
    """Compiles one source (ZML or ZASM) into obj, its debug information
    into prog.zdb (without debug information when debug is false: an object
    without line records, as a library built elsewhere); answers the
    finished process. The tools read their arguments as the file system
    names the files (the locale's character set)."""
    zic = os.path.join(os.path.dirname(tool), "language", "default.zic")
    flags = ["-d", "-b", "prog.zdb"] if debug else []
    return subprocess.run([tool, "-s", source, "-l", zic, "-o", obj] + flags, cwd=work, capture_output=True)


def link(objs, work):
    """Links the objects into prog.exe; answers what lld-link said when the
    link fails, else None."""
    r = subprocess.run(["lld-link", "/NOLOGO", "/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE",
                        "/OUT:prog.exe"] + objs + ["kernel32.lib", "user32.lib"], cwd=work, capture_output=True)
    if r.returncode != 0:
        return r.stdout.decode() + r.stderr.decode()
    return None


def finish(work, keep, seed):
    """Copies the work folder to KEEP/seedN when asked to keep it, then
    removes it."""
    if keep:
        dest = os.path.join(keep, "seed%d" % seed)
        shutil.rmtree(dest, ignore_errors=True)
        shutil.copytree(work, dest)
    shutil.rmtree(work, ignore_errors=True)
