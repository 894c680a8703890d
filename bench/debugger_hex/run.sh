#!/bin/sh
# Debugger window benchmarks (see CMakeLists.txt). bench/debugger_hex/run.sh [build-folder]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
work="$build/bench/debugger_hex/work"
bench="$build/bench/debugger_hex/bench_debugger_hex"
[ -x "$bench" ] || { echo "debugger_hex: build bench_debugger_hex first (cmake --build $build --target bench_debugger_hex)" >&2; exit 2; }
mkdir -p "$work"
cd "$work"
head -c 16777216 /dev/urandom > bytes.bin

echo "== hex copy text of a 16 MB selection against od -An -v -tx1"
"$bench" copy bytes.bin copy.txt
t0=$(date +%s.%N)
od -An -v -tx1 bytes.bin > od.txt
t1=$(date +%s.%N)
awk "BEGIN { printf \"od -An -v -tx1: %.1f ms\n\", ($t1 - $t0) * 1000 }"
# The same dump up to case and spacing.
norm() { tr 'a-f' 'A-F' < "$1" | tr -s ' \n' '\n\n' | sed '/^$/d'; }
if [ "$(norm copy.txt | md5sum)" = "$(norm od.txt | md5sum)" ]; then echo "dumps agree"; else echo "dumps DIFFER"; exit 1; fi

echo "== watch rows of arrays of structures"
"$bench" watch 10000
"$bench" watch 100000

echo "== linking debug records"
"$bench" link 16000
"$bench" link 160000
