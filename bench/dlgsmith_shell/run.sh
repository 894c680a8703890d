#!/usr/bin/env bash
# Dlgsmith.exe under wine64 and Xvfb, timed by its test hook: start-up to
# the first idle moment (empty, and with a 5,000-resource .res named on the
# command line), and the resource tree's fill for 1,250 and 5,000 resources
# (growth should be linear). One run; prints the figures.
#
#   bench/dlgsmith_shell/run.sh [win64-build-folder]
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
for need in "${1:-$repo/build/win64}"/dlgsmith/Dlgsmith.exe "${1:-$repo/build/win64}"/wine/prefix /usr/lib/wine/wine64 "$(command -v xvfb-run || echo xvfb-run)"; do
  [ -e "$need" ] || { echo "dlgsmith_shell: $need is missing: this needs the win64 build (cmake --preset win64 && cmake --build build/win64), the wine prefix that scripts/wine-smoke makes under <build>/wine, wine64 and xvfb-run" >&2; exit 2; }
done
build=$(cd "${1:-$repo/build/win64}" && pwd)
work=$build/wine
dir=$work/bench-shell
rm -rf "$dir"
mkdir -p "$dir"
cp "$build/dlgsmith/Dlgsmith.exe" "$dir/"
export LANG=zh_CN.UTF-8 WINEDEBUG=-all WINEPREFIX=$work/prefix WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$work/locale" ] && export LOCPATH=$work/locale

# N user resources of type 300 with 16 bytes each, numbered names.
python3 - "$dir" <<'PY'
import struct, sys
def entry(type_id, name_id, data):
    header = struct.pack('<II', len(data), 32) + struct.pack('<HHHH', 0xFFFF, type_id, 0xFFFF, name_id)
    header += struct.pack('<IHHII', 0, 0x1030, 1033, 0, 0)
    return header + data + b'\0' * (-len(data) % 4)
for n in (1250, 5000):
    out = struct.pack('<II', 0, 32) + struct.pack('<HHHH', 0xFFFF, 0, 0xFFFF, 0) + b'\0' * 16
    out += b''.join(entry(300, i + 1, bytes(range(16))) for i in range(n))
    open('%s/r%d.res' % (sys.argv[1], n), 'wb').write(out)
PY

run() {  # run NAME SCRIPT-TEXT [ARGS]
  printf "$2" >"$dir/$1.txt"
  (cd "$dir" && DLGSMITH_TEST_SCRIPT=$1.txt timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
     /usr/lib/wine/wine64 Dlgsmith.exe ${3:-} >/dev/null 2>&1)
  grep -E '^(startup|open)' "$dir/$1.log" | sed "s/^/$1: /"
}
run empty 'dump-log empty.log\nquit\n'
run fill1250 'open r1250.res\ndump-log fill1250.log\nquit\n'
run fill5000 'open r5000.res\ndump-log fill5000.log\nquit\n'
run start5000 'dump-log start5000.log\nquit\n' r5000.res
