# Dlgsmith.exe's saves that cannot be written, under Xvfb, driven by the
# test hook as a person saves: one program start. An edited script is saved
# with File > Save As as .rc, .res and .exe (and exported as C code) into a
# read-only file, into a folder that does not exist and over a file another
# program holds open;
# each save shows its error in a box, says "Not saved", keeps the document's
# name and its "*", and leaves every file as it was (nothing beside them).
# Then a .res document whose own file is held open: Ctrl+S fails the same
# way, and once the file is free Ctrl+S writes it (the document kept its
# path).
dlg_exe=$build/dlgsmith/Dlgsmith.exe
sf_native=$repo/build/native/dlgsmith/dlgsmith
if [ ! -f "$dlg_exe" ] || [ ! -x "$sf_native" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe, its include folder or the native dlgsmith is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the failed saves check needs an X display or xvfb-run"
  return 0
fi
sf_display=()
[ -z "${DISPLAY:-}" ] && sf_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

sf_dir=$work/dlgsavefails
rm -rf "$sf_dir"
mkdir -p "$sf_dir/doc" "$sf_dir/ro" "$sf_dir/locked" "$sf_dir/own"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$sf_dir/"
cp -r "$build/dlgsmith/include" "$sf_dir/"
cat >"$sf_dir/doc/app.rc" <<'RC'
#include <windows.h>
#include "resource.h"

LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
IDD_MAIN DIALOGEX 0, 0, 120, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Fails"
FONT 8, "MS Shell Dlg"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 60, 40, 50, 14
END

STRINGTABLE
BEGIN
    IDS_HELLO "Hello"
END
RC
printf '#define IDD_MAIN 100\r\n#define IDS_HELLO 200\r\n' >"$sf_dir/doc/resource.h"
# The targets that exist: what the converter writes for the script.
for ext in rc res exe c; do
  for d in ro locked; do
    if [ $ext = rc ]; then cp "$sf_dir/doc/app.rc" "$sf_dir/$d/app.rc"
    else (cd "$sf_dir/doc" && "$sf_native" -convert app.rc "$sf_dir/$d/app.$ext" >/dev/null 2>&1); fi
  done
done
cp "$sf_dir/locked/app.res" "$sf_dir/own/app.res"
chmod a-w "$sf_dir/ro"/app.*
cp -a "$sf_dir/ro" "$sf_dir/before-ro" && cp -a "$sf_dir/locked" "$sf_dir/before-locked"
cp -a "$sf_dir/own" "$sf_dir/before-own"

{
  echo 'file-answer doc\app.rc'
  echo 'menu File>Open project...'
  echo 'activate-kind 5 0'
  echo 'table-edit 0 2 Changed'
  for ext in rc res exe c; do
    echo "file-answer ro\\app.$ext"
    echo 'menu File>Save As...'
    echo "dump-window ro-$ext.txt"
    echo "file-answer missing\\app.$ext"
    echo 'menu File>Save As...'
    echo "dump-window missing-$ext.txt"
    echo "hold-file locked\\app.$ext"
    echo "file-answer locked\\app.$ext"
    echo 'menu File>Save As...'
    echo 'hold-file release'
    echo "dump-window locked-$ext.txt"
  done
  echo 'screenshot shot-failed.bmp'
  echo 'answer 7'
  echo 'file-answer own\app.res'
  echo 'menu File>Open project...'
  echo 'activate-kind 5 0'
  echo 'table-edit 0 2 Own'
  echo 'hold-file own\app.res'
  echo 'keys ctrl+s'
  echo 'hold-file release'
  echo 'dump-window own-held.txt'
  echo 'keys ctrl+s'
  echo 'dump-window own-saved.txt'
  echo 'dump-log log.txt'
  echo 'answer 7'
  echo 'quit'
} >"$sf_dir/script.txt"
(cd "$sf_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 90 "${sf_display[@]}" \
   "$WINE" Dlgsmith.exe >"$sf_dir/script.txt.out" 2>&1)
sf_code=$?
for b in "$sf_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
chmod -R u+w "$sf_dir/ro"
if [ $sf_code -ne 0 ] || [ ! -f "$sf_dir/log.txt" ]; then
  fail "Dlgsmith.exe failed saves session did not finish (exit $sf_code); see $sf_dir/script.txt.out"
  return 0
fi
if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$sf_dir/log.txt" >"$sf_dir/steps.txt"; then
  fail "Dlgsmith.exe failed saves: hook steps failed"; sed 's/^/    /' "$sf_dir/steps.txt"
fi

# Each road: a box naming the file, "Not saved", the document's own name
# with its "*", and the folder as it was.
sf_bad=""
for road in ro missing locked; do
  for ext in rc res exe c; do
    name="$(winpath "$sf_dir")\\$road\\app.$ext"
    if ! grep -qF "$name" <(grep '^message ' "$sf_dir/log.txt") ||
       ! grep -qx 'status Not saved' "$sf_dir/$road-$ext.txt" ||
       ! grep -qx 'title app.rc\* - Dlgsmith' "$sf_dir/$road-$ext.txt"; then
      sf_bad="$sf_bad $road/app.$ext"
    fi
  done
done
if [ -z "$sf_bad" ] && [ ! -e "$sf_dir/missing" ] && diff -r "$sf_dir/ro" "$sf_dir/before-ro" >/dev/null &&
   diff -r "$sf_dir/locked" "$sf_dir/before-locked" >/dev/null; then
  ok "failed saves: Save As .rc, .res, .exe and .c into a read-only file, a missing folder and a held file each show the error, stay unsaved and change no file"
else
  fail "failed saves differ:$sf_bad"; grep '^message \|^log 0 ' "$sf_dir/log.txt" | sed 's/^/    /'
  diff -r "$sf_dir/ro" "$sf_dir/before-ro" 2>&1 | sed 's/^/    /'; diff -r "$sf_dir/locked" "$sf_dir/before-locked" 2>&1 | sed 's/^/    /'
  ls "$sf_dir/missing" 2>/dev/null | sed 's/^/    missing: /'
fi

sf_own="$(winpath "$sf_dir")\\own\\app.res"
if grep -qF "$sf_own" <(grep '^message ' "$sf_dir/log.txt") && grep -qx 'status Not saved' "$sf_dir/own-held.txt" &&
   grep -qx 'title app.res\* - Dlgsmith' "$sf_dir/own-held.txt" && grep -qx 'status Saved' "$sf_dir/own-saved.txt" &&
   grep -qx 'title app.res - Dlgsmith' "$sf_dir/own-saved.txt" && ! cmp -s "$sf_dir/own/app.res" "$sf_dir/before-own/app.res" &&
   [ "$(ls "$sf_dir/own")" = "app.res" ]; then
  ok "failed saves: Ctrl+S into a held .res shows the error and keeps the document's path; the next Ctrl+S writes it"
else
  fail "failed saves: Ctrl+S into a held .res differs"; grep -h '^status\|^title' "$sf_dir/own-held.txt" "$sf_dir/own-saved.txt" | sed 's/^/    /'
  ls "$sf_dir/own" | sed 's/^/    own: /'
fi
