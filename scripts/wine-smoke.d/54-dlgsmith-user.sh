# Dlgsmith.exe as a new user meets it, under Xvfb, driven only through what
# a person uses: menus chosen by their texts (a missing or greyed item
# fails), keys typed through the system's input, and clicks and drags of the
# mouse at the place of a Toolbox row, a dialog control, a tree item or a
# Properties row. The first hour: a new script, a dialog with a button, an
# edit and a list box placed from the Toolbox, a caption set, a menu and a
# string added, saved (no modified mark left), opened again, and compiled by
# llvm-rc to the same resources as Dlgsmith's own .res. Then: a refused
# resource.h overwrite keeps the title; an icon edited and saved as .res
# leaves the script's icon file alone; pictures named by macros show the
# document's images and are saved by their names; Edit > Delete deletes a
# control; edits show their border as their style asks; the search box's
# cue and limit; panel captions float, dock and close.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith user checks need an X display or xvfb-run, and llvm-rc (scripts/install-deps)"
  return 0
fi
us_display=()
[ -z "${DISPLAY:-}" ] && us_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
us_dir=$work/dlguser
rm -rf "$us_dir"
mkdir -p "$us_dir/sub"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$us_dir/"
cp -r "$build/dlgsmith/include" "$us_dir/"
echo "// someone else's header" >"$us_dir/sub/resource.h"

# us_run NAME: plays NAME.txt; false when the session did not reach its end.
us_run() {
  (cd "$us_dir" && DLGSMITH_TEST_SCRIPT=$1.txt timeout 120 "${us_display[@]}" "$WINE" Dlgsmith.exe >"$1.out" 2>&1)
  for b in "$us_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
  [ -f "$us_dir/$1-log.txt" ]
}
# us_fails NAME: the failed steps of a session's log.
us_fails() { grep '^FAIL' "$us_dir/$1-log.txt" | head -n 5; }

cat >"$us_dir/first.txt" <<'SCRIPT'
file-answer first.rc
menu File>New project...
menu File>Add a resource...>Dialog
expect-shown 40113 yes
dump-toolbox toolbox-shown.txt
click toolbox:Button
dump-toolbox toolbox-button.txt
click canvas:30,20
dump-toolbox toolbox-placed.txt
click toolbox:Edit_Control
drag canvas:30,45 canvas:120,59
click toolbox:ListBox
click canvas:70,68
screenshot shot-first-dialog.bmp
click control:IDC_BUTTON1
click grid:Caption
keys home shift+end
type Press me
keys return
menu File>Add a resource...>Menu
expect-shown 40113 no
menu-click 0
menu-type &File
menu-key RETURN
menu File>Add a resource...>String Table
keys return
table-add
table-edit 0 2 Hello strings
dump-tabs first-tabs-edited.txt
keys ctrl+s
dump-tree first-tree-saved.txt
dump-tabs first-tabs-saved.txt
dump-window first-window-saved.txt
file-answer first.rc
menu File>Open project...
dump-window first-window-reopened.txt
dump-tree first-tree-reopened.txt
dblclick tree:IDD_DIALOG1
form-dump first-form-reopened.txt
screenshot shot-first-reopened.bmp
answer 7
file-answer sub/other.rc
menu File>Save As...
dump-window first-window-refused.txt
file-answer first.res
menu File>Save As...
dump-log first-log.txt
quit
SCRIPT
if ! us_run first; then
  fail "Dlgsmith.exe: the first-hour session did not finish; see $us_dir/first.out"
else
  if [ -z "$(us_fails first)" ] && grep -q '^> 1 Button' "$us_dir/toolbox-button.txt" &&
     grep -q '^> 0 Cursor' "$us_dir/toolbox-placed.txt" && [ "$(wc -l <"$us_dir/toolbox-shown.txt")" = 25 ] &&
     grep -q 'id=IDC_BUTTON1 text="Press me"' "$us_dir/first-form-reopened.txt" &&
     grep -q 'id=IDC_EDIT1 .*du=30,45,90,14' "$us_dir/first-form-reopened.txt" &&
     grep -q 'id=IDC_LIST1 ' "$us_dir/first-form-reopened.txt"; then
    ok "Toolbox with the dialog editor: a button, an edit (drawn) and a list box placed by clicks and a drag, the caption typed into Properties; all there after reopening"
  else
    fail "Toolbox or the dialog built with it: $(us_fails first)"; cat "$us_dir/first-form-reopened.txt" 2>/dev/null | sed 's/^/    /'
  fi
  if grep -q '\*' "$us_dir/first-tabs-edited.txt" && grep -q ' modified' "$us_dir/first-tabs-edited.txt" &&
     ! grep -q 'modified' "$us_dir/first-tabs-saved.txt" && ! grep -q '\]\*' "$us_dir/first-tree-saved.txt" &&
     grep -qx 'title first.rc - Dlgsmith' "$us_dir/first-window-saved.txt" &&
     grep -qx 'enabled yes' "$us_dir/first-window-reopened.txt"; then
    ok "Ctrl+S clears the modified marks of tabs, tree and title; opening the file again asks nothing"
  else
    fail "modified marks after Ctrl+S"; cat "$us_dir/first-tabs-saved.txt" "$us_dir/first-tree-saved.txt" "$us_dir/first-window-saved.txt" | sed 's/^/    /'
  fi
  if grep -qx 'title first.rc - Dlgsmith' "$us_dir/first-window-refused.txt" && [ ! -f "$us_dir/sub/other.rc" ] &&
     [ "$(grep -c '^message' "$us_dir/first-log.txt")" = 1 ] && grep -q '^message.*resource.h' "$us_dir/first-log.txt" &&
     [ "$(cat "$us_dir/sub/resource.h")" = "// someone else's header" ]; then
    ok "No to the resource.h overwrite: nothing written, the title keeps the document's name"
  else
    fail "refused Save As: $(grep '^message\|^title' "$us_dir/first-log.txt" "$us_dir/first-window-refused.txt")"
  fi
  us_entries() {
    python3 - "$1" <<'PY'
import hashlib, struct, sys
d = open(sys.argv[1], 'rb').read()
at = 0
def ident(b, at):
    if struct.unpack_from('<H', b, at)[0] == 0xFFFF:
        return '#%d' % struct.unpack_from('<H', b, at + 2)[0], at + 4
    end = at
    while struct.unpack_from('<H', b, end)[0]: end += 2
    return b[at:end].decode('utf-16-le'), end + 2
while at + 8 <= len(d):
    size, hsize = struct.unpack_from('<II', d, at)
    t, p = ident(d, at + 8)
    n, p = ident(d, p)
    p = (p + 3) & ~3
    lang = struct.unpack_from('<H', d, p + 6)[0]
    # Dlgsmith counts the padding of dialogs, menus and string blocks in
    # the data size; llvm-rc does not: both compared padded to 4 bytes.
    data = d[at + hsize:at + hsize + size]
    data += bytes(-len(data) % 4)
    if size or t != '#0':
        print(t, n, hex(lang), len(data), hashlib.sha1(data).hexdigest())
    at = (at + hsize + size + 3) & ~3
PY
  }
  if (cd "$us_dir" && llvm-rc -I include -fo back.res -- first.rc >llvm-rc.out 2>&1) && [ -f "$us_dir/first.res" ] &&
     [ "$(us_entries "$us_dir/back.res" | sort)" = "$(us_entries "$us_dir/first.res" | sort)" ] &&
     [ "$(us_entries "$us_dir/back.res" | wc -l)" -ge 3 ]; then
    ok "the first hour's script compiles with llvm-rc to the resources of Dlgsmith's own .res ($(us_entries "$us_dir/back.res" | wc -l) entries)"
  else
    fail "first.rc and llvm-rc: $(head -n 3 "$us_dir/llvm-rc.out")"
    diff <(us_entries "$us_dir/back.res" | sort) <(us_entries "$us_dir/first.res" 2>/dev/null | sort) | sed 's/^/    /'
  fi
fi

# An icon of app.rc edited with the pen and saved as another .res: the .res
# holds the edit, app.ico (the script's own file) is unchanged.
for f in app.rc app.ico app.cur app.bmp manifest.xml page.html data.bin; do
  cp "$repo/tests/dlgsmith/fixtures/$f" "$us_dir/"
done
cat >"$us_dir/icon.txt" <<'SCRIPT'
file-answer app.rc
menu File>Open project...
dblclick tree:IDI_APP
image-tool pen
image-colour 40
image-drag 1 1 8 1
dump-tabs icon-tabs-edited.txt
file-answer copy.res
menu File>Save As...
dump-window icon-window.txt
dump-log icon-log.txt
answer 7
answer 7
answer 7
quit
SCRIPT
if ! us_run icon; then
  fail "Dlgsmith.exe: the icon session did not finish; see $us_dir/icon.out"
elif [ -z "$(us_fails icon)" ] && grep -q 'modified' "$us_dir/icon-tabs-edited.txt" && [ -f "$us_dir/copy.res" ] &&
     cmp -s "$us_dir/app.ico" "$repo/tests/dlgsmith/fixtures/app.ico" && grep -qx 'title copy.res - Dlgsmith' "$us_dir/icon-window.txt"; then
  ok "an edited icon saved as another .res: the .res written, the script's app.ico left as it was"
else
  fail "Save As .res after an icon edit: $(us_fails icon) $(cmp "$us_dir/app.ico" "$repo/tests/dlgsmith/fixtures/app.ico" 2>&1)"
fi

# The Edit and Help menus: Select All, Copy and Paste on a dialog's controls
# (greyed until the editor allows them), the help page, the web site and a
# feedback mail; opening another file empties the Properties panel.
cat >"$us_dir/menus.txt" <<'SCRIPT'
record-opens on
file-answer app.rc
menu File>Open project...
dblclick tree:IDD_MAIN
form-dump menus-form0.txt
menu Edit>Select All
menu Edit>Copy
menu Edit>Paste
form-dump menus-form.txt
menu Help>Help
menu Help>Dlgsmith Web page
menu Help>Contact author
dump-opens menus-opens.txt
dump-menus menus-bar.txt
answer 7
answer 7
answer 7
file-answer first.rc
menu File>Open project...
dump-grid menus-grid.txt
dump-log menus-log.txt
quit
SCRIPT
if ! us_run menus; then
  fail "Dlgsmith.exe: the menu session did not finish; see $us_dir/menus.out"
else
  us_before=$(grep -c '^control' "$us_dir/menus-form0.txt" 2>/dev/null)
  if [ -z "$(us_fails menus)" ] && [ "${us_before:-0}" -gt 0 ] &&
     [ "$(grep -c '^control' "$us_dir/menus-form.txt")" = $((2 * us_before)) ]; then
    ok "Edit ▸ Select All, Copy and Paste through the menu: the dialog's $us_before control(s) pasted"
  else
    fail "Edit menu on a dialog: $(us_fails menus) $(grep -c '^control' "$us_dir/menus-form.txt" 2>/dev/null) controls"
  fi
  if [ "$(sed -n 1p "$us_dir/menus-opens.txt")" = "https://dlgsmith.example/help/" ] &&
     [ "$(sed -n 2p "$us_dir/menus-opens.txt")" = "https://dlgsmith.example/" ] &&
     [ "$(sed -n 3p "$us_dir/menus-opens.txt")" = "mailto:feedback@dlgsmith.example?subject=Dlgsmith%201.4.8%20feedback" ]; then
    ok "Help ▸ Help, Dlgsmith Web page and Contact author open the help page, the site and a feedback mail"
  else
    fail "Help menu addresses: $(tr '\n' ' ' <"$us_dir/menus-opens.txt")"
  fi
  if [ -f "$us_dir/menus-grid.txt" ] && ! grep -qi 'IDD_MAIN\|IDC_EDIT' "$us_dir/menus-grid.txt"; then
    ok "opening another file leaves no row of the previous document in the Properties panel"
  else
    fail "Properties after opening another file: $(head -n 5 "$us_dir/menus-grid.txt" 2>/dev/null | tr '\n' ' ')"
  fi
fi

# The maximised state comes back at the next start (the caption's maximise
# button, then quit; started again). Without a window manager wine settles
# a new window's state with the X server during its first second, undoing a
# maximise made earlier: the press waits for that, as a person's would.
printf 'wait 1000\ncaption maximize\nexpect-zoomed yes\ndump-log max1-log.txt\nquit\n' >"$us_dir/max1.txt"
printf 'expect-zoomed yes\nscreenshot shot-maximised.bmp\ndump-log max2-log.txt\nquit\n' >"$us_dir/max2.txt"
if us_run max1 && us_run max2 && [ -z "$(us_fails max1)$(us_fails max2)" ]; then
  ok "a maximised main window is maximised again at the next start"
else
  fail "maximised state: $(us_fails max1) $(us_fails max2)"
fi

# A script a person wrote: pictures named by the header's macros, the
# icon and bitmap kept in the script. The dialog editor shows the
# document's own icon and bitmap; Edit ▸ Delete deletes the selected control
# (not the dialog); Ctrl+S writes the pictures back by their names, and
# llvm-rc compiles the saved script.
mkdir -p "$us_dir/pic"
cp "$repo/tests/dlgsmith/fixtures/app.ico" "$repo/tests/dlgsmith/fixtures/app.bmp" "$us_dir/pic/"
printf '#define IDD_PIC 101\r\n#define IDI_APP 104\r\n#define IDB_LOGO 105\r\n#define IDC_NAME 1001\r\n#define IDC_PLAIN 1002\r\n' >"$us_dir/pic/resource.h"
cat >"$us_dir/pic/pic.rc" <<'RC'
#include <windows.h>
#include "resource.h"

IDD_PIC DIALOGEX 0, 0, 160, 80
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Pictures"
FONT 8, "MS Shell Dlg"
BEGIN
    ICON            IDI_APP, IDC_STATIC, 10, 10, 20, 20
    CONTROL         IDB_LOGO, IDC_STATIC, "Static", SS_BITMAP, 40, 10, 30, 20
    EDITTEXT        IDC_NAME, 10, 50, 100, 14, ES_AUTOHSCROLL
    EDITTEXT        IDC_PLAIN, 120, 50, 30, 14, ES_AUTOHSCROLL | NOT WS_BORDER
END

IDI_APP ICON "app.ico"
IDB_LOGO BITMAP "app.bmp"
RC
cat >"$us_dir/pictures.txt" <<'SCRIPT'
file-answer pic/pic.rc
menu File>Open project...
dblclick tree:IDD_PIC
form-dump pic-form.txt
screenshot shot-pictures.bmp
click control:IDC_NAME
menu Edit>Delete
form-dump pic-deleted.txt
dump-tree pic-tree.txt
keys ctrl+s
dump-log pictures-log.txt
quit
SCRIPT
if ! us_run pictures; then
  fail "Dlgsmith.exe: the pictures session did not finish; see $us_dir/pictures.out"
else
  if [ -z "$(us_fails pictures)" ] && grep -q '^picture 0 icon [0-9]*x[0-9]* document$' "$us_dir/pic-form.txt" &&
     grep -q '^picture 1 bitmap [0-9]*x[0-9]* document$' "$us_dir/pic-form.txt"; then
    ok "pictures named by macros show the document's own icon and bitmap in the dialog editor"
  else
    fail "pictures of the document: $(us_fails pictures) $(grep '^picture' "$us_dir/pic-form.txt" 2>/dev/null | tr '\n' ' ')"
  fi
  if grep -qx 'edit 2 edge shown' "$us_dir/pic-form.txt" && grep -qx 'edit 3 edge none' "$us_dir/pic-form.txt"; then
    ok "an edit's preview shows its border as its style asks (with WS_BORDER an edge, without none)"
  else
    fail "edit borders in the preview: $(grep '^edit' "$us_dir/pic-form.txt" 2>/dev/null | tr '\n' ' ')"
  fi
  if grep -q 'id=IDC_NAME' "$us_dir/pic-form.txt" && ! grep -q 'id=IDC_NAME' "$us_dir/pic-deleted.txt" &&
     [ "$(grep -c '^control' "$us_dir/pic-deleted.txt")" = 3 ] && grep -q 'IDD_PIC' "$us_dir/pic-tree.txt"; then
    ok "Edit ▸ Delete deletes the dialog's selected control and leaves the dialog"
  else
    fail "Edit ▸ Delete in the dialog editor: $(grep -c '^control' "$us_dir/pic-deleted.txt" 2>/dev/null) controls left"
  fi
  if tr -d '\r' <"$us_dir/pic/pic.rc" | grep -q '^ *ICON *IDI_APP, IDC_STATIC, 10, 10, 20, 20' &&
     tr -d '\r' <"$us_dir/pic/pic.rc" | grep -q '^ *CONTROL *IDB_LOGO, IDC_STATIC, WC_STATIC, SS_BITMAP, 40, 10, 30, 20' &&
     (cd "$us_dir/pic" && cp -r ../include . && llvm-rc -I include -fo pic.res -- pic.rc >llvm-rc.out 2>&1); then
    ok "the saved script names the pictures' images IDI_APP and IDB_LOGO as written, and llvm-rc compiles it"
  else
    fail "picture names after Ctrl+S: $(grep -a 'ICON \|IDB_LOGO,' "$us_dir/pic/pic.rc" | tr -d '\r' | tr '\n' ' ') $(head -n 3 "$us_dir/pic/llvm-rc.out" 2>/dev/null)"
  fi
fi

# The Resources panel's search box: the grey cue "Enter search here" while
# empty and unfocused, gone when clicked into, typing filters the tree,
# leaving keeps the filter, at most 128 characters, and emptied and left
# the cue comes back with the whole tree.
cat >"$us_dir/search.txt" <<'SCRIPT'
file-answer app.rc
menu File>Open project...
dump-search search-start.txt
screenshot shot-search-cue.bmp
click search:Resources
dump-search search-focus.txt
type IDD
dump-tree search-tree.txt
click tree:IDD_MAIN
dump-search search-left.txt
click search:Resources
keys end shift+home delete
type xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
dump-search search-long.txt
keys end shift+home delete
click tree:IDR_MENU
dump-search search-empty.txt
dump-tree search-tree-all.txt
dump-log search-log.txt
quit
SCRIPT
if ! us_run search; then
  fail "Dlgsmith.exe: the search session did not finish; see $us_dir/search.out"
elif [ -z "$(us_fails search)" ] &&
     grep -qx 'Resources shows "Enter search here" filter "" grey yes limit 128 length 17' "$us_dir/search-start.txt" &&
     grep -qx 'Resources shows "" filter "" grey no limit 128 length 0' "$us_dir/search-focus.txt" &&
     grep -q 'IDD_MAIN' "$us_dir/search-tree.txt" && ! grep -q 'IDR_MENU' "$us_dir/search-tree.txt" &&
     grep -qx 'Resources shows "IDD" filter "IDD" grey no limit 128 length 3' "$us_dir/search-left.txt" &&
     grep -q '^Resources .* length 128$' "$us_dir/search-long.txt" &&
     grep -qx 'Resources shows "Enter search here" filter "" grey yes limit 128 length 17' "$us_dir/search-empty.txt" &&
     grep -q 'IDR_MENU' "$us_dir/search-tree-all.txt"; then
  ok "Resources search box: grey cue while empty, gone on a click, typing filters, at most 128 characters, the cue back when left empty"
else
  fail "Resources search box: $(us_fails search) $(cat "$us_dir"/search-start.txt "$us_dir"/search-focus.txt "$us_dir"/search-left.txt "$us_dir"/search-long.txt "$us_dir"/search-empty.txt 2>/dev/null | grep '^Resources' | tr '\n' '|')"
fi

# Panel captions: a click activates without floating; a double click on a
# docked caption floats the panel and one on its frame's title bar docks it
# back; its frame dragged by the title bar onto the Resources panel's lower
# band docks it there; the caption menu (right click) floats, docks and closes, chosen
# with the keys.
cat >"$us_dir/captions.txt" <<'SCRIPT'
file-answer app.rc
menu File>Open project...
click caption:Properties
dump-layout cap-click.txt
dblclick caption:Properties
dump-layout cap-floated.txt
screenshot shot-caption-floated.bmp
dblclick frame:Properties
dump-layout cap-docked.txt
dblclick caption:Properties
drag frame:Properties band:Resources.bottom
dump-layout cap-dragged.txt
screenshot shot-caption-dragged.bmp
rclick caption:Resources
keys down return
dump-layout cap-menu-floated.txt
rclick frame:Resources
keys down down return
dump-layout cap-menu-docked.txt
rclick caption:Resources
keys up return
dump-layout cap-menu-closed.txt
menu View>Resource Tree
dump-layout cap-shown.txt
dump-log captions-log.txt
quit
SCRIPT
us_panel() { grep "^panel $2 " "$us_dir/$1" | cut -d' ' -f3,4; }
if ! us_run captions; then
  fail "Dlgsmith.exe: the caption session did not finish; see $us_dir/captions.out"
elif [ -z "$(us_fails captions)" ] && [ "$(us_panel cap-click.txt 40112)" = "docked visible" ] &&
     [ "$(us_panel cap-floated.txt 40112)" = "floating visible" ] && [ "$(us_panel cap-docked.txt 40112)" = "docked visible" ] &&
     [ "$(us_panel cap-dragged.txt 40112)" = "docked visible" ] &&
     [ "$(us_panel cap-menu-floated.txt 40114)" = "floating visible" ] &&
     [ "$(us_panel cap-menu-docked.txt 40114)" = "docked visible" ] &&
     [ "$(us_panel cap-menu-closed.txt 40114)" = "docked hidden" ] && [ "$(us_panel cap-shown.txt 40114)" = "docked visible" ]; then
  ok "panel captions: a click keeps the panel docked, double clicks float and dock it, a floating frame dragged onto a panel docks, the caption menu floats, docks and closes"
else
  fail "panel captions: $(us_fails captions) click=$(us_panel cap-click.txt 40112) dbl=$(us_panel cap-floated.txt 40112)/$(us_panel cap-docked.txt 40112) drag=$(us_panel cap-dragged.txt 40112) menu=$(us_panel cap-menu-floated.txt 40114)/$(us_panel cap-menu-docked.txt 40114)/$(us_panel cap-menu-closed.txt 40114)"
fi

