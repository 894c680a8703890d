#!/usr/bin/env bash
# The dialog editor's canvas in Dlgsmith.exe under wine64 and Xvfb, timed by
# its test hook: one mouse step of dragging 50 and 200 selected controls,
# handled and painted (growth should be linear). One run; prints the figures.
#
#   bench/dlgsmith_canvas/run.sh [win64-build-folder]
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
for need in "${1:-$repo/build/win64}"/dlgsmith/Dlgsmith.exe "${1:-$repo/build/win64}"/wine/prefix /usr/lib/wine/wine64 "$(command -v xvfb-run || echo xvfb-run)"; do
  [ -e "$need" ] || { echo "dlgsmith_canvas: $need is missing: this needs the win64 build (cmake --preset win64 && cmake --build build/win64), the wine prefix that scripts/wine-smoke makes under <build>/wine, wine64 and xvfb-run" >&2; exit 2; }
done
build=$(cd "${1:-$repo/build/win64}" && pwd)
work=$build/wine
dir=$work/bench-canvas
rm -rf "$dir"
mkdir -p "$dir"
cp "$build/dlgsmith/Dlgsmith.exe" "$build/dlgsmith/Dlgsmith.xml" "$repo/tests/dlgsmith/editor/canvas.rc" "$dir/"
cp -r "$build/dlgsmith/include" "$dir/"
export LANG=zh_CN.UTF-8 WINEDEBUG=-all WINEPREFIX=$work/prefix WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$work/locale" ] && export LOCPATH=$work/locale
printf 'open canvas.rc\nactivate IDD_MOVES [English (United States)]\nresize 900 700\nwait 300\ncanvas-frames 50 f50.txt\ncanvas-frames 200 f200.txt\nquit\n' >"$dir/frames.txt"
(cd "$dir" && DLGSMITH_TEST_SCRIPT=frames.txt timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
   /usr/lib/wine/wine64 Dlgsmith.exe >/dev/null 2>&1) || true
cat "$dir/f50.txt" "$dir/f200.txt"
