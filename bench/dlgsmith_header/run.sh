#!/usr/bin/env bash
# The resource header's merge (bench_dlgsmith_header: 16k and 64k "#ifndef"
# defaults, 20k and 80k definitions two thirds renumbered) and the load of
# a script whose dialogs come in the reverse of the resource order, at 1x
# and 4x the dialogs: Dlgsmith -convert .rc -> .res, wall seconds of one run.
#
#   bench/dlgsmith_header/run.sh [native build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/native}
. "$here/../dlgsmith_common.sh"
"$build/bench/dlgsmith_header/bench_dlgsmith_header"
for n in 5000 20000; do
  python3 - "$n" > "$work/r$n.rc" <<'PY'
import sys
n = int(sys.argv[1])
print('#include <windows.h>')
for k in range(n, 0, -1):
    print(f'D{k:06d} DIALOG 0, 0, 100, 50\nBEGIN\n  LTEXT "x", -1, 2, 2, 20, 8\nEND')
PY
  s=$(seconds "$build/dlgsmith/dlgsmith" -convert "$work/r$n.rc" "$work/r$n.res")
  printf 'load of %6d dialogs in reverse order: %.3fs\n' "$n" "$s"
done
