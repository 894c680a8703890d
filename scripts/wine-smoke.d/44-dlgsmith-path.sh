# Dlgsmith.exe's "File" properties of file-backed resources under Xvfb,
# driven as a person does: the icon of a script opened from the tree, its
# "Path" row's "..." button, the "Path designation" question answered with
# its radio buttons and OK, "Absolute path" switched by double clicks, a
# missing and a wrongly formed file typed into "Path" (refused, the icon
# keeps its file), Ctrl+S; llvm-rc compiles the saved script with the
# chosen file (the written paths are also names of links here: llvm-rc on
# this system takes the script's "\\" as part of the file name).
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith path checks need an X display or xvfb-run, and llvm-rc (scripts/install-deps)"
  return 0
fi
pa_display=()
[ -z "${DISPLAY:-}" ] && pa_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
pa_dir=$work/dlgpath
rm -rf "$pa_dir"
mkdir -p "$pa_dir/art" "$pa_dir/other"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$pa_dir/"
cp -r "$build/dlgsmith/include" "$pa_dir/"
pa_fix=$repo/tests/dlgsmith/fixtures
cp "$pa_fix/app.ico" "$pa_dir/"
cp "$pa_fix/png103.ico" "$pa_dir/other/two.ico"
cp "$pa_fix/app.bmp" "$pa_dir/art/logo.bmp"
printf '#define IDI_APP 104\r\n#define IDB_LOGO 105\r\n' >"$pa_dir/resource.h"
printf '#include "resource.h"\r\n\r\nIDI_APP ICON "app.ico"\r\nIDB_LOGO BITMAP "art\\\\logo.bmp"\r\n' >"$pa_dir/paths.rc"

cat >"$pa_dir/path.txt" <<'SCRIPT'
resize 900 700
wait 300
file-answer paths.rc
menu File>Open project...
dblclick tree:IDI_APP
dump-grid path-grid-opened.txt
click grid:Path
file-answer other/two.ico
click gridbutton:Path
dump-dialog path-dialog.txt
click dialog:1112
dump-dialog path-dialog-absolute.txt
click dialog:1111
screenshot shot-designation.bmp
click dialog:1
dump-grid path-grid-chosen.txt
dblclick grid:Absolute_path
dump-grid path-grid-absolute.txt
screenshot shot-path-rows.bmp
dblclick grid:Absolute_path
dump-grid path-grid-relative.txt
click grid:Path
keys home shift+end
type missing.ico
keys return
click grid:Path
keys home shift+end
type art\logo.bmp
keys return
dump-grid path-grid-refused.txt
keys ctrl+s
dump-log path-log.txt
quit
SCRIPT
(cd "$pa_dir" && DLGSMITH_TEST_SCRIPT=path.txt timeout 120 "${pa_display[@]}" "$WINE" Dlgsmith.exe >path.out 2>&1)
for b in "$pa_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
pa_fails=$(grep '^FAIL' "$pa_dir/path-log.txt" 2>/dev/null | head -n 5)
pa_row() {  # pa_row FILE NAME: the value of a dumped Properties row
  tr -d '\r' <"$pa_dir/$1" 2>/dev/null | awk -v n="$2" -F' = ' '{ sub(/^[ >*]*/, "", $1) } $1 == n { print $2; exit }'
}
if [ ! -f "$pa_dir/path-log.txt" ]; then
  fail "Dlgsmith.exe: the path session did not finish; see $pa_dir/path.out"
elif [ -n "$pa_fails" ]; then
  fail "the path session: $pa_fails"
else
  if [ "$(pa_row path-grid-opened.txt Path)" = 'app.ico' ] && [ "$(pa_row path-grid-opened.txt 'Absolute path')" = 'No' ]; then
    ok "an icon of a script shows the File rows: Path app.ico, Absolute path No"
  else
    fail "File rows of a script's icon: $(tr -d '\r' <"$pa_dir/path-grid-opened.txt" | head -n 8 | tr '\n' '|')"
  fi
  if grep -q 'Path designation' "$pa_dir/path-dialog.txt" && grep -q 'other\\two.ico' "$pa_dir/path-dialog.txt" &&
     grep -q "$(printf '%s' "$pa_dir" | sed 's|/|\\\\|g; s|.*\\\\||')\\\\other\\\\two.ico" "$pa_dir/path-dialog-absolute.txt" &&
     [ "$(pa_row path-grid-chosen.txt Path)" = 'other\two.ico' ]; then
    ok "the Path row's \"...\" asks \"Path designation\" (relative, absolute shown), OK with Relative path stores other\\two.ico"
  else
    fail "Path designation: $(tr -d '\r' <"$pa_dir/path-dialog.txt" 2>/dev/null | tr '\n' '|') / $(pa_row path-grid-chosen.txt Path)"
  fi
  pa_abs=$(pa_row path-grid-absolute.txt Path)
  if [ "$(pa_row path-grid-absolute.txt 'Absolute path')" = 'Yes' ] && [ "${pa_abs:1:1}" = ':' ] &&
     [ "${pa_abs%other\\two.ico}" != "$pa_abs" ] && [ "$(pa_row path-grid-relative.txt Path)" = 'other\two.ico' ]; then
    ok "Absolute path Yes makes the path absolute ($pa_abs), No relative again"
  else
    fail "Absolute path switch: '$pa_abs' then '$(pa_row path-grid-relative.txt Path)'"
  fi
  if grep -q "File doesn't exist" "$pa_dir/path-log.txt" && grep -q 'Invalid file structure' "$pa_dir/path-log.txt" &&
     [ "$(pa_row path-grid-refused.txt Path)" = 'other\two.ico' ]; then
    ok "a missing file and a bitmap typed into an icon's Path are refused with a message; the icon keeps its file"
  else
    fail "refused paths: $(grep -a 'Error' "$pa_dir/path-log.txt" | head -n 3 | tr '\n' '|') / $(pa_row path-grid-refused.txt Path)"
  fi
  if tr -d '\r' <"$pa_dir/paths.rc" | grep -q '^IDI_APP *ICON *"other\\\\two.ico"' &&
     (cd "$pa_dir" && ln -sf other/two.ico 'other\\two.ico' && ln -sf art/logo.bmp 'art\\logo.bmp' &&
      llvm-rc -I include -fo back.res -- paths.rc >llvm-rc.out 2>&1) &&
     python3 - "$pa_dir/back.res" "$pa_dir/other/two.ico" <<'PY'
import struct, sys
res = open(sys.argv[1], 'rb').read()
ico = open(sys.argv[2], 'rb').read()
# The first image of the chosen icon file is an RT_ICON entry of the .res.
count = struct.unpack_from('<H', ico, 4)[0]
size, offset = struct.unpack_from('<II', ico, 6 + 8)
image = ico[offset:offset + size]
found, at = False, 0
while at + 8 <= len(res):
    data_size, header_size = struct.unpack_from('<II', res, at)
    type_word = struct.unpack_from('<HH', res, at + 8)
    if type_word == (0xFFFF, 3) and res[at + header_size:at + header_size + data_size] == image:
        found = True
    at += (header_size + data_size + 3) & ~3
sys.exit(0 if count >= 1 and found else 1)
PY
  then
    ok "Ctrl+S writes the chosen file into the script, and llvm-rc compiles it with that icon's images"
  else
    fail "the saved script: $(tr -d '\r' <"$pa_dir/paths.rc" | grep -a ICON) $(head -n 3 "$pa_dir/llvm-rc.out" 2>/dev/null)"
  fi
fi
