# Dlgsmith.exe under Xvfb, one session driven as a person works: menus by
# their texts (a missing or greyed item fails), keys through the system's
# input, clicks at a tree item, a dialog control, a Properties row or a table
# cell. The keys go to the window with the focus: Ctrl+X and Ctrl+V with the
# resource tree or the Properties panel focused leave the dialog's controls
# alone, and cut in the editor. A new accelerator's ID is one the menu does
# not use; a menu item typed as "&Open..." gets IDM_OPEN and a free number.
# An accelerator switched from ASCII to Virtual Key keeps its letter;
# "VK_F5" typed into an ASCII row is refused with a message. A new version
# block can be Unicode (...04b0). A renamed dialog keeps its number in
# resource.h and in the compiled resource. Ctrl+A selects a Properties
# field's value; the tree's filter is cleared for the next file; the image
# editor's panels go when it closes.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith user checks need an X display or xvfb-run, and llvm-rc (scripts/install-deps)"
  return 0
fi
u2_display=()
[ -z "${DISPLAY:-}" ] && u2_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
u2_dir=$work/dlguser2
rm -rf "$u2_dir"
mkdir -p "$u2_dir"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$u2_dir/"
cp -r "$build/dlgsmith/include" "$u2_dir/"

printf '%s\r\n' '#define IDD_DIALOG1 100' '#define IDC_ONE 1001' '#define IDC_TWO 1002' '#define IDR_MENU1 101' \
  '#define IDM_FILE1 40000' '#define IDB_PIC 120' >"$u2_dir/resource.h"
printf '%s\r\n' '#include <windows.h>' '#include "resource.h"' '' \
  'IDD_DIALOG1 DIALOGEX 0, 0, 200, 100' 'STYLE DS_SETFONT | WS_POPUP | WS_CAPTION' 'CAPTION "Keys"' \
  'FONT 8, "MS Shell Dlg"' 'BEGIN' '    PUSHBUTTON "One", IDC_ONE, 10, 10, 50, 14' \
  '    PUSHBUTTON "Two", IDC_TWO, 10, 40, 50, 14' 'END' '' \
  'IDB_PIC BITMAP "pic.bmp"' '' 'IDR_MENU1 MENU' 'BEGIN' '    POPUP "&File"' '    BEGIN' '        MENUITEM "File 1", IDM_FILE1' '    END' 'END' \
  >"$u2_dir/user2.rc"

# A 2 x 2 24-bit picture for the image editor.
python3 - "$u2_dir/pic.bmp" <<'PY'
import struct, sys
pixels = b'\x00\x00\xff\xff\xff\xff\x00\x00' * 2
info = struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], 'wb').write(b'BM' + struct.pack('<IHHI', 14 + len(info) + len(pixels), 0, 0, 54) + info + pixels)
PY
cat >"$u2_dir/user2.txt" <<'SCRIPT'
open user2.rc
dblclick tree:IDD_DIALOG1
click control:IDC_ONE
click tree:IDD_DIALOG1
keys ctrl+x
form-dump u2-tree-cut.txt
keys ctrl+c
click control:IDC_TWO
click tree:IDD_DIALOG1
keys ctrl+v
form-dump u2-tree-paste.txt
click grid:Caption
keys escape
keys ctrl+x ctrl+v
form-dump u2-grid-cut.txt
click control:IDC_ONE
keys ctrl+x
form-dump u2-editor-cut.txt
keys ctrl+z
form-dump u2-editor-undone.txt
menu File>Add a resource...>Accelerator
table-add
dump-editor u2-accel-new.txt
dblclick table:0,3
dump-editor u2-accel-vk.txt
dblclick table:0,3
dump-editor u2-accel-ascii.txt
dblclick table:0,2
keys end shift+home
type VK_F5
screenshot shot-u2-accel-edit.bmp
keys return
dump-editor u2-accel-refused.txt
screenshot shot-u2-accel.bmp
menu File>Add a resource...>Version Information
version-row 0 name Add a new file information block
wait 200
dump-version-dialog u2-pages.txt
screenshot shot-u2-block.bmp
version-dialog 0407 1200
dlg-button 1
wait 200
dump-editor u2-version.txt
dblclick tree:IDR_MENU1
menu-click 0
menu-click 0.1
menu-type &Open...
menu-key RETURN
dump-editor u2-menu.txt
menu-click 0.0
click grid:Caption
keys ctrl+a
type File 1\tCtrl+F
keys return
click grid:Caption
keys ctrl+a
type Load\tCtrl+L
keys return
dump-editor u2-menu-caption.txt
click tree:IDD_DIALOG1
menu Edit>Rename
keys end shift+home
type IDD_MAIN_DLG
keys return
dump-tree u2-tree-renamed.txt
keys ctrl+s
dblclick tree:IDD_MAIN_DLG
click control:IDC_ONE
click grid:Caption
keys ctrl+a
type Whole
keys return
form-dump u2-caption.txt
click search:Resources
type MENU
dump-search u2-search-typed.txt
answer 7
file-answer user2.rc
menu File>Open project...
dump-search u2-search-next.txt
dump-tree u2-tree-next.txt
dblclick tree:IDB_PIC
expect-shown 40117 yes
area-button 2
expect-shown 40117 no
expect-shown 40118 no
dump-log user2-log.txt
quit
SCRIPT

# u2_run NAME: plays NAME.txt; false when the session did not reach its end.
u2_run() {
  (cd "$u2_dir" && DLGSMITH_TEST_SCRIPT=$1.txt timeout 180 "${u2_display[@]}" "$WINE" Dlgsmith.exe >"$1.out" 2>&1)
  for b in "$u2_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
  [ -f "$u2_dir/$1-log.txt" ]
}
u2_fails() { grep '^FAIL' "$u2_dir/$1-log.txt" | head -n 5; }
u2_count() { grep -c '^control ' "$u2_dir/$1" 2>/dev/null; }

if ! u2_run user2; then
  fail "Dlgsmith.exe: the second user session did not finish; see $u2_dir/user2.out"
  return 0
fi
u2_steps="$(u2_fails user2)"
if [ -z "$u2_steps" ] && [ "$(u2_count u2-tree-cut.txt)" = 2 ] && [ "$(u2_count u2-tree-paste.txt)" = 2 ] &&
   [ "$(u2_count u2-grid-cut.txt)" = 2 ] && [ "$(u2_count u2-editor-cut.txt)" = 1 ] &&
   [ "$(u2_count u2-editor-undone.txt)" = 2 ]; then
  ok "keys go to the focused window: Ctrl+X/Ctrl+V with the tree or the Properties panel focused leave the controls, Ctrl+X in the editor cuts"
else
  fail "keys and the focus: $u2_steps; controls after each step:" \
    "$(for f in tree-cut tree-paste grid-cut editor-cut editor-undone; do printf '%s=%s ' $f "$(u2_count u2-$f.txt)"; done)"
fi
# The Caption row shows an item's text and shortcut; typed twice, the item
# holds the last text and its shortcut once.
if grep -q 'MENUITEM "Load\\tCtrl+L", *IDM_FILE1' "$u2_dir/user2.rc"; then
  ok "menu Caption row: text and shortcut typed twice are saved once (Load\\tCtrl+L)"
else
  fail "menu Caption row: $(grep -a 'IDM_FILE1' "$u2_dir/user2.rc" | tr -d '\r')"
fi
if grep -q 'item "&Open..." id=IDM_OPEN(40002)' "$u2_dir/u2-menu.txt" && grep -q '^#define IDM_OPEN  *40002' "$u2_dir/resource.h"; then
  ok "a menu item typed as &Open... gets IDM_OPEN, with a number (40002) no other item or accelerator uses"
else
  fail "new menu item's ID: $(grep -o 'item "&Open[^ ]* id=[^ ]*' "$u2_dir/u2-menu.txt" 2>/dev/null)"
fi
u2_accel=$(tr '\n' ';' <"$u2_dir/u2-accel-new.txt" 2>/dev/null)
if [ "$u2_accel" = "ID_ACCELERATOR1(40001) |  | a | ASCII;" ] && grep -q '^#define IDM_FILE1  *40000' "$u2_dir/resource.h" &&
   grep -q '^#define ID_ACCELERATOR1  *40001' "$u2_dir/resource.h"; then
  ok "a new accelerator's ID (40001) is not the menu item's (40000)"
else
  fail "new accelerator ID: $u2_accel; $(grep 'IDM_\|ID_ACC' "$u2_dir/resource.h" 2>/dev/null | tr '\n' ' ')"
fi
if [ "$(cat "$u2_dir/u2-accel-vk.txt" 2>/dev/null)" = "ID_ACCELERATOR1(40001) |  | A | Virtual Key" ] &&
   [ "$(cat "$u2_dir/u2-accel-ascii.txt" 2>/dev/null)" = "ID_ACCELERATOR1(40001) |  | A | ASCII" ] &&
   [ "$(cat "$u2_dir/u2-accel-refused.txt" 2>/dev/null)" = "ID_ACCELERATOR1(40001) |  | A | ASCII" ] &&
   grep -qx 'message Error: "VK_F5" is not an ASCII key: type one character, or ^ and a letter.' "$u2_dir/user2-log.txt"; then
  ok "accelerator type switched by double clicks keeps the letter (a -> VK A -> A); VK_F5 typed into an ASCII row is refused with a message"
else
  fail "accelerator type and key: $(cat "$u2_dir"/u2-accel-{vk,ascii,refused}.txt 2>/dev/null | tr '\n' ';') $(grep '^message' "$u2_dir/user2-log.txt")"
fi
if [ "$(grep '^codepage' "$u2_dir/u2-pages.txt" | head -n 1 | cut -d' ' -f2)" = 1200 ] &&
   (for p in 65001 1250 1251 1252 932 936 949 950; do grep -q "^codepage $p " "$u2_dir/u2-pages.txt" || exit 1; done) &&
   grep -q 'File Information \[German (Germany)\] 040704b0' "$u2_dir/u2-version.txt"; then
  ok "version block dialog: Unicode (1200) first and the common code pages listed; block 040704b0 made"
else
  fail "version code pages: $(grep '^codepage' "$u2_dir/u2-pages.txt" 2>/dev/null | head -n 3 | tr '\n' ';') $(grep -o '\] [0-9a-f]*' "$u2_dir/u2-version.txt" 2>/dev/null | tr '\n' ' ')"
fi
if grep -q 'id=IDC_ONE text="Whole"' "$u2_dir/u2-caption.txt"; then
  ok "Ctrl+A in a Properties field selects the whole value: typing replaces it"
else
  fail "Ctrl+A in a Properties field: $(grep -o 'id=IDC_ONE text="[^"]*"' "$u2_dir/u2-caption.txt" 2>/dev/null)"
fi
if grep -q 'filter "MENU"' "$u2_dir/u2-search-typed.txt" && grep -q 'filter ""' "$u2_dir/u2-search-next.txt" &&
   grep -q 'IDD_MAIN_DLG' "$u2_dir/u2-tree-next.txt"; then
  ok "the tree's search filter is cleared for the next file opened"
else
  fail "tree filter after opening: $(cat "$u2_dir"/u2-search-typed.txt "$u2_dir"/u2-search-next.txt 2>/dev/null | tr '\n' ';')"
fi
if grep -q '^> area-button 2' "$u2_dir/user2-log.txt" && ! grep -q '^FAIL panel 4011[78]\|^FAIL.*IDB_PIC\|^FAIL.*area' "$u2_dir/user2-log.txt"; then
  ok "the image editor's Palette and Elements panels go when the editor closes"
else
  fail "image editor panels: $(grep '^FAIL panel 4011[78]\|^FAIL.*IDB_PIC\|^FAIL.*area' "$u2_dir/user2-log.txt" | head -n 3)"
fi
if grep -q 'IDD_MAIN_DLG \[' "$u2_dir/u2-tree-renamed.txt" && grep -q '^#define IDD_MAIN_DLG  *100' "$u2_dir/resource.h" &&
   ! grep -q 'IDD_DIALOG1' "$u2_dir/resource.h" &&
   (cd "$u2_dir" && llvm-rc -I include -FO u2-llvm.res user2.rc) &&
   python3 "$repo/tests/dlgsmith/res_names.py" "$u2_dir/u2-llvm.res" | grep -qx '#5 #100 1033'; then
  ok "a dialog renamed through Edit > Rename keeps its number 100 (resource.h and the compiled script)"
else
  fail "rename keeps the value: $(grep IDD "$u2_dir/resource.h" 2>/dev/null | tr '\n' ' ')"
fi
