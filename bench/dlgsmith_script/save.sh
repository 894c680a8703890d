#!/usr/bin/env bash
# The script save on its own: Dlgsmith -convert t.rc out.rc on the
# generated script of run.sh (gen_rc.py) at 1 and 2 copies, 7-bit and with
# a "#pragma code_page(1252)" and a character above 7Fh in every caption
# (which runs the code page checks). Prints the instructions spent in
# SaveScript (callgrind, inclusive; the load is left out), those of the
# whole run (the script's read, its pragma scan and the save) and the wall
# seconds of one whole run. Two builds compare by their instruction
# counts: run it with each one's dlgsmith.
#
#   bench/dlgsmith_script/save.sh [path to the native dlgsmith] [copies...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 2)
. "$here/../dlgsmith_common.sh"

printf '%6s %-6s %16s %16s %8s\n' copies text 'save Ir' 'run Ir' 'run s'
for n in "${sizes[@]}"; do
  python3 "$here/gen_rc.py" "$n" "$work/a$n.rc"
  { printf '#pragma code_page(1252)\r\n'; sed 's/"Dialog /"Di\xe0log /' "$work/a$n.rc"; } > "$work/b$n.rc"
  for kind in a b; do
    rc=$work/$kind$n.rc
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" \
      "$dlgsmith" -convert "$rc" "$work/out.rc" >/dev/null 2>&1 || echo "failed: $rc" >&2
    total=$(callgrind_annotate "$work/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
    ir=$(callgrind_annotate --inclusive=yes "$work/cg" 2>/dev/null |
      awk '/SaveScript/ && !done { gsub(",", "", $1); print $1; done = 1 }')
    s=$(seconds "$dlgsmith" -convert "$rc" "$work/out.rc")
    printf '%6d %-6s %16s %16s %8.3f\n' "$n" "$([ $kind = a ] && echo 7-bit || echo 1252)" "$ir" "$total" "$s"
  done
done
