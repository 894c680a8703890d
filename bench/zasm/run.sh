#!/bin/sh
# ZASM against nasm, yasm and llvm-mc (see bench.py).
#   bench/zasm/run.sh [build-folder] [bench.py options]    (--mode lex|data|prog|code)
# Without --mode: the prog and the code modes, each at three sizes, with the
# ratio to each peer and the peak memory per source line.
# Through CMake: cmake --build <build-folder> --target bench_zasm
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/native"
case "$1" in
  ""|-*) ;;
  *) build=$(cd "$1" && pwd); shift ;;
esac
bench() {
  python3 "$here/bench.py" \
    --lexbench "$build/bench/zasm/bench_zasm_lex" \
    --zasm "$build/zasm/zasm" \
    --language "$build/zasm/ascii.zic" \
    --work "$build/bench/zasm/work" \
    --run "$build/tests/support/zt_run" \
    --kernel32 "$build/zasm/lib/kernel32.lib" \
    "$@"
}
case " $* " in
  *" --mode "*|*" --mode="*) bench "$@" ;;
  *) bench --mode prog "$@" && echo && bench --mode code "$@" ;;
esac
