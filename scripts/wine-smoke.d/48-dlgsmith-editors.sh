# Dlgsmith.exe's string table, accelerator and menu editors under Xvfb,
# driven by the test hook on the kinds fixture: rows added and edited in
# place, rows deleted and the deletion undone, rows copied into the other
# language's table; a menu item typed into a popup's placeholder, its ID set
# in the Properties panel, dragged and the drag undone and redone. Each
# session saves a script that llvm-rc compiles; an independent lister of the
# .res (tests/dlgsmith/res_tables.py) must agree with the editors' dumps.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith editor checks need an X display or xvfb-run, and llvm-rc (scripts/install-deps)"
  return 0
fi
ed_display=()
[ -z "${DISPLAY:-}" ] && ed_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

ed_dir=$work/dlgeditors
rm -rf "$ed_dir"
mkdir -p "$ed_dir"
cp "$dlg_exe" "$ed_dir/"
cp "$repo"/tests/dlgsmith/fixtures/kinds/* "$ed_dir/"
ed_lister=$repo/tests/dlgsmith/res_tables.py
ed_gui() {  # ed_gui SCRIPT: runs Dlgsmith.exe in ed_dir with the hook script
  (cd "$ed_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 120 "${ed_display[@]}" \
     "$WINE" Dlgsmith.exe >"$ed_dir/$1.out" 2>&1)
}
ed_png() {
  for b in "$ed_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
}
ed_rc() {  # ed_rc NAME: compiles NAME.rc into NAME.res with llvm-rc
  (cd "$ed_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo "$1.res" -- "$1.rc" >"$1.rc.log" 2>&1)
}
# The string dump as "value | text", by value.
ed_strings() { sed -E 's/^[^(]*\(([-0-9]+)\) \| /\1 | /' "$1" | sort -n -t '|' -k1,1; }
# The menu dump without the editing state: no placeholders, IDs as values.
ed_menu() { sed -E '1d; /^current /d; /^ *placeholder$/d; s/ <current>//; s/ id=[^ ]*\(([-0-9]+)\)/ id=\1/' "$1"; }

if ! ed_rc kinds; then
  fail "llvm-rc could not compile the kinds fixture"
  return 0
fi

# --- String and accelerator tables -----------------------------------------
cat >"$ed_dir/tables.txt" <<'SCRIPT'
open kinds.res
activate String Table [English (United States)]
dump-editor strings-0.txt
table-add
table-edit 5 0 IDS_ADDED
table-edit 5 2 Added text
table-edit 0 2 Hello again
table-escape 1 2 dropped
dump-editor strings-1.txt
screenshot shot-strings.bmp
table-select 1
table-delete
dump-editor strings-deleted.txt
command 40004
dump-editor strings-undone.txt
table-select 0,1,2
table-copy
activate String Table [German (Germany)]
table-paste
dump-editor strings-de.txt
screenshot shot-strings-pasted.bmp
activate-kind 6 0
table-add
table-edit 5 0 IDA_ADDED
table-dblclick 5 3
table-edit 5 2 VK_F5
grid-search Shift
grid-dblclick Shift value
grid-search
dump-editor accels-1.txt
screenshot shot-accels.bmp
dump-tabs tabs.txt
saveas tables.rc
dump-log log-tables.txt
quit
dlg-button 1
SCRIPT
ed_gui tables.txt
ed_rc_code=$?
ed_png
if [ $ed_rc_code -ne 0 ] || [ ! -f "$ed_dir/tables.rc" ]; then
  fail "Dlgsmith.exe table session did not finish and save (exit $ed_rc_code); see $ed_dir/tables.txt.out"
elif ! ed_rc tables; then
  fail "llvm-rc refuses the script saved after table edits; see $ed_dir/tables.rc.log"
else
  ok "Dlgsmith.exe: table edits saved as a script that llvm-rc compiles"
  if grep -qx 'IDS_ADDED(40000) | Added text' "$ed_dir/strings-1.txt" && grep -qx '200(200) | Hello again' "$ed_dir/strings-1.txt" &&
     grep -qx '201(201) | a\\nb\\ttab\\\\back' "$ed_dir/strings-1.txt"; then
    ok "string table: added row's ID and text and an edited text in the dump; Escape dropped its edit"
  else
    fail "string table dump after the edits is not as typed"; sed 's/^/    /' "$ed_dir/strings-1.txt"
  fi
  if ! grep -q '^201(201)' "$ed_dir/strings-deleted.txt" && cmp -s "$ed_dir/strings-1.txt" "$ed_dir/strings-undone.txt"; then
    ok "string table: a deleted row comes back with its ID and text on Undo"
  else
    fail "string table: delete and undo do not restore the row"
  fi
  if diff <(ed_strings "$ed_dir/strings-1.txt") <(python3 "$ed_lister" "$ed_dir/tables.res" strings 0x409) >"$ed_dir/strings.diff" &&
     diff <(ed_strings "$ed_dir/strings-de.txt") <(python3 "$ed_lister" "$ed_dir/tables.res" strings 0x407) >>"$ed_dir/strings.diff"; then
    ok "llvm-rc's string tables equal the editors' dumps (English edited, German with three pasted rows)"
  else
    fail "llvm-rc's string tables differ from the dumps"; sed 's/^/    /' "$ed_dir/strings.diff"
  fi
  if [ "$(grep -c . "$ed_dir/strings-de.txt")" -eq 5 ]; then
    ok "string table: three rows pasted into the other language's table"
  else
    fail "string table: the paste did not add three rows"; sed 's/^/    /' "$ed_dir/strings-de.txt"
  fi
  ed_accel_value=$(sed -nE 's/^IDA_ADDED\(([0-9]+)\).*/\1/p' "$ed_dir/accels-1.txt")
  if [ -n "$ed_accel_value" ] && grep -q '| Shift | VK_F5 | Virtual Key$' "$ed_dir/accels-1.txt" &&
     diff <(sed -E 's/^[^(]*\(([0-9]+)\).*/\1/' "$ed_dir/accels-1.txt") \
          <(python3 "$ed_lister" "$ed_dir/tables.res" accels 10 0x409 | cut -d' ' -f1) >/dev/null &&
     python3 "$ed_lister" "$ed_dir/tables.res" accels 10 0x409 | grep -qx "$ed_accel_value | 0x05 | 0x0074"; then
    ok "accelerators: a row added with ID IDA_ADDED, key F5 and Shift from the grid; llvm-rc agrees (VIRTKEY|SHIFT 0x74)"
  else
    fail "accelerator dump and llvm-rc's table differ"; sed 's/^/    /' "$ed_dir/accels-1.txt"
    python3 "$ed_lister" "$ed_dir/tables.res" accels 10 0x409 | sed 's/^/    /'
  fi
fi

# --- Menus ------------------------------------------------------------------
cat >"$ed_dir/menu.txt" <<'SCRIPT'
open kinds.res
activate-kind 3 1
dump-editor menu-0.txt
menu-click 0
menu-click 0.5
menu-type &Print\tCtrl+P
screenshot shot-menu-typing.bmp
menu-key RETURN
menu-click 0.5
grid-search ID
grid-click ID value
grid-type IDM_PRINT
grid-search Checked
grid-dblclick Checked value
grid-search
dump-editor menu-1.txt
screenshot shot-menu.bmp
menu-drag 0.5 0.0
dump-editor menu-moved.txt
command 40004
dump-editor menu-undone.txt
command 40003
dump-editor menu-2.txt
saveas menu.rc
dump-log log-menu.txt
quit
SCRIPT
ed_gui menu.txt
ed_rc_code=$?
ed_png
if [ $ed_rc_code -ne 0 ] || [ ! -f "$ed_dir/menu.rc" ]; then
  fail "Dlgsmith.exe menu session did not finish and save (exit $ed_rc_code); see $ed_dir/menu.txt.out"
elif ! ed_rc menu; then
  fail "llvm-rc refuses the script saved after menu edits; see $ed_dir/menu.rc.log"
else
  if grep -q '^    item "&Print\\tCtrl+P" id=IDM_PRINT([0-9]*) checked <current>$' "$ed_dir/menu-1.txt" &&
     sed -n 4p "$ed_dir/menu-moved.txt" | grep -q '"&Print\\tCtrl+P"' &&
     diff <(ed_menu "$ed_dir/menu-1.txt") <(ed_menu "$ed_dir/menu-undone.txt") >/dev/null &&
     diff <(ed_menu "$ed_dir/menu-moved.txt") <(ed_menu "$ed_dir/menu-2.txt") >/dev/null; then
    ok "menu: an item typed into the placeholder, its ID and Checked set in the grid, dragged to second place; undo and redo"
  else
    fail "menu dumps after typing, the ID, the drag and undo are not as expected"; sed 's/^/    /' "$ed_dir/menu-1.txt" "$ed_dir/menu-moved.txt"
  fi
  if diff <(ed_menu "$ed_dir/menu-2.txt") <(python3 "$ed_lister" "$ed_dir/menu.res" menu 10 0x409) >"$ed_dir/menu.diff"; then
    ok "llvm-rc's menu equals the menu editor's dump"
  else
    fail "llvm-rc's menu differs from the dump"; sed 's/^/    /' "$ed_dir/menu.diff"
  fi
fi

# --- Hexadecimal view -------------------------------------------------------
cat >"$ed_dir/hex.txt" <<'SCRIPT'
open kinds.res
activate "BLOB" [English (United States)]
editor-click 134 23
dump-editor hex-blob.txt
screenshot shot-hex.bmp
quit
SCRIPT
ed_gui hex.txt
ed_rc_code=$?
ed_png
# The dump's byte columns (between the offset and the text column, which
# holds no blanks) against xxd's bytes of the file the resource was made from.
ed_hex_bytes=$(sed -n '/^selected /!p' "$ed_dir/hex-blob.txt" 2>/dev/null | sed -E 's/^.{10}//; s/  [^ ]+$//' | tr -d ' \n' | tr 'A-F' 'a-f')
ed_hex_offsets=$(sed -n '/^selected /!p' "$ed_dir/hex-blob.txt" 2>/dev/null | cut -c1-8 | tr -d '\n')
ed_xxd_offsets=$(xxd -c 16 "$ed_dir/blob.bin" | cut -c1-8 | tr -d '\n')
if [ $ed_rc_code -eq 0 ] && [ -n "$ed_hex_bytes" ] && [ "$ed_hex_bytes" = "$(xxd -p "$ed_dir/blob.bin" | tr -d '\n')" ] &&
   [ "$(echo "$ed_hex_offsets" | tr 'A-F' 'a-f')" = "$ed_xxd_offsets" ] && grep -qx 'selected 1' "$ed_dir/hex-blob.txt"; then
  ok "hex view: rows and offsets of a data resource as xxd shows the file; a click selects byte 1"
else
  fail "hex view dump differs from xxd (exit $ed_rc_code)"; sed 's/^/    /' "$ed_dir/hex-blob.txt" 2>/dev/null | head -5
  xxd "$ed_dir/blob.bin" | head -5 | sed 's/^/    /'
fi

# --- Version information ----------------------------------------------------
cat >"$ed_dir/version.txt" <<'SCRIPT'
open kinds.res
activate-kind 7 0
grid-click File Version value
grid-type 1,2,3,5
grid-search CompanyName
grid-click CompanyName value
grid-type Acme
dump-editor version-1.txt
screenshot shot-version.bmp
command 40004
dump-editor version-undone.txt
command 40003
dump-editor version-2.txt
saveas version.rc
quit
SCRIPT
ed_gui version.txt
ed_rc_code=$?
ed_png
if [ $ed_rc_code -ne 0 ] || [ ! -f "$ed_dir/version.rc" ] || ! ed_rc version; then
  fail "Dlgsmith.exe version session did not save a script llvm-rc compiles (exit $ed_rc_code)"
elif grep -qx 'File Version = 1,2,3,5' "$ed_dir/version-1.txt" && grep -qx 'CompanyName = Acme' "$ed_dir/version-1.txt" &&
     ! grep -qx 'CompanyName = Acme' "$ed_dir/version-undone.txt" && cmp -s "$ed_dir/version-1.txt" "$ed_dir/version-2.txt" &&
     python3 - "$ed_dir/version.res" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
ms, ls = struct.unpack_from("<II", data, at + 8)
sys.exit(0 if at > 0 and (ms, ls) == (1 << 16 | 2, 3 << 16 | 5) and "Acme\0".encode("utf-16-le") in data else 1)
PY
then
  ok "version information: File Version and CompanyName edited in the grid, undone and redone; llvm-rc's resource holds them"
else
  fail "version information edits are not in the dumps or in llvm-rc's resource"; sed 's/^/    /' "$ed_dir/version-1.txt" 2>/dev/null
fi
