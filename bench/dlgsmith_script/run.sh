#!/usr/bin/env bash
# Script conversion: Dlgsmith (-convert t.rc t.res) beside llvm-rc and
# i686-w64-mingw32-windres on a generated ~870 KB script, and on the same
# script four times over (linear growth), one run each.
#
#   bench/dlgsmith_script/run.sh [path to the native dlgsmith]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
. "$here/../dlgsmith_common.sh"

printf '%-8s %9s %10s %10s %10s\n' copies size dlgsmith llvm-rc windres
for n in 1 4; do
  python3 "$here/gen_rc.py" "$n" "$work/t$n.rc"
  size=$(stat -c %s "$work/t$n.rc")
  d=$(seconds "$dlgsmith" -convert "$work/t$n.rc" "$work/d$n.res")
  l=$(seconds llvm-rc -I /usr/share/mingw-w64/include -fo "$work/l$n.res" -- "$work/t$n.rc")
  w=$(seconds i686-w64-mingw32-windres -I /usr/share/mingw-w64/include -i "$work/t$n.rc" -O res -o "$work/w$n.res")
  printf '%-8s %8dK %9.3fs %9.3fs %9.3fs\n' "$n" $((size / 1024)) "$d" "$l" "$w"
done
