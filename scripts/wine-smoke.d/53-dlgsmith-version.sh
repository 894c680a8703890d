# Dlgsmith.exe's version information editor and the string table's rows in
# the Properties panel, under Xvfb, driven by the test hook on the kinds
# fixture. Version: the numbers typed (a wrong one refused), File Type chosen
# in its list, a block for a language that has one refused by the language
# dialog (119), that block removed and added again through the dialog, a
# value typed into it and another emptied, undo and redo; the saved .res is
# linked into a DLL by lld-link and read back by the system's version API
# (tests/wine/verinfo), which must show what the editor's dump shows.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
verinfo=$build/tests/wine/verinfo/wine_verinfo.exe
if [ ! -f "$dlg_exe" ] || [ ! -f "$verinfo" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe or $verinfo is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null ||
   ! command -v lld-link >/dev/null; then
  echo "wine-smoke: SKIPPED: the version editor checks need an X display or xvfb-run, llvm-rc and lld-link (scripts/install-deps)"
  return 0
fi
ver_display=()
[ -z "${DISPLAY:-}" ] && ver_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

ver_dir=$work/dlgversion
rm -rf "$ver_dir"
mkdir -p "$ver_dir"
cp "$dlg_exe" "$verinfo" "$ver_dir/"
cp "$repo"/tests/dlgsmith/fixtures/kinds/* "$ver_dir/"
ver_gui() {  # ver_gui SCRIPT: runs Dlgsmith.exe in ver_dir with the hook script
  (cd "$ver_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 120 "${ver_display[@]}" \
     "$WINE" Dlgsmith.exe >"$ver_dir/$1.out" 2>&1)
}
ver_png() {
  for b in "$ver_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
}
if ! (cd "$ver_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo kinds.res -- kinds.rc >kinds.rc.log 2>&1); then
  fail "llvm-rc could not compile the kinds fixture"
  return 0
fi

# --- Version information ------------------------------------------------------
cat >"$ver_dir/version.txt" <<'SCRIPT'
open kinds.res
activate-kind 7 0
version-row 0 value File Version
grid-type 1.2.3.4
version-row 0 value File Version
grid-type 9 ,8
dump-editor version-9.txt
version-row 0 value File Version
grid-type 1,2,3,4
version-row 0 button File Type
wait 100
screenshot shot-filetype.bmp
grid-list 1
wait 200
version-row 0 name Add a new file information block
dump-dialog dialog-119.txt
dump-version-dialog lists-119.txt
version-dialog 0407 1252
dlg-button 1
dump-dialog dialog-refused.txt
screenshot shot-dialog119.bmp
dlg-button 2
answer 6
version-row 040704e4 name Remove this file information block
wait 200
dump-editor version-removed.txt
version-row 0 name Add a new file information block
version-dialog 0407 1252
dlg-button 1
wait 200
version-row 040704e4 value CompanyName
grid-type Neue Firma GmbH
version-row 040904b0 value FileDescription
grid-type
wait 200
dump-editor version-1.txt
screenshot shot-version.bmp
command 40004
dump-editor version-undone.txt
command 40003
dump-editor version-2.txt
dump-history history.txt
saveas version.res
dump-log log-version.txt
quit
SCRIPT
ver_gui version.txt
ver_code=$?
ver_png
if [ $ver_code -ne 0 ] || [ ! -f "$ver_dir/version.res" ]; then
  fail "Dlgsmith.exe version session did not finish and save (exit $ver_code); see $ver_dir/version.txt.out"
else
  if grep -qx 'File Version = 9,8,0,0' "$ver_dir/version-9.txt" &&
     grep -q 'Dlgsmith: Version number must be w1,w2,w3,w4' "$ver_dir/log-version.txt" &&
     grep -q 'A block is already defined for this language.' "$ver_dir/log-version.txt" &&
     grep -q 'Choose the language' "$ver_dir/dialog-refused.txt" &&
     ! grep -q '040704e4' "$ver_dir/version-removed.txt" &&
     grep -qx 'File Type = VFT_APP' "$ver_dir/version-1.txt" &&
     grep -qx 'CompanyName = Neue Firma GmbH' "$ver_dir/version-1.txt" &&
     grep -qx 'FileDescription = ' "$ver_dir/version-1.txt" &&
     grep -qx 'FileDescription = Kinds test' "$ver_dir/version-undone.txt" &&
     cmp -s "$ver_dir/version-1.txt" "$ver_dir/version-2.txt"; then
    ok "version editor: numbers typed (1.2.3.4 refused, \"9 ,8\" written out), File Type chosen, a second German block refused by dialog 119, the block removed and added again, values typed and emptied, undo and redo"
  else
    fail "version editor dumps or messages are not as edited (see $ver_dir/version-*.txt, log-version.txt)"
    sed 's/^/    /' "$ver_dir/version-1.txt" 2>/dev/null
  fi
  if ! (cd "$ver_dir" && lld-link /dll /noentry /machine:x86 /out:verdata.dll version.res >link.log 2>&1); then
    fail "lld-link refuses the .res Dlgsmith saved (see $ver_dir/link.log)"
  elif ! (cd "$ver_dir" && timeout 60 "$WINE" wine_verinfo.exe verdata.dll Custom >verinfo.txt 2>verinfo.err); then
    fail "the version API finds no version information in verdata.dll (see $ver_dir/verinfo.err)"
  elif python3 - "$ver_dir/version-1.txt" "$ver_dir/verinfo.txt" <<'PY'
import re, sys
dump = open(sys.argv[1], encoding="utf-8").read().splitlines()
api = [l.rstrip("\r\n") for l in open(sys.argv[2], encoding="utf-8", errors="replace")]
want, block = set(), None
fixed = {}
for line in dump:
    m = re.match(r"\[File Information \[.*\] ([0-9a-f]{8})\]$", line)
    if m:
        block = m.group(1)
        continue
    if line.startswith("["):
        block = None
        continue
    if " = " in line:
        name, value = line.split(" = ", 1)
        if block and value:
            want.add(f"{block} {name} = {value}")
        elif not block:
            fixed[name] = value
got = {l for l in api if re.match(r"[0-9a-f]{8} ", l) and not l.endswith(" = ")}
ok = want == got
ok = ok and ("FileVersion " + fixed.get("File Version", "?")) in api
ok = ok and ("ProductVersion " + fixed.get("Product Version", "?")) in api
ok = ok and "FileVersion 1,2,3,4" in api
# File Type chosen (VFT_APP stores 1); the operating system kept as loaded.
ok = ok and "FileType 0x1" in api and "FileOS 0x4" in api
ok = ok and [l for l in api if l.startswith("Translation")] == ["Translation 040704e4", "Translation 040904b0"]
ok = ok and "040704e4 CompanyName = Neue Firma GmbH" in got and "040904b0 Custom = not standard" in got
if not ok:
    print("dump:", sorted(want), fixed, "\napi:", api)
sys.exit(0 if ok else 1)
PY
  then
    ok "version information: the DLL linked from the saved .res reads back through GetFileVersionInfoW/VerQueryValueW with the editor's values"
  else
    fail "the version API reads other values than the editor shows (see $ver_dir/verinfo.txt)"
  fi
fi

# --- String table rows in the Properties panel --------------------------------
cat >"$ver_dir/strings.txt" <<'SCRIPT'
open kinds.res
activate String Table [English (United States)]
table-select 0,1
dump-status status-2.txt
dump-grid grid-2.txt
table-select 1
dump-status status-1.txt
dump-grid grid-1.txt
grid-click String value
grid-type Typed in the grid
grid-click ID value
grid-type IDS_FROM_GRID
dump-editor strings-grid.txt
dump-grid grid-edited.txt
screenshot shot-string-rows.bmp
command 40004
dump-editor strings-undone.txt
dump-history strings-history.txt
quit
dlg-button 1
SCRIPT
ver_gui strings.txt
ver_code=$?
ver_png
row1=$(sed -n 2p "$ver_dir/strings-undone.txt" 2>/dev/null)
if [ $ver_code -eq 0 ] && grep -qx 'status 2 item(s) selected' "$ver_dir/status-2.txt" &&
   grep -qx 'status 1 item(s) selected' "$ver_dir/status-1.txt" &&
   ! grep -q 'String' "$ver_dir/grid-2.txt" && grep -q 'String' "$ver_dir/grid-1.txt" && grep -q 'ID' "$ver_dir/grid-1.txt" &&
   grep -Eq "^IDS_FROM_GRID\([0-9]+\) \| Typed in the grid$" "$ver_dir/strings-grid.txt" &&
   grep -q 'Typed in the grid' "$ver_dir/grid-edited.txt" &&
   grep -q '^201(201) | Typed in the grid$' "$ver_dir/strings-undone.txt"; then
  ok "string table: the status bar counts the selected rows; one row shows String and ID in Properties, both edited there and undone"
else
  fail "string rows in Properties or the selection status are not as expected (exit $ver_code; see $ver_dir/status-*.txt, grid-*.txt, strings-*.txt)"
  sed 's/^/    /' "$ver_dir/grid-1.txt" "$ver_dir/strings-grid.txt" 2>/dev/null | head -20
fi
