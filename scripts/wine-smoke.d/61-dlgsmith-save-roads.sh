# Dlgsmith.exe's roads out of an edited document under Xvfb, driven by the
# test hook as a person leaves it: Ctrl+S, File > Save As (.rc, .res and C
# code), File > Close project answered Yes, Cancel then No, File > Open
# project while modified (Yes), Ctrl+Q (Yes) and the caption's close button
# (Yes, the real question box clicked). Each road gets a copy of one script
# in a folder of its own, and on every copy each editor kind makes an edit:
# the dialog's caption, a menu item typed in, a string, an accelerator's
# key, a version value, a toolbar separator, a pixel of that toolbar's own
# bitmap (which must leave the toolbar's IDs and separators as they are) and
# the text of an HTML page. What each road left on disk is compiled by the
# native dlgsmith and read by an independent lister
# (tests/dlgsmith/res_roads.py); it must equal what the editors showed
# (their dumps) for the roads that save, and the untouched script for the
# road that discards. Two more starts take the roads with an edit still
# being typed (a string-table cell's box and a Properties field of a
# string and of a dialog's control, left open at Ctrl+S, and at Ctrl+Q
# answered Cancel, Yes and No), a rename refused in
# a real box followed by Ctrl+S, Ctrl+O and Ctrl+Q, and a Save As that
# fails. Five program starts in all.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
sr_native=$NATIVE/dlgsmith/dlgsmith
if [ ! -f "$dlg_exe" ] || [ ! -x "$sr_native" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe, its include folder or the native dlgsmith is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the save roads check needs an X display or xvfb-run"
  return 0
fi
sr_display=()
[ -z "${DISPLAY:-}" ] && sr_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

sr_dir=$work/dlgroads
rm -rf "$sr_dir"
mkdir -p "$sr_dir/fixture"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$sr_dir/"
cp -r "$build/dlgsmith/include" "$sr_dir/"
cp "$repo"/tests/dlgsmith/fixtures/kinds/* "$sr_dir/fixture/"
sr_lister=$repo/tests/dlgsmith/res_roads.py
# The kinds fixture with a dialog and a toolbar besides.
cat "$sr_dir/fixture/kinds.rc" - >"$sr_dir/fixture/roads.rc" <<'RC'

LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
100 DIALOGEX 0, 0, 160, 80
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Roads"
FONT 8, "MS Shell Dlg"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 100, 60, 50, 14
    LTEXT "Label", 1001, 10, 10, 80, 10
END

IDB_TOOLS TOOLBAR 16, 15
BEGIN
    BUTTON IDM_OPEN
    SEPARATOR
    BUTTON IDM_SAVE
END
RC
sr_roads="ctrls saveasrc saveasres saveasc closeyes cancelno openyes quityes closebutton typed left"
for road in $sr_roads; do
  mkdir -p "$sr_dir/$road"
  cp "$sr_dir"/fixture/* "$sr_dir/$road/"
done

sr_gui() {  # sr_gui SCRIPT [desktop]: Dlgsmith.exe in sr_dir with the hook script
  local start=()
  [ "${2:-}" = desktop ] && start=(explorer /desktop=roads,1024x768)
  # The limit holds a start of the longest script on a loaded two-core
  # machine (the first start took about a minute at load 21).
  (cd "$sr_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 150 "${sr_display[@]}" \
     "$WINE" "${start[@]}" Dlgsmith.exe >"$sr_dir/$1.out" 2>&1)
}
# sr_edits TAG KEY: opens TAG\roads.rc and makes one edit in each kind's
# editor, dumping what each editor shows as TAG-KIND.txt.
# The bitmaps are listed Packed, 31, 32, 33, IDB_TOOLS: the fifth is the
# toolbar's.
# The HTML page's Plain Text view (command 42015) is the one step taken by
# its command: a person picks it from the tab's right-click menu (Open with >
# Plain Text), a popup the hook cannot yet drive with the mouse; the roads
# out of the document, which this check is about, are all taken through
# menus, keys and the close button. Checks 42 and 49 show that menu's items.
sr_edits() {
  cat <<SCRIPT
open $1\\roads.rc
activate-kind 4 0
grid-search Caption
grid-click Caption value
grid-type Roads $1
grid-search
dump-grid $1-dialog.txt
activate-kind 3 1
menu-click 0
menu-click 0.5
menu-type &Print $1
menu-key RETURN
dump-editor $1-menu.txt
activate-kind 5 1
table-edit 0 2 Hello $1
dump-editor $1-strings.txt
activate-kind 6 0
table-edit 3 2 VK_F$2
dump-editor $1-accels.txt
activate-kind 7 0
version-row 040904b0 value Comments
grid-type Roads $1
dump-editor $1-version.txt
activate-kind 8 0
tbedit-menu -1 insert-separator
dump-editor $1-toolbar.txt
activate-kind 1 4
image-tool pen
image-click 1 1
dump-pixels $1-bitmap.txt
activate-kind 11 0
command 42015
text-type <html><body>Roads $1</body></html>
dump-editor $1-page.txt
dump-window $1-edited.txt
SCRIPT
}

# --- One start: the roads that leave the program running --------------------
{
  sr_edits ctrls 2
  echo 'keys ctrl+s'
  echo 'dump-window ctrls-left.txt'
  sr_edits saveasrc 3
  echo 'file-answer saveasrc\saved.rc'
  echo 'menu File>Save As...'
  echo 'dump-window saveasrc-left.txt'
  sr_edits saveasres 4
  echo 'file-answer saveasres\saved.res'
  echo 'menu File>Save As...'
  echo 'dump-window saveasres-left.txt'
  sr_edits saveasc 5
  echo 'file-answer saveasc\roads.c'
  echo 'menu File>Save As...'
  echo 'dump-window saveasc-exported.txt'
  echo 'keys ctrl+s'
  echo 'dump-window saveasc-left.txt'
  sr_edits closeyes 6
  echo 'answer 6'
  echo 'menu File>Close project'
  echo 'dump-window closeyes-left.txt'
  sr_edits cancelno 7
  echo 'answer 2'
  echo 'menu File>Close project'
  echo 'dump-window cancelno-kept.txt'
  echo 'answer 7'
  echo 'menu File>Close project'
  echo 'dump-window cancelno-left.txt'
  sr_edits openyes 8
  echo 'answer 6'
  echo 'file-answer ctrls\roads.rc'
  echo 'menu File>Open project...'
  echo 'dump-window openyes-left.txt'
  echo 'dump-log roads-log.txt'
  echo 'keys ctrl+q'
} >"$sr_dir/roads.txt"
# --- Ctrl+Q, Yes ----------------------------------------------------------------
{
  sr_edits quityes 9
  echo 'answer 6'
  echo 'dump-log quit-log.txt'
  echo 'keys ctrl+q'
} >"$sr_dir/quit.txt"
# --- The close button, Yes in the real box (on a desktop that draws captions) --
{
  sr_edits closebutton 1
  echo 'screenshot shot-title.bmp'
  echo 'boxes real'
  echo 'caption close'
  echo 'screenshot shot-question.bmp'
  echo 'dump-log button-log.txt'
  echo 'click dialog:6'
} >"$sr_dir/button.txt"
# --- Edits still being typed: a cell's box and a Properties field -----------
# Ctrl+S with the box open, then with the field open; Ctrl+Q with the field
# open answered Cancel (nothing closes, the steps stay), then Yes.
cat >"$sr_dir/typing.txt" <<'SCRIPT'
open typed\roads.rc
activate-kind 5 1
dblclick table:0,2
type Typed cell
keys ctrl+s
dump-window typed-cell.txt
click table:1,0
click grid:String
keys ctrl+a
type Typed field
keys ctrl+s
dump-window typed-field.txt
activate-kind 4 0
click control:1001
click grid:Caption
keys ctrl+a
type Typed label
keys ctrl+s
dump-window typed-label.txt
dump-tabs typed-label-tabs.txt
activate-kind 5 1
click table:2,0
click grid:String
keys ctrl+a
type Typed cancel
answer 2
keys ctrl+q
dump-tabs typed-kept-tabs.txt
dump-window typed-kept.txt
dump-editor typed-kept-strings.txt
toolbar-click 40004 arrow
dump-history typed-kept-history.txt
keys escape
wait 200
click table:3,0
click table:3,0
click grid:String
keys ctrl+a
type Typed yes
answer 6
dump-log typed-log.txt
keys ctrl+q
SCRIPT
# --- A refused rename in a real box, then the keys; a failed Save As; ----------
# Ctrl+Q with a field open answered No.
mkdir -p "$sr_dir/failas/resource.h"
cat >"$sr_dir/left.txt" <<'SCRIPT'
open left\roads.rc
click tree:31
menu Edit>Rename
keys end shift+home
type IDB_TOOLS
boxes real
keys return
wait 300
dump-dialog left-box.txt
keys return
wait 300
dump-dialog left-rename.txt
keys escape
wait 300
boxes answered
keys ctrl+s
dump-window left-saved.txt
file-answer cancel
keys ctrl+o
file-answer failas\roads.rc
menu File>Save As...
dump-window left-failed.txt
activate-kind 5 1
click table:0,0
click grid:String
keys ctrl+a
type Typed no
boxes real
keys ctrl+q
wait 300
dump-dialog left-question.txt
dump-log left-log.txt
click dialog:7
SCRIPT
rm -f "$sr_dir"/*-*.txt
sr_gui roads.txt; sr_code=$?
sr_gui quit.txt; sr_quit_code=$?
sr_gui button.txt desktop; sr_button_code=$?
sr_gui typing.txt; sr_typing_code=$?
sr_gui left.txt; sr_left_code=$?
for b in "$sr_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
if [ $sr_code -ne 0 ] || [ $sr_quit_code -ne 0 ] || [ $sr_button_code -ne 0 ] || [ $sr_typing_code -ne 0 ] ||
   [ $sr_left_code -ne 0 ]; then
  fail "Dlgsmith.exe save roads sessions did not end (exits $sr_code $sr_quit_code $sr_button_code $sr_typing_code" \
    "$sr_left_code; Ctrl+Q after a refused rename ends the last); see $sr_dir/*.txt.out"
  return 0
fi
sr_logs=(roads-log.txt quit-log.txt button-log.txt typed-log.txt left-log.txt)
if (cd "$sr_dir" && grep -h '^no \|^unknown command\|^FAIL \|failed$' "${sr_logs[@]}") >"$sr_dir/steps.txt" ||
   ! (cd "$sr_dir" && ls "${sr_logs[@]}" >/dev/null 2>&1); then
  fail "Dlgsmith.exe save roads: hook steps failed"; sed 's/^/    /' "$sr_dir/steps.txt"
fi

# What a road left on disk, as the lister reads it: a script compiled by the
# native dlgsmith (with its header and payload files), a .res as it is.
sr_disk() {  # sr_disk FILE OUT
  local res=$1
  if [ "${1##*.}" = rc ]; then
    res=${1%.rc}.compiled.res
    "$sr_native" -convert "$1" "$res" >"$res.log" 2>&1 || { echo "compile failed: $(cat "$res.log")"; return; }
  fi
  python3 "$sr_lister" disk "$res"
}
sr_disk "$sr_dir/fixture/roads.rc" >"$sr_dir/fixture.list"
sr_titles_ok=1
sr_title() {  # sr_title FILE TITLE: the dumped window title is TITLE
  grep -qxF "title $2" "$sr_dir/$1" 2>/dev/null || { sr_titles_ok=0; echo "  $1: $(grep '^title' "$sr_dir/$1" 2>/dev/null) (wanted $2)"; }
}
sr_saved=""
for row in "ctrls roads.rc" "saveasrc saved.rc" "saveasres saved.res" "saveasc roads.rc" "closeyes roads.rc" \
           "openyes roads.rc" "quityes roads.rc" "closebutton roads.rc"; do
  set -- $row
  python3 "$sr_lister" shown "$sr_dir" "$1" >"$sr_dir/$1.shown"
  sr_disk "$sr_dir/$1/$2" >"$sr_dir/$1.disk"
  sr_title "$1-edited.txt" "roads.rc* - Dlgsmith"
  if ! diff "$sr_dir/$1.shown" "$sr_dir/$1.disk" >"$sr_dir/$1.diff"; then
    fail "save road $1: $2 on disk differs from what the editors showed"; sed 's/^/    /' "$sr_dir/$1.diff" | head -20
  elif sr_unchanged=$(for kind in dialog menu string accel version toolbar bitmap page; do
         cmp -s <(grep "^$kind " "$sr_dir/$1.disk") <(grep "^$kind " "$sr_dir/fixture.list") && echo -n " $kind"
       done) && [ -n "$sr_unchanged" ]; then
    fail "save road $1: no edit of these kinds is on disk:$sr_unchanged"
  else
    sr_saved="$sr_saved $1"
  fi
done
[ -n "$sr_saved" ] && ok "save roads:$sr_saved: every kind's edit (dialog, menu, strings, accelerators, version, toolbar, bitmap, HTML text) is on disk as shown"

# Cancel kept the document open and modified; No then left every file as it was.
python3 "$sr_lister" shown "$sr_dir" cancelno >"$sr_dir/cancelno.shown"
sr_cancel_ok=1
for f in roads.rc page.html true24.bmp; do
  cmp -s "$sr_dir/cancelno/$f" "$sr_dir/fixture/$f" || sr_cancel_ok=0
done
[ -e "$sr_dir/cancelno/resource.h" ] && sr_cancel_ok=0
sr_title cancelno-kept.txt "roads.rc* - Dlgsmith"
grep -qx 'tree shown' "$sr_dir/cancelno-kept.txt" 2>/dev/null || sr_cancel_ok=0
if [ $sr_cancel_ok = 1 ] && ! cmp -s "$sr_dir/cancelno.shown" "$sr_dir/fixture.list"; then
  ok "save road Close project, Cancel then No: the document stayed open and marked, then every file was left as it was"
else
  fail "save road Close project, Cancel then No changed a file or closed the document"
fi

# The titles after each road, the one question per road that leaves, none
# for the saves; the .res and C exports leave the script's files alone.
sr_title ctrls-left.txt "roads.rc - Dlgsmith"
sr_title saveasrc-left.txt "saved.rc - Dlgsmith"
sr_title saveasres-left.txt "saved.res - Dlgsmith"
sr_title saveasc-exported.txt "roads.rc* - Dlgsmith"
sr_title saveasc-left.txt "roads.rc - Dlgsmith"
sr_title closeyes-left.txt "Dlgsmith"
sr_title cancelno-left.txt "Dlgsmith"
sr_title openyes-left.txt "roads.rc - Dlgsmith"
if [ $sr_titles_ok = 1 ]; then
  ok "save roads: the title shows \"*\" while any editor holds an edit, and loses it once the road has saved"
else
  fail "save roads: window titles differ (above)"
fi
sr_questions=$(grep -c '^message Dlgsmith: roads.rc has been modified. Do you want to save changes?$' "$sr_dir/roads-log.txt")
sr_boxes=$(grep -c '^message ' "$sr_dir/roads-log.txt")
if [ "$sr_questions" = 4 ] && [ "$sr_boxes" = 4 ] &&
   grep -qx 'message Dlgsmith: roads.rc has been modified. Do you want to save changes?' "$sr_dir/button-log.txt"; then
  ok "save roads: one question on each road out (Close project twice, Open project, the close button), no other box"
else
  fail "save roads: the save questions differ ($sr_questions in the first start)"; grep '^message' "$sr_dir"/*-log.txt | sed 's/^/    /'
fi
if cmp -s "$sr_dir/saveasres/page.html" "$sr_dir/fixture/page.html" && cmp -s "$sr_dir/saveasres/roads.rc" "$sr_dir/fixture/roads.rc" &&
   grep -q 'TEXT("Roads saveasc")' "$sr_dir/saveasc/roads.c" 2>/dev/null &&
   grep -q '^status C code written to .*roads.c: it holds only the dialogs and menus. The document is still saved to .*roads.rc.$' \
     "$sr_dir/saveasc-exported.txt"; then
  ok "save roads: Save As .res leaves the script and its files alone; Save As .c is an export that says so, and the document saves to its script"
else
  fail "save roads: the .res or C export touched the script's files or did not say what it wrote"
fi

# Edits still being typed are saved: Ctrl+S with a cell's box open and with a
# Properties field open saves the typed text and leaves no "*"; Ctrl+Q with
# a field open asks first, and Cancel keeps every tab and step (the field's
# edit among them); Yes then saves, No drops.
sr_typed_ok=1
sr_title typed-cell.txt "roads.rc - Dlgsmith"
sr_title typed-field.txt "roads.rc - Dlgsmith"
sr_title typed-label.txt "roads.rc - Dlgsmith"
grep -q 'modified$' "$sr_dir/typed-label-tabs.txt" 2>/dev/null && { sr_typed_ok=0; echo "  a control's field saved by Ctrl+S left the tab's \"*\""; }
sr_title typed-kept.txt "roads.rc* - Dlgsmith"
for t in "Typed cell" "Typed field" "Typed label" "Typed cancel" "Typed yes"; do
  grep -qF "\"$t\"" "$sr_dir/typed/roads.rc" || { sr_typed_ok=0; echo "  typed/roads.rc lacks \"$t\""; }
done
grep -q 'tab String Table modified$' "$sr_dir/typed-kept-tabs.txt" 2>/dev/null || { sr_typed_ok=0; echo "  Cancel closed the tab"; }
grep -q 'Typed cancel' "$sr_dir/typed-kept-strings.txt" 2>/dev/null || { sr_typed_ok=0; echo "  Cancel dropped the field's edit"; }
[ "$(grep -c '^[ *] ' "$sr_dir/typed-kept-history.txt" 2>/dev/null)" -ge 3 ] ||
  { sr_typed_ok=0; echo "  Cancel left the undo steps: $(tr '\n' '|' <"$sr_dir/typed-kept-history.txt" 2>/dev/null)"; }
[ "$(grep -c '^message Dlgsmith: roads.rc has been modified' "$sr_dir/typed-log.txt")" = 1 ] ||
  { sr_typed_ok=0; echo "  the questions at Ctrl+Q: $(grep -c '^message' "$sr_dir/typed-log.txt")"; }
grep -q 'Typed no' "$sr_dir/left/roads.rc" && { sr_typed_ok=0; echo "  No saved the field's edit"; }
grep -qx 'message Dlgsmith: roads.rc has been modified. Do you want to save changes?' "$sr_dir/left-log.txt" &&
  grep -qx 'title Dlgsmith' "$sr_dir/left-question.txt" ||
  { sr_typed_ok=0; echo "  No: no question for the field's edit"; }
if [ $sr_typed_ok = 1 ]; then
  ok "save roads: a cell's box or a Properties field (a string's, a control's) still open is saved by Ctrl+S and leaves no \"*\"; Ctrl+Q asks first (Cancel keeps tabs and steps, Yes saves, No drops)"
else
  fail "save roads: edits still being typed were lost or the roads closed too early (above)"
fi

# A rename refused in a real box gives the keyboard back to the Rename
# dialog; once it is closed, Ctrl+S saves, Ctrl+O asks for a file and
# Ctrl+Q ends the program (the session ended above).
if grep -q '^title Error$' "$sr_dir/left-box.txt" 2>/dev/null && grep -q '^title Rename$' "$sr_dir/left-rename.txt" 2>/dev/null &&
   grep -q '^status Saved$' "$sr_dir/left-saved.txt" && grep -q '^filedialog open ' "$sr_dir/left-log.txt"; then
  ok "save roads: after a rename refused in its box, the Rename dialog has the keyboard again and Ctrl+S, Ctrl+O and Ctrl+Q work"
else
  fail "save roads: a refused rename left the box, the dialog or the keys wrong (see $sr_dir/left-*.txt)"
fi

# A Save As that fails (its header is a folder) says so in a box, the log
# never says it saved, and the document keeps its name and its mark.
sr_failed="Cannot create $(winpath "$sr_dir")\\failas\\resource.h"
# The message gives the system's reason after the path.
if grep -qF "message Error: $sr_failed: " "$sr_dir/left-log.txt" && grep -qF "log 0 $sr_failed: " "$sr_dir/left-log.txt" &&
   ! grep -q 'failas\\roads.rc saved$' "$sr_dir/left-log.txt" && [ ! -e "$sr_dir/failas/roads.rc" ] &&
   grep -q '^status Not saved$' "$sr_dir/left-failed.txt" && grep -qx 'title roads.rc - Dlgsmith' "$sr_dir/left-failed.txt"; then
  ok "save roads: a failed Save As shows its error in a box, logs no save and keeps the document's name"
else
  fail "save roads: the failed Save As differs"; grep -i 'failas\|^status\|^title' "$sr_dir/left-log.txt" "$sr_dir/left-failed.txt" | sed 's/^/    /'
fi
