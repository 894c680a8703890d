#!/usr/bin/env bash
# Freeing the document: Dlgsmith -convert t.rc t.res under callgrind on a
# generated script whose dialogs share their control IDs and whose menus
# share their item IDs (bench/dlgsmith_teardown/gen_rc.py), at 500 and 2,000
# dialogs (and menus). Prints the instructions of the whole run and of
# CloseDocument (the tear-down, inclusive), and each one's growth against
# the first size: linear tear-down grows about as the input does (x4).
#
#   bench/dlgsmith_teardown/run.sh [path to the native dlgsmith] [dialogs...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(500 2000)
. "$here/../dlgsmith_common.sh"

printf '%8s %16s %8s %16s %8s\n' dialogs 'run Ir' growth 'tear-down Ir' growth
first_total='' first_close=''
for n in "${sizes[@]}"; do
  python3 "$here/gen_rc.py" "$n" "$work/t$n.rc"
  valgrind --tool=callgrind --callgrind-out-file="$work/cg$n" "$dlgsmith" -convert "$work/t$n.rc" "$work/t$n.res" \
    >/dev/null 2>&1 || echo "failed: $n" >&2
  total=$(callgrind_annotate "$work/cg$n" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); if (!done) print $1; done = 1 }')
  close=$(callgrind_annotate --inclusive=yes "$work/cg$n" 2>/dev/null |
    awk '/dlg::CloseDocument\(\) \[/ { gsub(",", "", $1); if (!done) print $1; done = 1 }')
  [ -n "$first_total" ] || { first_total=$total; first_close=$close; }
  printf '%8d %16s %7.2fx %16s %7.2fx\n' "$n" "$total" "$(echo "$total / $first_total" | bc -l)" \
    "$close" "$(echo "$close / $first_close" | bc -l)"
done
