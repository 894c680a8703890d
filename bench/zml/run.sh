#!/bin/sh
# ZML against tcc at three sizes of a generated program: CPU time, the ratio
# and the peak memory per source line (see sizes.py).
#   bench/zml/run.sh [build-folder] [sizes.py options]   (--sizes 25000,100000,200000 --reps 3)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/native"
case "$1" in
  ""|-*) ;;
  *) build=$(cd "$1" && pwd); shift ;;
esac
exec python3 "$here/sizes.py" \
  --zml "$build/zml/zml" \
  --language "$build/zml/language/english.zic" \
  --work "$build/bench/zml/work" \
  "$@"
