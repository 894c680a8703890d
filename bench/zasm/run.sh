#!/bin/sh
# ZASM against nasm, yasm and llvm-mc (see bench.py).
#   bench/zasm/run.sh [build-folder] [bench.py options]    (--mode lex|data|prog|code)
# Through CMake: cmake --build <build-folder> --target bench_zasm
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/native"
case "$1" in
  ""|-*) ;;
  *) build=$(cd "$1" && pwd); shift ;;
esac
exec python3 "$here/bench.py" \
  --lexbench "$build/bench/zasm/bench_zasm_lex" \
  --zasm "$build/zasm/zasm" \
  --language "$build/zasm/ascii.zic" \
  --work "$build/bench/zasm/work" \
  --run "$build/tests/support/zt_run" \
  --kernel32 "$build/zasm/lib/kernel32.lib" \
  "$@"
