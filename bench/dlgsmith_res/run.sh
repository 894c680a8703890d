#!/usr/bin/env bash
# .res round trip: Dlgsmith (-convert in.res out.res) against
# i686-w64-mingw32-windres (-i in.res -O res -o out.res), on generated files
# of 5 MB and 20 MB, one run each, side by side.
#
#   bench/dlgsmith_res/run.sh [path to the native dlgsmith]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
windres=i686-w64-mingw32-windres
. "$here/../dlgsmith_common.sh"

printf '%-8s %12s %12s %8s\n' size dlgsmith windres ratio
for mb in 5 20; do
  python3 "$here/gen_res.py" "$mb" "$work/in$mb.res" >/dev/null
  d=$(seconds "$dlgsmith" -convert "$work/in$mb.res" "$work/d$mb.res")
  w=$(seconds "$windres" -i "$work/in$mb.res" -O res -o "$work/w$mb.res")
  printf '%-8s %11.3fs %11.3fs %8.2f\n' "${mb}MB" "$d" "$w" "$(echo "$w / $d" | bc -l)"
  cmp -s <(stat -c %s "$work/d$mb.res") <(stat -c %s "$work/w$mb.res") || echo "  (sizes differ: $(stat -c %s "$work/d$mb.res") vs $(stat -c %s "$work/w$mb.res"))"
done
