#!/bin/sh
# Compile-speed benchmark of ZML against tcc and mingw gcc on a generated
# program of about 100,000 lines (see bench.py for what it measures).
#
#   bench/zml_compile/run.sh [build-folder] [bench.py options]
#
# The build folder (default build/native) must hold a native build with the
# zml target; zt_run (tests/support) is used for the result check when built.
# Through CMake: cmake --build <build-folder> --target bench_zml_compile
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/native"
case "$1" in
  ""|-*) ;;
  *) build=$(cd "$1" && pwd); shift ;;
esac
exec python3 "$here/bench.py" \
  --zml "$build/zml/zml" \
  --language "$build/zml/language/english.zic" \
  --zt-run "$build/tests/support/zt_run" \
  --work "$build/bench/zml_compile/work" \
  "$@"
