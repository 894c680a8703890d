#!/bin/sh
# Time and peak memory of ZML on a program with one large global, by size
# (see globals.py for what it measures).
#
#   bench/zml_globals/run.sh [build-folder] [globals.py options]
#       (--sizes-mb 16,256,1024 --before OTHER-BUILD-FOLDER)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/native"
case "$1" in
  ""|-*) ;;
  *) build=$(cd "$1" && pwd); shift ;;
esac
exec python3 "$here/globals.py" \
  --zml "$build/zml/zml" \
  --language "$build/zml/language/english.zic" \
  --work "$build/bench/zml_globals/work" \
  "$@"
