#!/usr/bin/env bash
# Kinds with a model: Dlgsmith (-convert in.res out.res) against
# i686-w64-mingw32-windres (-i in.res -O res -o out.res) on a generated .res
# with 65,536 strings, 2,000 menus, 200 accelerator tables and 500 icon
# groups (a DIB and a PNG image each); then string
# block building for 16k against 64k strings. One run each.
#
#   bench/dlgsmith_kinds/run.sh [path to the native dlgsmith]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
windres=i686-w64-mingw32-windres
. "$here/../dlgsmith_common.sh"

python3 "$here/gen_kinds.py" 65536 2000 200 "$work/x.res" 500
d=$(seconds "$dlgsmith" -convert "$work/x.res" "$work/d.res")
w=$(seconds "$windres" -i "$work/x.res" -O res -o "$work/w.res")
printf 'mixed (%s bytes): dlgsmith %.3fs  windres %.3fs\n' "$(stat -c %s "$work/x.res")" "$d" "$w"
for n in 16384 65536; do
  python3 "$here/gen_kinds.py" "$n" 0 0 "$work/s$n.res"
  t=$(seconds "$dlgsmith" -convert "$work/s$n.res" "$work/o$n.res")
  printf 'strings %6d: dlgsmith %.3fs\n' "$n" "$t"
done
