# Dlgsmith.exe with bitmaps of every depth, icons with a PNG entry and a
# cursor (tests/dlgsmith/fixtures/kinds): the .res it writes has the native
# dlgsmith's bytes, and the .ico/.cur/.bmp files it writes for a script are
# the native program's too.
DLGSMITH=$build/dlgsmith/Dlgsmith.exe
native=$NATIVE/dlgsmith/dlgsmith
kinds=$repo/tests/dlgsmith/fixtures/kinds
if [ ! -f "$DLGSMITH" ] || [ ! -x "$native" ] || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe image kinds (needs Dlgsmith.exe, the native dlgsmith and llvm-rc)"
  return 0
fi
img=$work/dlgsmith-images
rm -rf "$img"
mkdir -p "$img/wine" "$img/native"
cp "$kinds"/* "$img/"
if ! llvm-rc -I /usr/share/mingw-w64/include -fo "$img/k.res" -- "$img/kinds.rc" >"$work/dlgimg_llvmrc.out" 2>&1; then
  fail "llvm-rc kinds.rc: $(head -3 "$work/dlgimg_llvmrc.out")"
  return 0
fi
run "$work/dlgimg_res.out" "$DLGSMITH" -convert "$(winpath "$img/k.res")" "$(winpath "$img/wine/out.res")"
"$native" -convert "$img/k.res" "$img/native/out.res" >/dev/null 2>&1
if cmp -s "$img/wine/out.res" "$img/native/out.res"; then
  ok "Dlgsmith.exe converts bitmaps, icons and cursors to the native dlgsmith's bytes"
else
  fail "Dlgsmith.exe and the native dlgsmith wrote different .res files for the image kinds"
fi
run "$work/dlgimg_rc.out" "$DLGSMITH" -convert "$(winpath "$img/k.res")" "$(winpath "$img/wine/out.rc")"
"$native" -convert "$img/k.res" "$img/native/out.rc" >/dev/null 2>&1
same=1
for f in "$img"/native/*.ico "$img"/native/*.cur "$img"/native/*.bmp; do
  cmp -s "$f" "$img/wine/$(basename "$f")" || same=0
done
if [ $same -eq 1 ] && ls "$img"/wine/*.ico >/dev/null 2>&1; then
  ok "Dlgsmith.exe writes the native dlgsmith's .ico, .cur and .bmp files for a script"
else
  fail "Dlgsmith.exe wrote image files for a script that differ from the native dlgsmith's"
fi
