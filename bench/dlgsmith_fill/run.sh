#!/usr/bin/env bash
# The image editor's flood fill against ImageMagick on a 32-bit maze (every
# passage connected, so about half the pixels fill), at 1024 x 1024 and
# 4096 x 4096: the fill's own time, ImageMagick's time with -floodfill less
# the same command without it, the peak memory of both processes, and
# whether the filled pixels agree. One run each. Skips when ImageMagick is
# not installed.
#
#   bench/dlgsmith_fill/run.sh [native build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/native}
tool=$build/bench/dlgsmith_fill/bench_dlgsmith_fill
. "$here/../dlgsmith_common.sh"

convert=
for c in convert convert-im6.q16 magick; do
  if command -v "$c" >/dev/null && "$c" -version 2>/dev/null | grep -q ImageMagick; then convert=$c; break; fi
done
if [ -z "$convert" ]; then
  echo "dlgsmith_fill: ImageMagick is not installed (apt-get install imagemagick); skipped"
  exit 0
fi
if [ ! -x "$tool" ]; then
  echo "dlgsmith_fill: build bench_dlgsmith_fill first (cmake --build $build --target bench_dlgsmith_fill)" >&2
  exit 1
fi
timed() {  # timed COMMAND...: "seconds peak-KB" of one run
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>&1 || { cat "$work/out" >&2; return 1; }
  cat "$work/time"
}

for n in 1024 4096; do
  "$tool" maze "$n" "$work/maze$n.raw"
  read -r _ ours_kb < <(timed "$tool" fill "$n" "$work/maze$n.raw" "$work/ours$n.raw")
  read -r ours_s filled _ < "$work/out"
  read -r im_s im_kb < <(timed "$convert" -size "${n}x$n" -depth 8 "rgba:$work/maze$n.raw" \
                          -fill "rgba(255,0,0,1)" -floodfill +0+0 white "rgba:$work/im$n.raw")
  read -r copy_s _ < <(timed "$convert" -size "${n}x$n" -depth 8 "rgba:$work/maze$n.raw" "rgba:$work/copy$n.raw")
  im_fill=$(echo "$im_s - $copy_s" | bc)
  if cmp -s "$work/ours$n.raw" "$work/im$n.raw"; then agree=yes; else agree=NO; fi
  printf '%5d^2 (%d filled): dlgsmith fill %.3fs, peak %d MB | ImageMagick fill %.3fs (%.2fs - %.2fs), peak %d MB | agree %s\n' \
    "$n" "$filled" "$ours_s" $((ours_kb / 1024)) "$im_fill" "$im_s" "$copy_s" $((im_kb / 1024)) "$agree"
done
