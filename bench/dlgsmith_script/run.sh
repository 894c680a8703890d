#!/usr/bin/env bash
# Script conversion: Dlgsmith -convert beside llvm-rc and
# i686-w64-mingw32-windres, in one run, at three sizes of a generated script
# (about 950 KB and 20,000 lines per copy; 1, 3 and 6 copies: 0.9, 2.8 and
# 5.6 MB; more than 6 copies take resource ids past 65535, which llvm-rc refuses).
#
#   .rc -> .res   dlgsmith -convert t.rc d.res, llvm-rc, windres -O res
#   .res -> .res  dlgsmith -convert w.res d2.res, windres -i w.res -O res
#                 (the input is windres's own .res of the same script;
#                 llvm-rc reads no .res, so it has no column there)
#
# Every tool runs once per size under /usr/bin/time: CPU seconds (user +
# system), the ratio peer CPU time / Dlgsmith's (above 1: Dlgsmith is
# faster) and the peak resident memory per line of the script, in KB.
#
#   bench/dlgsmith_script/run.sh [path to the native dlgsmith] [copies...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 3 6)
inc=/usr/share/mingw-w64/include
. "$here/../dlgsmith_common.sh"

# measure NAME COMMAND...: sets cpu_NAME (seconds) and peak_NAME (KB).
measure() {
  local name=$1 out
  shift
  if ! /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1; then
    echo "failed: $*" >&2
  fi
  out=$(tail -n 1 "$work/time")
  read -r u s m <<<"$out"
  printf -v "cpu_$name" '%s' "$(echo "$u + $s" | bc -l)"
  printf -v "peak_$name" '%s' "$m"
}

ratio() { echo "$1 / $2" | bc -l; }  # peer / ours
perline() { echo "$1 / $2" | bc -l; }

printf '%-6s %7s %7s | %-23s | %-23s | %-23s | %-23s | %-23s\n' '' '' '' \
  '.rc->.res: dlgsmith' llvm-rc windres '.res->.res: dlgsmith' windres
printf '%-6s %7s %7s |' copies lines size
for t in 1 2 3 4 5; do printf ' %7s %5s %8s |' 'CPU s' KB/ln ratio; done
echo
for n in "${sizes[@]}"; do
  rc=$work/t$n.rc
  python3 "$here/gen_rc.py" "$n" "$rc"
  size=$(stat -c %s "$rc")
  lines=$(wc -l <"$rc")
  measure d "$dlgsmith" -convert "$rc" "$work/d$n.res"
  measure l llvm-rc -I "$inc" -fo "$work/l$n.res" -- "$rc"
  measure w i686-w64-mingw32-windres -I "$inc" -i "$rc" -O res -o "$work/w$n.res"
  measure dr "$dlgsmith" -convert "$work/w$n.res" "$work/dr$n.res"
  measure wr i686-w64-mingw32-windres -i "$work/w$n.res" -O res -o "$work/wr$n.res"
  # A zero CPU time (too small to measure) counts as 0.01 s.
  for v in d l w dr wr; do
    c=cpu_$v
    [ "$(echo "${!c} > 0" | bc)" = 1 ] || printf -v "cpu_$v" '0.01'
  done
  printf '%-6s %7d %6dK | %7.2f %5.2f %8s | %7.2f %5.2f %7.2fx | %7.2f %5.2f %7.2fx | %7.2f %5.2f %8s | %7.2f %5.2f %7.2fx |\n' \
    "$n" "$lines" $((size / 1024)) \
    "$cpu_d" "$(perline "$peak_d" "$lines")" "" \
    "$cpu_l" "$(perline "$peak_l" "$lines")" "$(ratio "$cpu_l" "$cpu_d")" \
    "$cpu_w" "$(perline "$peak_w" "$lines")" "$(ratio "$cpu_w" "$cpu_d")" \
    "$cpu_dr" "$(perline "$peak_dr" "$lines")" "" \
    "$cpu_wr" "$(perline "$peak_wr" "$lines")" "$(ratio "$cpu_wr" "$cpu_dr")"
  rm -f "$work"/*"$n".res "$rc"
done
