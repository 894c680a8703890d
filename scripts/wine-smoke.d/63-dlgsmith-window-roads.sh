# Dlgsmith.exe's edit roads under Xvfb, each reached as a person reaches it
# (menus, keys, clicks, the Properties grid), in one program start:
# - a page deleted on disk while its project is open: File > Save As .res
#   and .rc each fail with a box naming the page's file with its folder and
#   the resource, write nothing, say "Not saved", and the tree keeps the
#   resource;
# - the dialog editor: Delete, then Ctrl+Z, puts the control back at its
#   place in the template (one control, then two picked out of order);
# - the version editor: 65536 and 70000 typed into the version rows are
#   refused with a box naming the number; the rows keep their values;
# - the accelerator editor: a row deleted with Delete and brought back with
#   Ctrl+Z shows its key as "N", as before;
# - the Plain Text view: Edit > Undo, Copy, Cut and Paste are offered when
#   the field's keys would work, and do what those keys do;
# - windows.h's IDOK, IDCANCEL and IDHELP come back as themselves through
#   Delete and Ctrl+Z, Ctrl+X and Ctrl+V, and are saved so;
# - File > Save As .rc into a folder that holds a file of a payload's name,
#   or (with .dlg files chosen in the Preferences, last) of a dialog's .dlg
#   file, asks first; No writes nothing and keeps the user's file;
# - refused values typed into numeric rows (a bitmap's Width and Height, the
#   version rows' -1 and fifth number) are told once, and the rows keep
#   their values;
# - a string row pasted into another language's table keeps its ID;
# - refused values (abc, -1, 100000, -40000) typed into every number row of
#   the dialog's and a control's properties (X Position, Y Position, Width,
#   Height; the rows lie below the small Properties pane's first view, and
#   the click scrolls to them as a person does) are told once each ("Integer
#   value expected." for no number, the range for a number the template
#   cannot hold), and the rows keep their values. The clicks are more than a
#   double click's time apart, as a person's are;
# - controls whose IDs are the user's macros (one macro given to two
#   controls, a macro of 0) keep them through Delete and Ctrl+Z, Ctrl+X and
#   Ctrl+V: the saved script names them so, and the user's header is
#   written back as it was (two clicks at one place are kept more than a
#   double click's time apart, as a person's are);
# - the font box opens on the dialog's own face, size and style when the
#   box does not list the face (a 40-character face, MS Shell Dlg), and OK
#   left alone changes nothing.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the window roads check needs an X display or xvfb-run"
  return 0
fi
wr_display=()
[ -z "${DISPLAY:-}" ] && wr_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

wr_dir=$work/dlgwindowroads
rm -rf "$wr_dir"
mkdir -p "$wr_dir/gone/as" "$wr_dir/order" "$wr_dir/ver" "$wr_dir/keys" "$wr_dir/page" "$wr_dir/ids" \
  "$wr_dir/pay/out" "$wr_dir/bw" "$wr_dir/st" "$wr_dir/mac"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$wr_dir/"
cp -r "$build/dlgsmith/include" "$wr_dir/"

printf '%s\r\n' '#include "resource.h"' 'IDR_PAGE HTML "page.html"' 'IDR_KEEP HTML "keep.html"' >"$wr_dir/gone/gone.rc"
printf '%s\r\n' '#define IDR_PAGE 200' '#define IDR_KEEP 201' >"$wr_dir/gone/resource.h"
printf '<p>page</p>' >"$wr_dir/gone/page.html"
printf '<p>keep</p>' >"$wr_dir/gone/keep.html"

# A compact dialog: each control lies well inside the canvas's first view,
# whatever room the panels leave it.
printf '%s\r\n' '#include <windows.h>' '#define IDD_ORDER 100' '#define IDC_ONE 1001' '#define IDC_TWO 1002' \
  '#define IDC_THREE 1003' '#define IDC_FOUR 1004' '' \
  'IDD_ORDER DIALOGEX 0, 0, 150, 80' 'STYLE DS_SETFONT | WS_POPUP | WS_CAPTION' 'CAPTION "Order"' \
  'FONT 8, "MS Shell Dlg"' 'BEGIN' '    PUSHBUTTON "One", IDC_ONE, 10, 6, 50, 12' \
  '    PUSHBUTTON "Two", IDC_TWO, 10, 22, 50, 12' '    PUSHBUTTON "Three", IDC_THREE, 10, 38, 50, 12' \
  '    PUSHBUTTON "Four", IDC_FOUR, 10, 54, 50, 12' 'END' >"$wr_dir/order/order.rc"

printf '%s\r\n' '#include <windows.h>' 'VS_VERSION_INFO VERSIONINFO' 'FILEVERSION 1,2,3,4' 'PRODUCTVERSION 5,6,7,8' \
  'FILEOS VOS_NT_WINDOWS32' 'FILETYPE VFT_APP' 'BEGIN' '  BLOCK "StringFileInfo"' '  BEGIN' '    BLOCK "040904B0"' \
  '    BEGIN' '      VALUE "FileVersion", "1.2.3.4"' '    END' '  END' '  BLOCK "VarFileInfo"' '  BEGIN' \
  '    VALUE "Translation", 0x409, 1200' '  END' 'END' >"$wr_dir/ver/ver.rc"

printf '%s\r\n' '#include <windows.h>' '#define IDR_KEYS 100' '#define ID_NEW 40001' '#define ID_RUN 40002' '' \
  'IDR_KEYS ACCELERATORS' 'BEGIN' '    "N", ID_NEW, VIRTKEY, CONTROL' '    VK_F5, ID_RUN, VIRTKEY' 'END' \
  >"$wr_dir/keys/keys.rc"

printf '%s\r\n' '#include "resource.h"' 'IDR_PAGE HTML "page.html"' >"$wr_dir/page/page.rc"
printf '%s\r\n' '#define IDR_PAGE 200' >"$wr_dir/page/resource.h"
printf '<p>old</p>' >"$wr_dir/page/page.html"

printf '%s\r\n' '#include "resource.h"' '#include <windows.h>' 'LANGUAGE 9, 1' 'IDD_IDS DIALOGEX 0, 0, 220, 120' \
  'STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU' 'CAPTION "IDs"' 'FONT 8, "MS Shell Dlg", 400, 0, 1' \
  'BEGIN' '    EDITTEXT        IDC_NAME, 45, 10, 100, 14, ES_AUTOHSCROLL' '    PUSHBUTTON      "Help", IDHELP, 80, 40, 50, 14' \
  '    DEFPUSHBUTTON   "OK", IDOK, 100, 100, 50, 14' '    PUSHBUTTON      "Cancel", IDCANCEL, 160, 100, 50, 14' 'END' \
  'IDD_LONG DIALOGEX 0, 0, 180, 80' 'STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU' \
  'CAPTION "Long face"' 'FONT 9, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", 700, 255, 0' 'BEGIN' \
  '    DEFPUSHBUTTON   "OK", IDOK, 120, 60, 50, 14' 'END' >"$wr_dir/ids/ids.rc"
printf '%s\r\n' '#define IDD_IDS   101' '#define IDD_LONG  102' '#define IDC_NAME  1001' >"$wr_dir/ids/resource.h"

printf '%s\r\n' '#include "resource.h"' 'IDR_PAGE HTML "page.html"' >"$wr_dir/pay/pay.rc"
printf '%s\r\n' '#define IDR_PAGE 200' >"$wr_dir/pay/resource.h"
printf '<p>payload</p>' >"$wr_dir/pay/page.html"
printf 'USER OWN PAGE - keep me' >"$wr_dir/pay/out/page.html"

# A 40 x 30 24-bit bitmap.
python3 - "$wr_dir/bw/b24.bmp" <<'PY'
import struct, sys
w, h = 40, 30
row = (w * 3 + 3) & ~3
pixels = bytes(row * h)
header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 0, 0, 0, 0)
open(sys.argv[1], 'wb').write(header + info + pixels)
PY
printf '%s\r\n' 'IDB_24 BITMAP "b24.bmp"' >"$wr_dir/bw/bw.rc"

printf '%s\r\n' '#include <windows.h>' '#include "resource.h"' 'LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US' 'STRINGTABLE' 'BEGIN' \
  '    IDS_HELLO "Hello"' '    65519 "high-edge"' 'END' 'LANGUAGE LANG_GERMAN, SUBLANG_GERMAN' 'STRINGTABLE' 'BEGIN' \
  '    0 "null"' '    65535 "top"' 'END' >"$wr_dir/st/st.rc"
printf '%s\r\n' '#define IDS_HELLO 101' >"$wr_dir/st/resource.h"

printf '%s\r\n' '#include <windows.h>' '#include "resource.h"' 'LANGUAGE 9, 1' 'IDD_MAC DIALOGEX 0, 0, 160, 90' \
  'STYLE DS_SETFONT | WS_POPUP | WS_CAPTION' 'CAPTION "Macros"' 'FONT 8, "MS Shell Dlg", 400, 0, 1' 'BEGIN' \
  '    PUSHBUTTON      "a", IDC_SHARED, 10, 10, 40, 14' '    PUSHBUTTON      "b", IDC_SHARED, 10, 30, 40, 14' \
  '    PUSHBUTTON      "z", IDC_ZERO, 60, 10, 40, 14' '    PUSHBUTTON      "y", IDC_ZERO, 60, 30, 40, 14' 'END' \
  >"$wr_dir/mac/mac.rc"
printf '%s\r\n' '#define IDD_MAC 101' '#define IDC_SHARED 100' '#define IDC_ZERO 0' >"$wr_dir/mac/resource.h"
cp "$wr_dir/mac/resource.h" "$wr_dir/mac-header.h"
mkdir -p "$wr_dir/ids/dlgout"
printf '// USER OWN DLG keep me\r\n' >"$wr_dir/ids/dlgout/IDD_IDS.dlg"

cat >"$wr_dir/script.txt" <<'SCRIPT'
open gone\gone.rc
activate-kind 11 0
remove-file gone\page.html
file-answer gone\as\gone.res
menu File>Save As...
dump-window gone-res.txt
file-answer gone\as\gone.rc
boxes real
menu File>Save As...
dump-dialog gone-box.txt
screenshot shot-gone-box.bmp
click dialog:1
boxes answered
dump-window gone-rc.txt
dump-tree gone-tree.txt
screenshot shot-gone.bmp
open order\order.rc
dblclick tree:IDD_ORDER
click control:IDC_TWO
keys delete
form-dump order-deleted.txt
keys ctrl+z
form-dump order-undone.txt
click control:IDC_FOUR
click control:IDC_ONE ctrl
click control:IDC_THREE ctrl
keys delete
form-dump order-deleted2.txt
keys ctrl+z
form-dump order-undone2.txt
screenshot shot-order.bmp
answer 7
open ver\ver.rc
activate-kind 7 0
version-row 0 value File Version
grid-type 1,65536
version-row 0 value Product Version
grid-type 70000,1,2,3
version-row 0 value File Version
grid-type 65535,0,0x10000
dump-editor ver-refused.txt
version-row 0 value File Version
grid-type 65535,9
dump-editor ver-taken.txt
version-row 0 value File Version
grid-type 1,2,3,-1
version-row 0 value File Version
grid-type 1,2,3,4,5
dump-editor ver-refused2.txt
screenshot shot-ver.bmp
answer 7
open keys\keys.rc
activate-kind 6 0
click table:0,0
keys delete
dump-editor keys-deleted.txt
keys ctrl+z
dump-editor keys-undone.txt
screenshot shot-keys.bmp
answer 7
open page\page.rc
activate-kind 11 0
tab-menu 0 42015
dump-menus pt-menus-0.txt
text-type <p>typed</p>
dump-menus pt-menus-typed.txt
menu Edit>Undo
dump-editor pt-undone.txt
keys home shift+end
dump-menus pt-menus-selected.txt
menu Edit>Copy
dump-clipboard pt-clip.txt
dump-menus pt-menus-copied.txt
menu Edit>Cut
dump-editor pt-cut.txt
menu Edit>Paste
dump-editor pt-pasted.txt
screenshot shot-page.bmp
answer 7
open ids\ids.rc
dblclick tree:IDD_IDS
click control:IDOK
keys delete
keys ctrl+z
click control:IDCANCEL
keys ctrl+x
click canvas:20,100
keys ctrl+v
click control:IDHELP
keys delete
keys ctrl+z
form-dump ids-undone.txt
screenshot shot-ids.bmp
keys ctrl+s
open pay\pay.rc
file-answer pay\out\y.rc
answer 7
menu File>Save As...
dump-window pay-no.txt
open bw\bw.rc
activate-kind 1 0
click grid:Width
grid-type 100000
click grid:Height
grid-type abc
dump-grid bw-grid.txt
screenshot shot-bw.bmp
dump-log log-bw.txt
answer 7
open st\st.rc
activate-kind 5 0
dump-editor st-first.txt
click table:0,0
keys ctrl+c
activate-kind 5 1
click table:0,0
keys ctrl+v
activate-kind 5 0
click table:1,0
keys ctrl+c
activate-kind 5 1
click table:0,0
keys ctrl+v
dump-editor st-pasted.txt
screenshot shot-st.bmp
answer 7
open mac\mac.rc
dblclick tree:IDD_MAC
click control:IDC_ZERO
keys delete
keys ctrl+z
wait 600
click control:IDC_ZERO
keys ctrl+x
click canvas:120,70
keys ctrl+v
click control:IDC_SHARED
keys delete
keys ctrl+z
wait 600
click control:IDC_SHARED
keys ctrl+x
wait 600
click canvas:120,70
keys ctrl+v
form-dump mac-form.txt
screenshot shot-mac.bmp
keys ctrl+s
open ids\ids.rc
dblclick tree:IDD_IDS
click grid:X_Position
grid-type abc
wait 600
click grid:X_Position
grid-type 100000
wait 600
click grid:Y_Position
grid-type 40000
wait 600
click grid:Width
grid-type abc
wait 600
click grid:Height
grid-type -1
screenshot shot-num-dialog.bmp
dump-grid num-dialog.txt
click control:IDC_NAME
wait 600
click grid:X_Position
grid-type abc
wait 600
click grid:Y_Position
grid-type -40000
wait 600
click grid:Width
grid-type 1x
wait 600
click grid:Height
grid-type 2.5
screenshot shot-num-control.bmp
dump-grid num-control.txt
form-dump num-form.txt
dump-window num-window.txt
dblclick tree:IDD_LONG
wait 600
click grid:Font(Size)
click gridbutton:Font(Size)
wait 500
dump-dialog font-long-box.txt
screenshot shot-font-long-box.bmp
click dialog:1
form-dump font-long-ok.txt
dblclick tree:IDD_IDS
click canvas:20,60
wait 600
click grid:Font(Size)
click gridbutton:Font(Size)
wait 500
dump-dialog font-shell-box.txt
click dialog:1
form-dump font-shell-ok.txt
dump-window font-window.txt
menu Options>Preferences...
options-page 152
dlg-check 1062
dlg-button 1
file-answer ids\dlgout\y.rc
answer 7
menu File>Save As...
dump-window dlg-no.txt
dump-log log.txt
answer 7
quit
SCRIPT
(cd "$wr_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 200 "${wr_display[@]}" "$WINE" Dlgsmith.exe \
   >"$wr_dir/script.txt.out" 2>&1)
wr_code=$?
for b in "$wr_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
if [ $wr_code -ne 0 ] || [ ! -f "$wr_dir/log.txt" ]; then
  fail "Dlgsmith.exe window roads session did not finish (exit $wr_code); see $wr_dir/script.txt.out"
  return 0
fi
if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$wr_dir/log.txt" >"$wr_dir/steps.txt"; then
  fail "Dlgsmith.exe window roads: hook steps failed"; sed 's/^/    /' "$wr_dir/steps.txt"
fi

# The deleted page: both saves refused with the file's full path and the
# resource, nothing written, the resource still in the tree.
wr_page="$(winpath "$wr_dir")\\gone\\page.html"
wr_said=$(grep -cF "message Error: The file $wr_page of the resource IDR_PAGE cannot be read" "$wr_dir/log.txt")
if [ "$wr_said" = 2 ] && grep -qF "$wr_page" "$wr_dir/gone-box.txt" && grep -qx 'status Not saved' "$wr_dir/gone-res.txt" && grep -qx 'status Not saved' "$wr_dir/gone-rc.txt" &&
   grep -qx 'title gone.rc - Dlgsmith' "$wr_dir/gone-rc.txt" && [ -z "$(ls "$wr_dir/gone/as")" ] &&
   grep -q 'IDR_PAGE' "$wr_dir/gone-tree.txt" && grep -q 'IDR_KEEP' "$wr_dir/gone-tree.txt" &&
   ! grep -q 'gone\\as\\gone.re*s* saved' "$wr_dir/log.txt"; then
  ok "a page deleted while its project is open: Save As .res and .rc fail naming $wr_page and IDR_PAGE, write nothing, keep the resource"
else
  fail "a page deleted while its project is open: the saves differ ($wr_said boxes)"
  grep -h '^message\|^status\|^title' "$wr_dir/log.txt" "$wr_dir/gone-res.txt" "$wr_dir/gone-rc.txt" | sed 's/^/    /'
  ls "$wr_dir/gone/as" | sed 's/^/    as: /'
fi

# The dialog's controls in template order after each step.
wr_ids() { grep '^control ' "$wr_dir/$1" 2>/dev/null | grep -o 'id=[A-Za-z0-9_]*' | sed 's/id=IDC_//' | tr '\n' ' '; }
if [ "$(wr_ids order-deleted.txt)" = "ONE THREE FOUR " ] && [ "$(wr_ids order-undone.txt)" = "ONE TWO THREE FOUR " ] &&
   [ "$(wr_ids order-deleted2.txt)" = "TWO " ] && [ "$(wr_ids order-undone2.txt)" = "ONE TWO THREE FOUR " ]; then
  ok "dialog editor: Delete then Ctrl+Z puts each control back at its place in the template"
else
  fail "dialog editor: the order after Delete and Ctrl+Z differs:" \
    "$(for f in deleted undone deleted2 undone2; do printf '%s=[%s] ' $f "$(wr_ids order-$f.txt)"; done)"
fi

# Version numbers that do not fit are refused where typed.
if grep -qx 'File Version = 1,2,3,4' "$wr_dir/ver-refused.txt" && grep -qx 'Product Version = 5,6,7,8' "$wr_dir/ver-refused.txt" &&
   grep -qF 'message Dlgsmith: The number 65536 does not fit in a version field' "$wr_dir/log.txt" &&
   grep -qF 'message Dlgsmith: The number 70000 does not fit in a version field' "$wr_dir/log.txt" &&
   grep -qF 'message Dlgsmith: The number 0x10000 does not fit in a version field' "$wr_dir/log.txt" &&
   grep -qx 'File Version = 65535,9,0,0' "$wr_dir/ver-taken.txt"; then
  ok "version editor: 65536, 70000 and 0x10000 typed into the version rows are refused with a box; 65535 is taken"
else
  fail "version editor: numbers that do not fit were not refused as typed"
  grep -h 'Version =' "$wr_dir/ver-refused.txt" "$wr_dir/ver-taken.txt" | sed 's/^/    /'
  grep '^message Dlgsmith: The number' "$wr_dir/log.txt" | sed 's/^/    /'
fi

# The accelerator row deleted and brought back: its key as it was.
if ! grep -q '^ID_NEW' "$wr_dir/keys-deleted.txt" && grep -qx 'ID_NEW(40001) | Ctrl | N | Virtual Key' "$wr_dir/keys-undone.txt" &&
   grep -qx 'ID_RUN(40002) |  | VK_F5 | Virtual Key' "$wr_dir/keys-undone.txt"; then
  ok "accelerator editor: a row deleted with Delete and brought back with Ctrl+Z shows its key as N"
else
  fail "accelerator editor: the undone row differs"; sed 's/^/    /' "$wr_dir/keys-undone.txt" 2>/dev/null
fi

# The Plain Text view's Edit menu: each item's state, then what it did.
wr_state() {  # wr_state FILE ID: "on" or "off" for the Edit menu item ID
  if grep -q "^  $2 owner grayed " "$wr_dir/$1" 2>/dev/null; then echo off
  elif grep -q "^  $2 owner " "$wr_dir/$1" 2>/dev/null; then echo on
  else echo missing; fi
}
wr_text() { tail -n +4 "$wr_dir/$1" 2>/dev/null; }
wr_states() { printf '%s ' "$(wr_state "$1" 40004)" "$(wr_state "$1" 40001)" "$(wr_state "$1" 40000)"; }
# Undo, Cut and Copy: nothing to undo or copy when the view opens; a typed
# text to undo; a selection to cut and copy. Paste once the clipboard
# holds text (what it held before this session is another program's).
if [ "$(wr_states pt-menus-0.txt)" = "off off off " ] && [ "$(wr_states pt-menus-typed.txt)" = "on off off " ] &&
   [ "$(wr_states pt-menus-selected.txt)" = "on on on " ] && [ "$(wr_state pt-menus-copied.txt 40009)" = on ] &&
   [ "$(wr_text pt-undone.txt)" = "<p>old</p>" ] &&
   [ "$(cat "$wr_dir/pt-clip.txt" 2>/dev/null)" = "<p>old</p>" ] && [ -z "$(wr_text pt-cut.txt)" ] &&
   [ "$(wr_text pt-pasted.txt)" = "<p>old</p>" ]; then
  ok "Plain Text view: Edit > Undo, Cut, Copy and Paste are offered when the field's keys work and do what they do"
else
  fail "Plain Text view: the Edit menu differs (Undo Cut Copy at the start: $(wr_states pt-menus-0.txt); typed:" \
    "$(wr_states pt-menus-typed.txt); selected: $(wr_states pt-menus-selected.txt); Paste after Copy: $(wr_state pt-menus-copied.txt 40009))"
  for f in pt-undone pt-cut pt-pasted; do printf '    %s: %s\n' $f "$(wr_text $f.txt)"; done
  printf '    clipboard: %s\n' "$(cat "$wr_dir/pt-clip.txt" 2>/dev/null)"
fi

# Refused version numbers: a negative number and a fifth one, each told.
if grep -qx 'File Version = 65535,9,0,0' "$wr_dir/ver-refused2.txt" &&
   grep -qF 'message Dlgsmith: The number -1 does not fit in a version field' "$wr_dir/log.txt" &&
   grep -qF 'message Dlgsmith: A version is four numbers: "1,2,3,4,5" has more.' "$wr_dir/log.txt"; then
  ok "version editor: -1 and a fifth number are refused with a box; the row keeps its value"
else
  fail "version editor: -1 or a fifth number was not refused"
  grep -h 'Version =' "$wr_dir/ver-refused2.txt" | sed 's/^/    /'
fi

# The standard IDs after Delete + Ctrl+Z and Ctrl+X + Ctrl+V, on screen and
# in the saved files.
wr_std=$(grep '^control ' "$wr_dir/ids-undone.txt" 2>/dev/null | grep -o 'id=[A-Za-z0-9_]*' | sort | tr '\n' ' ')
if [ "$wr_std" = "id=IDCANCEL id=IDC_NAME id=IDHELP id=IDOK " ] &&
   grep -q 'DEFPUSHBUTTON *"OK", IDOK,' "$wr_dir/ids/ids.rc" && grep -q '"Cancel", IDCANCEL,' "$wr_dir/ids/ids.rc" &&
   grep -q '"Help", IDHELP,' "$wr_dir/ids/ids.rc" && ! grep -q 'IDOK1\|IDCANCEL1\|IDHELP1' "$wr_dir/ids/ids.rc" "$wr_dir/ids/resource.h"; then
  ok "dialog editor: IDOK, IDCANCEL and IDHELP come back as themselves through Delete, Ctrl+Z, Ctrl+X and Ctrl+V"
else
  fail "dialog editor: the standard IDs changed (on screen: $wr_std)"
  grep -h 'IDOK\|IDCANCEL\|IDHELP' "$wr_dir/ids/ids.rc" "$wr_dir/ids/resource.h" | sed 's/^/    /'
fi

# Save As into a folder holding a file of the payload's name: asked, No
# writes nothing.
wr_pay="$(winpath "$wr_dir")\\pay\\out\\page.html"
if grep -qF "message Dlgsmith: The $wr_pay file already exists." "$wr_dir/log.txt" &&
   [ "$(cat "$wr_dir/pay/out/page.html")" = "USER OWN PAGE - keep me" ] && [ ! -e "$wr_dir/pay/out/y.rc" ] &&
   grep -qx 'title pay.rc - Dlgsmith' "$wr_dir/pay-no.txt"; then
  ok "Save As .rc into a folder holding page.html asks first; No keeps the user's file and writes nothing"
else
  fail "Save As .rc over a payload's name: not asked, or written"
  grep -h '^message.*already exists\|^title' "$wr_dir/log.txt" "$wr_dir/pay-no.txt" | sed 's/^/    /'
  ls "$wr_dir/pay/out" | sed 's/^/    out: /'
fi

# A refused Width or Height: told once each (100000 with the range, abc as
# no number), the rows keep 40 and 30.
wr_told=$(grep -c '^message Error: Integer value expected.' "$wr_dir/log-bw.txt")
if [ "$wr_told" = 1 ] && [ "$(grep -c '^message Error: Enter a whole number from 1 to 65535\.$' "$wr_dir/log-bw.txt")" = 1 ] && grep -q 'Width = 40' "$wr_dir/bw-grid.txt" && grep -q 'Height = 30' "$wr_dir/bw-grid.txt"; then
  ok "image editor: 100000 and abc typed into Width and Height are told once each; the rows keep 40 and 30"
else
  fail "image editor: a refused Width or Height was told $wr_told times (2 expected), or a row changed"
  grep -h 'Width\|Height' "$wr_dir/bw-grid.txt" | sed 's/^/    /'
fi

# Rows pasted into the other language's table keep their IDs there.
wr_first=$(grep -o '^[A-Za-z0-9_]*([0-9]*)' "$wr_dir/st-first.txt" 2>/dev/null | head -2 | tr '\n' ' ')
wr_missing=0
for id in $wr_first; do grep -qF "$id |" "$wr_dir/st-pasted.txt" || wr_missing=1; done
if [ -n "$wr_first" ] && [ $wr_missing = 0 ] && ! grep -q '^IDS_STRING' "$wr_dir/st-pasted.txt"; then
  ok "string tables: rows pasted into another language's table keep their IDs ($wr_first)"
else
  fail "string tables: pasted rows took new IDs (copied: $wr_first)"
  sed 's/^/    /' "$wr_dir/st-pasted.txt" 2>/dev/null
fi

# Refused values in the dialog's and a control's number rows: one box each
# (nine after the bitmap's two): five texts that are no number, and four
# numbers outside the range (dialog X 100000, Y 40000, control Y -40000:
# positions; dialog Height -1: sizes); each row keeps its value, and
# nothing is changed.
wr_told=$(( $(grep -c '^message Error: Integer value expected.' "$wr_dir/log.txt") -
  $(grep -c '^message Error: Integer value expected.' "$wr_dir/log-bw.txt") ))
wr_ranged=$(grep -c '^message Error: Enter a whole number from -32768 to 32767\.$' "$wr_dir/log.txt")
wr_sized=$(grep -c '^message Error: Enter a whole number from 0 to 32767\.$' "$wr_dir/log.txt")
wr_told=$((wr_told + wr_ranged + wr_sized))
wr_rows() { grep -h "^[* ] *\(X Position\|Y Position\|Width\|Height\) = " "$wr_dir/$1" 2>/dev/null | sed 's/^[* ] *//' | sort | tr '\n' ';'; }
if [ "$wr_told" = 9 ] && [ "$wr_ranged" = 3 ] && [ "$wr_sized" = 1 ] && [ "$(wr_rows num-dialog.txt)" = "Height = 120;Width = 220;X Position = 0;Y Position = 0;" ] &&
   [ "$(wr_rows num-control.txt)" = "Height = 14;Width = 100;X Position = 45;Y Position = 10;" ] &&
   grep -q '^dialog du=0,0,220,120 ' "$wr_dir/num-form.txt" && grep -q 'id=IDC_NAME .* du=45,10,100,14 ' "$wr_dir/num-form.txt" &&
   grep -qx 'title ids.rc - Dlgsmith' "$wr_dir/num-window.txt"; then
  ok "dialog editor: refused values typed into the dialog's and a control's X, Y, Width and Height rows are told once each; the rows keep theirs"
else
  fail "dialog editor: refused number rows were told $wr_told times (9 expected; $wr_ranged and $wr_sized with a range, 3 and 1 expected), or a row changed"
  printf '    dialog: %s\n    control: %s\n' "$(wr_rows num-dialog.txt)" "$(wr_rows num-control.txt)"
  grep -h '^dialog du\|IDC_NAME\|^title' "$wr_dir/num-form.txt" "$wr_dir/num-window.txt" 2>/dev/null | sed 's/^/    /'
fi

# The font box on a face it does not list: the dialog's face, size and
# style shown; OK left alone keeps the font and changes nothing.
wr_combo() { grep -h "^control $2 ComboBox " "$wr_dir/$1" 2>/dev/null | head -1 | sed 's/^control [0-9]* ComboBox //'; }
if [ "$(wr_combo font-long-box.txt 1136)" = '"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"' ] &&
   [ "$(wr_combo font-long-box.txt 1138)" = '"9"' ] && [ "$(wr_combo font-long-box.txt 1137)" = '"粗斜体"' ] &&
   [ "$(wr_combo font-shell-box.txt 1136)" = '"MS Shell Dlg"' ] && [ "$(wr_combo font-shell-box.txt 1138)" = '"8"' ] &&
   [ "$(wr_combo font-shell-box.txt 1137)" = '"常规"' ] &&
   grep -q '^font ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd (9) weight 700 ' "$wr_dir/font-long-ok.txt" &&
   grep -q '^font MS Shell Dlg (8) weight 400 ' "$wr_dir/font-shell-ok.txt" &&
   grep -qx 'undo:' "$wr_dir/font-long-ok.txt" && grep -qx 'undo:' "$wr_dir/font-shell-ok.txt" &&
   grep -qx 'title ids.rc - Dlgsmith' "$wr_dir/font-window.txt"; then
  ok "font box: opens on the dialog's own face, size and style where it does not list the face; OK left alone changes nothing"
else
  fail "font box: not opened on the dialog's font, or OK changed it"
  for f in font-long-box font-shell-box; do
    printf '    %s: face %s style %s size %s\n' $f "$(wr_combo $f.txt 1136)" "$(wr_combo $f.txt 1137)" "$(wr_combo $f.txt 1138)"
  done
  grep -h '^font\|^undo\|^title' "$wr_dir/font-long-ok.txt" "$wr_dir/font-shell-ok.txt" "$wr_dir/font-window.txt" 2>/dev/null | sed 's/^/    /'
fi

# The user's macros through Delete, Ctrl+Z, Ctrl+X and Ctrl+V: on screen and
# in the saved script each control keeps its macro, and the user's header
# is written back as it was.
wr_mac=$(grep '^control ' "$wr_dir/mac-form.txt" 2>/dev/null | grep -o 'id=[A-Za-z0-9_]*' | sort | tr '\n' ' ')
if [ "$wr_mac" = "id=IDC_SHARED id=IDC_SHARED id=IDC_ZERO id=IDC_ZERO " ] &&
   [ "$(grep -c '"[abyz]", IDC_SHARED,\|"[abyz]", IDC_ZERO,' "$wr_dir/mac/mac.rc")" = 4 ] &&
   ! grep -q 'IDC_SHARED1\|IDC_ZERO1' "$wr_dir/mac/mac.rc" "$wr_dir/mac/resource.h" &&
   cmp -s "$wr_dir/mac/resource.h" "$wr_dir/mac-header.h" && grep -qF 'mac\mac.rc saved' "$wr_dir/log.txt"; then
  ok "dialog editor: controls given the user's macros (one shared by two, one of 0) keep them through Delete, Ctrl+Z, Ctrl+X and Ctrl+V; resource.h written back as it was"
else
  fail "dialog editor: the user's macros changed (on screen: $wr_mac)"
  grep -h 'IDC_' "$wr_dir/mac/mac.rc" "$wr_dir/mac/resource.h" | sed 's/^/    /'
fi

# With .dlg files chosen, Save As into a folder holding a file of a
# dialog's .dlg name: asked, No writes nothing.
wr_dlg="$(winpath "$wr_dir")\\ids\\dlgout\\IDD_IDS.dlg"
if grep -qF "message Dlgsmith: The $wr_dlg file already exists." "$wr_dir/log.txt" &&
   [ "$(cat "$wr_dir/ids/dlgout/IDD_IDS.dlg")" = $'// USER OWN DLG keep me\r' ] && [ ! -e "$wr_dir/ids/dlgout/y.rc" ] &&
   [ ! -e "$wr_dir/ids/dlgout/IDD_LONG.dlg" ] && grep -qx 'title ids.rc - Dlgsmith' "$wr_dir/dlg-no.txt"; then
  ok "Save As .rc with .dlg files into a folder holding IDD_IDS.dlg asks first; No keeps the user's file and writes nothing"
else
  fail "Save As .rc over a dialog's .dlg file: not asked, or written"
  grep -h '^message.*already exists\|^title' "$wr_dir/log.txt" "$wr_dir/dlg-no.txt" | sed 's/^/    /'
  ls "$wr_dir/ids/dlgout" | sed 's/^/    dlgout: /'
fi
