#!/bin/sh
# Checks that a win32 ZMount.dll exports exactly the names of the interface,
# undecorated, and nothing else.
# Usage: check_exports.sh path/to/ZMount.dll
set -eu
dll=${1:?usage: check_exports.sh ZMount.dll}
here=$(cd "$(dirname "$0")" && pwd)
readobj=${LLVM_READOBJ:-$(command -v llvm-readobj || command -v llvm-readobj-14)}
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$readobj" --coff-exports "$dll" | sed -n 's/^ *Name: *//p' | LC_ALL=C sort > "$actual"
if LC_ALL=C sort "$here/expected_exports.txt" | diff -u - "$actual"; then
  echo "ZMount.dll exports: $(wc -l < "$actual") names, as expected"
else
  echo "ZMount.dll exports differ from the interface (- expected, + actual)" >&2
  exit 1
fi
