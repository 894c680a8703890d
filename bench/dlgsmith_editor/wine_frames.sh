#!/usr/bin/env bash
# Canvas frame time under wine64: one mouse step of dragging 50 and 200
# selected controls, handled and painted from the real previews (the win64
# build's dlgsmith_dialogcheck --frames). Needs xvfb-run.
#
#   bench/dlgsmith_editor/wine_frames.sh [win64 build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/win64}
# wine takes the prefix only as an absolute path.
build=$(cd "$build" 2>/dev/null && pwd || echo "$build")
for need in "$build"/dlgsmith/dlgsmith_dialogcheck.exe "$build"/wine/prefix /usr/lib/wine/wine64 "$(command -v xvfb-run || echo xvfb-run)"; do
  [ -e "$need" ] || { echo "wine_frames: $need is missing: this needs the win64 build (cmake --preset win64 && cmake --build build/win64), the wine prefix that scripts/wine-smoke makes under <build>/wine, wine64 and xvfb-run" >&2; exit 2; }
done
export WINEDEBUG=-all WINEPREFIX=$build/wine/prefix WINEDLLOVERRIDES="mscoree,mshtml="
xvfb-run -a -s "-screen 0 1280x1024x24" /usr/lib/wine/wine64 "$build/dlgsmith/dlgsmith_dialogcheck.exe" --frames
