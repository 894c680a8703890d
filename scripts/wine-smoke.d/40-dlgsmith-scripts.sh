# Dlgsmith.exe reads resource scripts: the script corpus (with the shipped
# header set beside the program) gives the same .res under wine as the
# native dlgsmith, and a syntax error exits 1 with the file and line.
DLGSMITH=$build/dlgsmith/Dlgsmith.exe
native=$NATIVE/dlgsmith/dlgsmith
if [ ! -f "$DLGSMITH" ] || [ ! -x "$native" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe, its include folder or the native dlgsmith is not built"
  return 0
fi
scripts=$work/dlgsmith_scripts
rm -rf "$scripts"
mkdir -p "$scripts"
cp "$repo"/tests/dlgsmith/scripts/* "$repo"/tests/dlgsmith/fixtures/* "$scripts/" 2>/dev/null
iconv -f UTF-8 -t UTF-16 "$scripts/utf8.rc" > "$scripts/utf16.rc"
iconv -f UTF-8 -t GBK "$scripts/utf8.rc" > "$scripts/gbk.rc"
for name in kinds menuex utf8 utf16 gbk app dialogs; do
  run "$work/dlg_script_$name.out" "$DLGSMITH" -convert "$(winpath "$scripts/$name.rc")" "$(winpath "$scripts/$name.wine.res")"
  rc=$?
  if [ $rc -ne 0 ]; then
    fail "Dlgsmith.exe -convert $name.rc: exit $rc: $(cat "$work/dlg_script_$name.out")"
    continue
  fi
  if "$native" -convert "$scripts/$name.rc" "$scripts/$name.native.res" >/dev/null 2>&1 &&
     cmp -s "$scripts/$name.native.res" "$scripts/$name.wine.res"; then
    ok "Dlgsmith.exe -convert $name.rc gives the native dlgsmith's .res"
  else
    fail "Dlgsmith.exe -convert $name.rc differs from the native dlgsmith's .res"
  fi
done
run "$work/dlg_script_broken.out" "$DLGSMITH" -convert "$(winpath "$scripts/broken.rc")" "$(winpath "$scripts/broken.res")"
rc=$?
if [ $rc -eq 1 ] && [ ! -e "$scripts/broken.res" ] && grep -q "Line 12" "$work/dlg_script_broken.out"; then
  ok "Dlgsmith.exe: a syntax error exits 1 with its line and no output"
else
  fail "Dlgsmith.exe broken.rc: exit $rc, $(cat "$work/dlg_script_broken.out")"
fi
