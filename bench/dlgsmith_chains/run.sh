#!/usr/bin/env bash
# Headers of chained IDs: Dlgsmith -convert .rc -> .res of gen_chains.py's
# scripts (one chain N deep read by 60 dialogs; 50 x N IDs in chains of
# 120) at several sizes, beside windres: wall seconds of one run each, and
# Dlgsmith's growth against the first size (linear: as N grows).
#
#   bench/dlgsmith_chains/run.sh [path to the native dlgsmith] [sizes...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(25 50 100 200)
inc=/usr/share/mingw-w64/include
. "$here/../dlgsmith_common.sh"

printf '%6s | %10s %8s %10s | %10s %8s %10s\n' N 'deep s' growth windres 'wide s' growth windres
first_deep='' first_wide=''
for n in "${sizes[@]}"; do
  python3 "$here/gen_chains.py" "$n" "$work/$n"
  d=$(seconds "$dlgsmith" -convert "$work/$n/deep.rc" "$work/$n/deep.res")
  w=$(seconds "$dlgsmith" -convert "$work/$n/wide.rc" "$work/$n/wide.res")
  dw=$(cd "$work/$n" && seconds i686-w64-mingw32-windres -I "$inc" -i deep.rc -O res -o deep.w.res)
  ww=$(cd "$work/$n" && seconds i686-w64-mingw32-windres -I "$inc" -i wide.rc -O res -o wide.w.res)
  [ -n "$first_deep" ] || { first_deep=$d; first_wide=$w; }
  printf '%6d | %10.3f %7.2fx %10.3f | %10.3f %7.2fx %10.3f\n' "$n" "$d" "$(echo "$d / $first_deep" | bc -l)" "$dw" \
    "$w" "$(echo "$w / $first_wide" | bc -l)" "$ww"
  rm -rf "${work:?}/$n"
done
