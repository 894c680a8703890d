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
#   the field's keys would work, and do what those keys do.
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
mkdir -p "$wr_dir/gone/as" "$wr_dir/order" "$wr_dir/ver" "$wr_dir/keys" "$wr_dir/page"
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
dump-log log.txt
answer 7
quit
SCRIPT
(cd "$wr_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 150 "${wr_display[@]}" "$WINE" Dlgsmith.exe \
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
