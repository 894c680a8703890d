#!/usr/bin/env bash
# PE images: load and rewrite of a large 32-bit DLL (lld-linked from the
# generated .res of bench/dlgsmith_res) with Dlgsmith (-convert big.dll
# out.dll), side by side with llvm-readobj --coff-resources big.dll, on 5 MB
# and 20 MB, one run each.
#
#   bench/dlgsmith_pe/run.sh [path to the native dlgsmith]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
. "$here/../dlgsmith_common.sh"

printf '%-8s %12s %14s %8s\n' size dlgsmith llvm-readobj ratio
for mb in 5 20; do
  python3 "$here/../dlgsmith_res/gen_res.py" "$mb" "$work/in$mb.res" >/dev/null
  lld-link /dll /noentry /machine:x86 "/out:$work/big$mb.dll" "$work/in$mb.res" >/dev/null
  d=$(seconds "$dlgsmith" -convert "$work/big$mb.dll" "$work/out$mb.dll")
  r=$(seconds llvm-readobj --coff-resources "$work/big$mb.dll")
  printf '%-8s %11.3fs %13.3fs %8.2f\n' "${mb}MB" "$d" "$r" "$(echo "$r / $d" | bc -l)"
done
