# Dlgsmith.exe's main window under Xvfb, driven by its test hook
# (DLGSMITH_TEST_SCRIPT): the resource tree of a .res file against an
# independent lister, search, rename, change of language, removal, new
# resources, Save As .res and .rc, panel docking, and the layout file read
# back by an independent reader and restored at the next start.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith shell checks need an X display or xvfb-run, and llvm-rc (scripts/install-deps)"
  return 0
fi
dlg_display=()
[ -z "${DISPLAY:-}" ] && dlg_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

dlg_dir=$work/dlgshell
rm -rf "$dlg_dir"
mkdir -p "$dlg_dir"
cp "$dlg_exe" "$dlg_dir/"
for f in app.rc app.ico app.cur app.bmp manifest.xml page.html data.bin; do
  cp "$repo/tests/dlgsmith/fixtures/$f" "$dlg_dir/"
done
dlg_tools=$repo/tests/dlgsmith
dlg_gui() {  # dlg_gui SCRIPT: runs Dlgsmith.exe in dlg_dir with the hook script
  (cd "$dlg_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 120 "${dlg_display[@]}" \
     "$WINE" Dlgsmith.exe >"$dlg_dir/$1.out" 2>&1)
}
dlg_png() {  # the hook's screenshots, as PNG for people to look at
  for b in "$dlg_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
}

if ! (cd "$dlg_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo app.res -- app.rc >/dev/null 2>&1); then
  fail "llvm-rc could not compile the Dlgsmith fixture app.rc"
  return 0
fi

cat >"$dlg_dir/first.txt" <<'SCRIPT'
open app.res
dump-tree tree-full.txt
search 10
dump-tree tree-search.txt
search
select 101 [English (United States)]
key F2
dlg-check 1016
dlg-text 1068 IDD_RENAMED
screenshot shot-rename.bmp
dlg-button 1
select 102 [English (United States)]
command 42028
dlg-combo French (France)
dlg-button 1
select 103 [English (United States)]
answer 6
key DELETE
command 40102
command 40105
dump-tree tree-edited.txt
saveas out.res
saveas out.rc
command 40113
dock 40113 0 top
float 40112
dock 40112 40114 bottom
hide 40113
dump-layout layout-first.txt
screenshot shot-first.bmp
dump-log log-first.txt
quit
SCRIPT
dlg_gui first.txt
dlg_rc=$?
dlg_png
if [ $dlg_rc -eq 0 ] && ! grep -q 'Unhandled' "$dlg_dir/first.txt.out"; then
  ok "Dlgsmith.exe: scripted session ends with exit code 0"
else
  fail "Dlgsmith.exe: scripted session ended with $dlg_rc: $(head -c 300 "$dlg_dir/first.txt.out")"
fi

# The tree against the independent lister: one line per entry, string
# blocks counted once per language.
if [ -f "$dlg_dir/tree-full.txt" ] && python3 - "$dlg_dir" "$dlg_tools" <<'PY'
import subprocess, sys
d, tools = sys.argv[1], sys.argv[2]
listed = subprocess.run([sys.executable, tools + '/res_names.py', d + '/app.res'], capture_output=True, text=True,
                        check=True).stdout.split('\n')
listed = [l.split() for l in listed if l]
# Icon and cursor images (types 1 and 3) show under their groups, not as
# entries of their own.
expected = len([e for e in listed if e[0] not in ('#6', '#1', '#3')]) + len({e[2] for e in listed if e[0] == '#6'})
tree = open(d + '/tree-full.txt', encoding='utf-8').read().splitlines()
shown = [l for l in tree if l.startswith('  ')]
dialogs = tree[tree.index('Dialog') + 1:]
dialogs = dialogs[:next((i for i, l in enumerate(dialogs) if not l.startswith('  ')), len(dialogs))]
ok = len(shown) == expected and len(dialogs) == len([e for e in listed if e[0] == '#5'])
search = [l for l in open(d + '/tree-search.txt', encoding='utf-8').read().splitlines() if l.startswith('  ')]
ok = ok and search and all('10' in l for l in search) and len(search) < len(shown)
sys.exit(0 if ok else 1)
PY
then
  ok "Dlgsmith.exe: resource tree of app.res matches the lister; search leaves only matching labels"
else
  fail "Dlgsmith.exe: resource tree or search differs from the lister (see $dlg_dir/tree-*.txt)"
fi

# The same resources in a DLL (linked by lld-link) give the same tree.
if command -v lld-link >/dev/null && (cd "$dlg_dir" && lld-link /dll /noentry /machine:x86 /out:app.dll app.res >/dev/null 2>&1); then
  printf 'open app.dll\ndump-tree tree-dll.txt\nquit\n' >"$dlg_dir/dll.txt"
  dlg_gui dll.txt
  if [ -s "$dlg_dir/tree-dll.txt" ] && cmp -s "$dlg_dir/tree-dll.txt" "$dlg_dir/tree-full.txt"; then
    ok "Dlgsmith.exe: app.dll shows the same resource tree as app.res"
  else
    fail "Dlgsmith.exe: the tree of app.dll differs from app.res's (tree-dll.txt, tree-full.txt)"
  fi
fi

dlg_names=$(python3 "$dlg_tools/res_names.py" "$dlg_dir/out.res" 2>&1)
if echo "$dlg_names" | grep -q '^#5 IDD_RENAMED 1033$' && echo "$dlg_names" | grep -q '^#4 #102 1036$' &&
   ! echo "$dlg_names" | grep -q '^#9 ' && [ "$(echo "$dlg_names" | grep -c '^#5 ')" -eq 3 ] &&
   [ "$(echo "$dlg_names" | grep -c '^#16 ')" -eq 2 ] && grep -q 'IDD_DIALOG1' "$dlg_dir/resource.h"; then
  ok "Dlgsmith.exe: rename, language, removal and two new resources reach out.res and resource.h"
else
  fail "Dlgsmith.exe: edits missing from out.res: $dlg_names"
fi
# Icon and cursor images are numbered by each compiler its own way: they
# are compared by count, every other entry by name.
dlg_same_entries() {
  local a b
  a=$(python3 "$dlg_tools/res_names.py" "$1") && b=$(python3 "$dlg_tools/res_names.py" "$2") || return 1
  [ "$(echo "$a" | grep -v '^#[13] ')" = "$(echo "$b" | grep -v '^#[13] ')" ] &&
    [ "$(echo "$a" | grep -c '^#[13] ')" = "$(echo "$b" | grep -c '^#[13] ')" ]
}
if (cd "$dlg_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo back.res -- out.rc >/dev/null 2>&1) &&
   dlg_same_entries "$dlg_dir/back.res" "$dlg_dir/out.res"; then
  ok "Dlgsmith.exe: the saved out.rc compiles with llvm-rc to the entries of out.res"
else
  fail "Dlgsmith.exe: out.rc does not compile to the entries of out.res"
fi

if python3 "$dlg_tools/layout_reader.py" "$dlg_dir/Dlgsmith.layout" "$dlg_dir/layout-first.txt" >"$dlg_dir/layout-check.out" 2>&1; then
  ok "Dlgsmith.exe: the layout file holds the tree the window had (independent reader)"
else
  fail "Dlgsmith.exe: layout file and window differ: $(cat "$dlg_dir/layout-check.out")"
fi
if xmllint --noout "$dlg_dir/Dlgsmith.xml" 2>/dev/null; then
  ok "Dlgsmith.exe: Dlgsmith.xml is well-formed XML"
else
  fail "Dlgsmith.exe: Dlgsmith.xml is missing or not well-formed"
fi

# The next start restores the panels where they were.
printf 'dump-layout layout-second.txt\nscreenshot shot-second.bmp\nquit\n' >"$dlg_dir/second.txt"
dlg_gui second.txt
dlg_png
if [ -f "$dlg_dir/layout-second.txt" ] &&
   [ "$(grep '^panel' "$dlg_dir/layout-first.txt" | grep ' visible ')" = "$(grep '^panel' "$dlg_dir/layout-second.txt" | grep ' visible ')" ]; then
  ok "Dlgsmith.exe: the next start restores the panel rectangles"
else
  fail "Dlgsmith.exe: panel rectangles not restored (layout-first.txt vs layout-second.txt)"
fi

# A damaged layout file gives the default layout.
printf '\001\000\000\000\377' >"$dlg_dir/Dlgsmith.layout"
printf 'dump-layout layout-third.txt\nquit\n' >"$dlg_dir/third.txt"
dlg_gui third.txt
if grep -q '^panel 40113 docked hidden' "$dlg_dir/layout-third.txt" 2>/dev/null &&
   grep -q '^panel 40114 docked visible' "$dlg_dir/layout-third.txt"; then
  ok "Dlgsmith.exe: a damaged layout file falls back to the default layout"
else
  fail "Dlgsmith.exe: no default layout after a damaged layout file"
fi

# The property grid of the Properties panel with a sheet of every row kind:
# in-place edits applied, refused and cancelled, a double click stepping a
# choice, an object list, collapsed categories under the keys, the "..."
# button, the divider's left limit, the search filter and an undo step.
cat >"$dlg_dir/grid.txt" <<'SCRIPT'
resize 900 700
wait 500
grid-sample
dump-grid grid-0.txt
screenshot shot-grid0.bmp
grid-click ID value
grid-type IDD_CHANGED
dump-grid grid-1.txt
grid-click Caption value
grid-type two words
dump-grid grid-2.txt
grid-click Caption value
grid-escape Other
dump-grid grid-3.txt
grid-dblclick Align value
grid-click Menu value
grid-click Menu button
dump-grid grid-4.txt
grid-list 2
grid-click Position glyph
grid-key DOWN
dump-grid grid-5a.txt
grid-key UP
dump-grid grid-5.txt
grid-click Font value
grid-click Font button
grid-divider 10
dump-grid grid-6.txt
grid-search i
dump-grid grid-7.txt
screenshot shot-grid1.bmp
grid-search zzz
dump-grid grid-8.txt
grid-search
grid-undo
dump-grid grid-9.txt
quit
SCRIPT
rm -f "$dlg_dir"/grid-*.txt
dlg_gui grid.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
def dump(n):
    return open(f"{d}/grid-{n}.txt", encoding="utf-8").read().splitlines()
def row(lines, name):
    return next((l[3:] for l in lines if l[3:].startswith(name + " = ")), None)
problems = []
def check(ok, what):
    if not ok: problems.append(what)
g = dump(0)
check(g[1] == "*[v] General" and row(g, "Align") == "Align = Close" and len(g) == 17, "initial sheet")
check([l[3:].split(" =")[0] for l in g[2:8]] == ["Align", "Caption", "Class", "Font", "ID", "Menu"], "name order")
g = dump(1)
check(row(g, "ID") == "ID = IDD_CHANGED" and g.count("undo Property") == 1, "applied edit with one undo step")
g = dump(2)
check(row(g, "Caption") == "Caption = About" and "edit About" in g and g.count("undo Property") == 1, "refused edit")
g = dump(3)
check(row(g, "Caption") == "Caption = About", "escape")
g = dump(4)
check(row(g, "Align") == "Align = Left" and "changed Align" in g and "list 4" in g, "choice step and open list")
g = dump(5)
check(row(g, "Menu") == "Menu = IDR_VIEW" and "changed Menu" in g and "*[+] Position" in g, "list choice, collapse")
check("*[+] Styles" in dump("5a"), "down from a collapsed category")
g = dump(6)
check(g[0].startswith("divider 40 ") and row(g, "Font") == "Font = MS Shell Dlg, 9" and "command Font" in g, "button, divider")
g = dump(7)
names = [l[3:].split(" =")[0] for l in g if l.startswith("   ")]
check(names == ["Align", "Caption", "Edit the script"] and " [v] Actions" in g, "search filter")
g = dump(8)
check([l for l in g if l.startswith((" ", "*"))] == ["*[v] Actions"], "search without matches keeps link categories")
g = dump(9)
check(row(g, "ID") == "ID = IDD_ABOUT" and "undo Property" not in g, "undo")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: property grid edits, lists, keys, divider, filter and undo"
else
  fail "Dlgsmith.exe: property grid differs (see $dlg_dir/grid-*.txt)"
fi

# Editors in the document area (a plain editor stands in for kinds whose
# editor is not there yet): tabs opened, switched and closed by their close
# marks and the Close button, a grid edit marking the tab modified and the
# active editor's undo (one step, and two chosen in the step list), the save
# question, and a removed resource's tab.
cat >"$dlg_dir/editors.txt" <<'SCRIPT'
resize 900 700
wait 300
sample-editors
open editors.res
activate 101 [English (United States)]
activate 102 [English (United States)]
activate 106 [English (United States)]
dump-tabs tabs-1.txt
dump-grid egrid-1.txt
screenshot shot-tabs1.bmp
tab-click 0
dump-tabs tabs-2.txt
dump-grid egrid-2.txt
grid-click Note value
grid-type changed text
dump-tabs tabs-3.txt
grid-click Note value
grid-type second
grid-click Note value
grid-type third
history-open undo
dump-history hist-1.txt
screenshot shot-history.bmp
history-pick 1
dump-grid egrid-h.txt
command 40004
dump-grid egrid-3.txt
screenshot shot-tabs2.bmp
answer 7
tab-close 0
dump-tabs tabs-4.txt
tab-click 1
area-button 2
dump-tabs tabs-5.txt
area-button 2
dump-tabs tabs-6.txt
activate 103 [English (United States)]
select 103 [English (United States)]
answer 6
key DELETE
dump-tabs tabs-7.txt
dump-log elog.txt
quit
SCRIPT
rm -f "$dlg_dir"/tabs-*.txt "$dlg_dir"/egrid-*.txt "$dlg_dir"/hist-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"  # the session saves what it removed at quit
dlg_gui editors.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
# Tab widths follow the font's text widths: only the order and the state are compared.
check(dump("tabs-1")[0].startswith("area visible offset 0 total ") and
      dump("tabs-1")[1:] == [" tab 101", " tab 102", "*tab 106", "active 106"], "three tabs")
check("   Width = 8" in dump("egrid-1"), "the active editor (bitmap 106's image editor) fills the grid")
check([l for l in dump("egrid-1") if l.startswith("selector ")] == ["selector * 106"], "the editor fills the selector")
check([l for l in dump("egrid-2") if l.startswith("selector ")] == ["selector * 101"], "the selector follows the editor")
check(dump("tabs-2")[1:] == ["*tab 101", " tab 102", " tab 106", "active 101"], "tab click switches")
check("   Name = 101 (read-only)" in dump("egrid-2"), "the grid follows the editor")
check("*tab 101 modified" in dump("tabs-3"), "grid edit marks the editor modified")
check(dump("hist-1")[0].endswith(" visible") and dump("hist-1")[1:] == ["* Property", "  Property", "  Property"],
      "undo step list, newest first")
check("*  Note = changed text" in dump("egrid-h"), "choosing the second step undoes two")
check("*  Note = " in dump("egrid-3"), "undo through the active editor keeps the row current")
check(dump("tabs-4")[1:] == ["*tab 102", " tab 106", "active 102"], "close mark closes and selects the next")
check(dump("tabs-5")[1:] == ["*tab 102", "active 102"], "Close button closes the current tab")
check(dump("tabs-6") == ["area visible offset 0 total 12"][:0] + ["area hidden offset 0 total 12"], "last tab hides the area")
check(dump("tabs-7") == ["area hidden offset 0 total 12"], "removing a resource closes its tab")
log = dump("elog")
check(any(l.endswith("101 has been modified. Do you want to save changes?") for l in log), "save question")
check(not any(l in ("no editor", "no such item", "unknown command") for l in log), "hook steps all ran")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: editor tabs open, switch, close, mark changes and follow removals"
else
  fail "Dlgsmith.exe: editor tabs differ (see $dlg_dir/tabs-*.txt)"
fi

# The Messages window (level filter, Clear with its question), the About
# box, and the status bar's encoding pane stepping with double clicks.
cat >"$dlg_dir/small.txt" <<'SCRIPT'
resize 900 700
wait 300
open editors.res
command 42032
dump-dialog msg-1.txt
screenshot shot-messages.bmp
dlg-check 40130
dump-dialog msg-2.txt
dlg-check 40130
answer 6
dlg-button 1096
dump-dialog msg-3.txt
dlg-button 1
command 40116
dump-dialog about.txt
screenshot shot-about.bmp
dlg-button 1
dump-log small-log.txt
dump-status st-0.txt
status-dblclick
dump-status st-1.txt
status-dblclick
status-dblclick
dump-status st-3.txt
quit
SCRIPT
rm -f "$dlg_dir"/msg-*.txt "$dlg_dir/about.txt" "$dlg_dir"/st-*.txt
dlg_gui small.txt
dlg_png
if grep -q '^row | Message | .* | Dlgsmith started$' "$dlg_dir/msg-1.txt" 2>/dev/null &&
   grep -q '^row | Message | .* | .*editors.res opened$' "$dlg_dir/msg-1.txt" &&
   ! grep -q '^row' "$dlg_dir/msg-2.txt" && ! grep -q '^row' "$dlg_dir/msg-3.txt" &&
   grep -q '^control 40130 Button "Messages" checked$' "$dlg_dir/msg-3.txt" &&
   grep -q '^message Dlgsmith: Are you sure to want to clear all the messages?$' "$dlg_dir/small-log.txt" &&
   ! grep -q '^log ' "$dlg_dir/small-log.txt" &&
   grep -q '^title About Dlgsmith ' "$dlg_dir/about.txt" &&
   grep -q '^control 1095 Link "Check for update"$' "$dlg_dir/about.txt" &&
   grep -q '^control 1 Button "Close"$' "$dlg_dir/about.txt" &&
   grep -q '^encoding ANSI$' "$dlg_dir/st-0.txt" && grep -q '^encoding UTF-16$' "$dlg_dir/st-1.txt" &&
   grep -q '^encoding ANSI$' "$dlg_dir/st-3.txt"; then
  ok "Dlgsmith.exe: Messages window filters and clears the log; About box; status bar encoding pane"
else
  fail "Dlgsmith.exe: Messages window or About box differ (see $dlg_dir/msg-*.txt, about.txt)"
fi

# A new bitmap: the source question, the New Bitmap dialog's number fields
# (0 shows no size, 20000 settles to 10000, "-" and letters are refused),
# the size on disk, and the blank bitmap in the saved .res file.
cat >"$dlg_dir/bitmap.txt" <<'SCRIPT'
resize 900 700
wait 300
open bitmaps.res
command 40099
dlg-check 1091
dlg-button 1
dump-dialog nb-1.txt
dlg-text 1081 0
dump-dialog nb-2.txt
dlg-text 1081 20000
dlg-text 1083 16
dump-dialog nb-3.txt
dlg-text 1081 64
dlg-char 1081 -a
dlg-text 1083 32
dlg-select 1085 256 Colors (8-bit)
dump-dialog nb-4.txt
screenshot shot-newbitmap.bmp
dlg-button 1
dump-tree nb-tree.txt
saveas nb-out.res
command 40099
dlg-button 2
dump-log nb-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/nb-*.txt "$dlg_dir/nb-out.res"
cp "$dlg_dir/app.res" "$dlg_dir/bitmaps.res"
dlg_gui bitmap.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import struct, sys
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
check('control 1081 Edit "48"' in dump("nb-1") and any(l.startswith('control 1086 Static "Size on disk: ') for l in dump("nb-1")),
      "starts at the last size with its size on disk")
check('control 1086 Static ""' in dump("nb-2"), "no size while a side is 0")
check('control 1081 Edit "10000"' in dump("nb-3"), "20000 settles to 10000 at focus loss")
n4 = dump("nb-4")
check('control 1081 Edit "64"' in n4 and 'control 1085 ComboBox "256 Colors (8-bit)"' in n4, "typed letters refused")
check("  IDB_BITMAP1 [English (United States)]" in dump("nb-tree"), "new bitmap in the tree")
# The saved bitmap: a 64 x 32, 8-bit DIB.
data = open(f"{d}/nb-out.res", "rb").read()
found = []
p = 0
while p + 8 <= len(data):
    size, header = struct.unpack_from("<II", data, p)
    h = data[p + 8:p + header]
    if h[:2] == b"\xff\xff" and struct.unpack_from("<H", h, 2)[0] == 2:
        found.append(struct.unpack_from("<IiiHH", data, p + header))
    p = (p + header + size + 3) & ~3
check((40, 64, 32, 1, 8) in found, "the blank bitmap's header in the .res file")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: a new bitmap through its questions and number fields reaches the .res file"
else
  fail "Dlgsmith.exe: new bitmap differs (see $dlg_dir/nb-*.txt)"
fi

# The symbols dialog: rows and their read-only column, sorting by value,
# who uses a symbol, a refused and an accepted new value, and the new value
# in the saved resource header.
cat >"$dlg_dir/symbols.rc" <<'RC'
#define IDD_MAIN 101
#define IDR_MENU 102
#define IDC_EDIT 1001
#define IDC_STATIC (-1)
#define IDOK 1

IDD_MAIN DIALOGEX 0, 0, 200, 100
STYLE 0x80C80080
CAPTION "Main"
FONT 8, "MS Shell Dlg"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 140, 80, 50, 14
    EDITTEXT IDC_EDIT, 10, 10, 100, 14
    LTEXT "Label", IDC_STATIC, 10, 30, 60, 8
END

IDR_MENU MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "E&xit", IDOK
    END
END
RC
cat >"$dlg_dir/symbols.txt" <<'SCRIPT'
resize 900 700
wait 300
open symbols.rc
command 40005
dump-dialog sym-1.txt
dlg-lvsort 1100 1
dump-dialog sym-2.txt
dlg-lvselect 1100 IDC_EDIT
dump-dialog sym-3.txt
dlg-lvselect 1100 IDOK
dump-dialog sym-3b.txt
dlg-lvselect 1100 IDD_MAIN
dlg-button 1103
dlg-text 1105 abc
dlg-button 1
dump-dialog sym-4.txt
dlg-text 1105 555
dlg-button 1
dump-dialog sym-5.txt
screenshot shot-symbols.bmp
dlg-button 1
saveas symout.rc
dump-log sym-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/sym-*.txt "$dlg_dir/symout.rc"
dlg_gui symbols.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
def rows(name):
    return [l for l in dump(name) if l.startswith("row | ")]
problems = []
def check(ok, what):
    if not ok: problems.append(what)
check(rows("sym-1") == ["row | IDC_EDIT | 1001 | No", "row | IDC_STATIC | -1 | Yes", "row | IDD_MAIN | 101 | No",
                        "row | IDOK | 1 | No", "row | IDR_MENU | 102 | No"], "symbol rows")
check([r.split(" | ")[1] for r in rows("sym-2")] == ["IDC_STATIC", "IDC_EDIT", "IDR_MENU", "IDD_MAIN", "IDOK"],
      "sorted by value, descending, unsigned")
check([l for l in dump("sym-3") if l.startswith("item ")] == ["item IDD_MAIN"], "users of a control ID")
check(sorted(l for l in dump("sym-3b") if l.startswith("item ")) == ["item IDD_MAIN", "item IDR_MENU"],
      "users of an ID used by a dialog and a menu")
check(dump("sym-4")[0] == "title IDD_MAIN" and 'control 1105 Edit "abc"' in dump("sym-4"), "refused value keeps the dialog")
check("row | IDD_MAIN | 555 | No" in rows("sym-5"), "accepted value in the list")
log = dump("sym-log")
check(any("This value is not authorized" in l for l in log), "refusal message")
header = open(f"{d}/resource.h", encoding="latin-1").read().split()
check(any(header[i] == "IDD_MAIN" and header[i + 1] == "555" for i in range(len(header) - 1)), "resource.h")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: symbols dialog lists, sorts, shows users and changes a value into resource.h"
else
  fail "Dlgsmith.exe: symbols dialog differs (see $dlg_dir/sym-*.txt)"
fi

# Closing the document with two modified editors asks once with the "Save
# Resources" list; Cancel keeps the document and its tabs.
cat >"$dlg_dir/saveres.txt" <<'SCRIPT'
resize 900 700
wait 300
sample-editors
open saveres.res
activate 101 [English (United States)]
grid-click Note value
grid-type one
activate 102 [English (United States)]
menu-click 0
menu-type Two
menu-key RETURN
command 40122
dump-dialog sr-1.txt
screenshot shot-saveres.bmp
dlg-button 2
dump-tabs sr-tabs1.txt
command 40122
dlg-button 1122
dlg-button 1
dump-tabs sr-tabs2.txt
dump-tree sr-tree.txt
quit
SCRIPT
rm -f "$dlg_dir"/sr-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/saveres.res"
dlg_gui saveres.txt
dlg_png
if grep -q '^title Save Resources$' "$dlg_dir/sr-1.txt" 2>/dev/null &&
   [ "$(grep -c '^row | ' "$dlg_dir/sr-1.txt")" = 2 ] &&
   grep -q '^ tab 101 modified$' "$dlg_dir/sr-tabs1.txt" && grep -q '^\*tab 102 modified$' "$dlg_dir/sr-tabs1.txt" &&
   grep -q '^area hidden offset 0 total 12$' "$dlg_dir/sr-tabs2.txt" && [ ! -s "$dlg_dir/sr-tree.txt" ]; then
  ok "Dlgsmith.exe: Save Resources question when closing several modified editors; Cancel keeps them"
else
  fail "Dlgsmith.exe: Save Resources question differs (see $dlg_dir/sr-*.txt)"
fi

# The tab menu: its items, "Close this resource" on a tab that is not the
# current one, and "Close all resources".
cat >"$dlg_dir/tabmenu.txt" <<'SCRIPT'
resize 900 700
wait 300
sample-editors
open editors.res
activate 101 [English (United States)]
activate 102 [English (United States)]
activate 106 [English (United States)]
tab-menu 1 10000
dump-tabs tm-1.txt
tab-menu 0 10001
dump-tabs tm-2.txt
dump-log tm-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/tm-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"
dlg_gui tabmenu.txt
if [ "$(grep '^menu ' "$dlg_dir/tm-log.txt" 2>/dev/null | head -4 | tr '\n' '|')" = \
     "menu 10000 Close this resource|menu 10001 Close all resources|menu 0 |menu 42012 Resource Preview|" ] &&
   [ "$(tail -n +2 "$dlg_dir/tm-1.txt" | tr '\n' '|')" = " tab 101|*tab 106|active 106|" ] &&
   grep -q '^area visible ' "$dlg_dir/tm-1.txt" &&
   grep -q '^area hidden offset 0 total 12$' "$dlg_dir/tm-2.txt"; then
  ok "Dlgsmith.exe: tab menu closes one tab or all"
else
  fail "Dlgsmith.exe: tab menu differs (see $dlg_dir/tm-*.txt)"
fi

# The main tool strip: only New and Open before a document, the document
# buttons after opening, Undo enabled by an edit, its arrow opening the step
# list under it, its body undoing, and Symbol list opening the symbols.
cat >"$dlg_dir/toolbar.txt" <<'SCRIPT'
resize 900 700
wait 300
dump-toolbar tb-before.txt
sample-editors
open editors.res
dump-toolbar tb-open.txt
activate 101 [English (United States)]
grid-click Note value
grid-type one
grid-click Note value
grid-type two
dump-toolbar tb-edit.txt
toolbar-click 40004 arrow
dump-history tb-hist.txt
screenshot shot-toolbar.bmp
history-pick 0
toolbar-click 40004
dump-grid tb-grid.txt
toolbar-click 40005
dump-dialog tb-sym.txt
dlg-button 1
quit
SCRIPT
rm -f "$dlg_dir"/tb-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"
dlg_gui toolbar.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
def enabled(name):
    return [int(l.split()[1]) for l in dump(name) if l.startswith("item ") and l.endswith(" enabled")]
problems = []
def check(ok, what):
    if not ok: problems.append(what)
check(enabled("tb-before") == [40007, 40008], "only New and Open before a document")
check(enabled("tb-open") == [40007, 40008, 40125, 40010, 40102, 40101, 40005], "document buttons after opening")
check(40004 in enabled("tb-edit") and 40003 not in enabled("tb-edit"), "Undo enabled by an edit")
hist = dump("tb-hist")
check(hist[0].endswith(" visible") and hist[1:] == ["* Property", "  Property"], "arrow opens the step list")
check("*  Note = " in dump("tb-grid"), "two steps undone through the list and the button")
check(dump("tb-sym")[0] == "title Defined Symbols", "Symbol list button")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: main tool strip enables its buttons, opens the step list and runs its commands"
else
  fail "Dlgsmith.exe: main tool strip differs (see $dlg_dir/tb-*.txt)"
fi

# Hiding the panels (a double click on the tab strip) and showing them
# again; closing an editor brings hidden panels back.
cat >"$dlg_dir/toggle.txt" <<'SCRIPT'
resize 900 700
wait 300
sample-editors
open editors.res
activate 101 [English (United States)]
toggle-panels
dump-layout tp-1.txt
screenshot shot-toggle1.bmp
toggle-panels
dump-layout tp-2.txt
toggle-panels
tab-close 0
dump-layout tp-3.txt
quit
SCRIPT
rm -f "$dlg_dir"/tp-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"
dlg_gui toggle.txt
dlg_png
if grep -q '^panel 40114 docked hidden' "$dlg_dir/tp-1.txt" 2>/dev/null &&
   grep -q '^panel 40112 docked hidden' "$dlg_dir/tp-1.txt" &&
   grep -q '^panel 40114 docked visible' "$dlg_dir/tp-2.txt" &&
   grep -q '^panel 40112 docked visible' "$dlg_dir/tp-2.txt" &&
   grep -q '^panel 40114 docked visible' "$dlg_dir/tp-3.txt"; then
  ok "Dlgsmith.exe: panels hidden and shown again; an editor's close shows them"
else
  fail "Dlgsmith.exe: hiding the panels differs (see $dlg_dir/tp-*.txt)"
fi

# A splitter drag: Escape leaves both panels as they were, a release moves
# the bar, and a long drag stops where the panel above keeps 50 pixels.
cat >"$dlg_dir/split.txt" <<'SCRIPT'
resize 900 700
wait 300
dump-layout sp-0.txt
splitter-drag 40 escape
dump-layout sp-1.txt
splitter-drag 40
dump-layout sp-2.txt
splitter-drag -5000
dump-layout sp-3.txt
screenshot shot-split.bmp
quit
SCRIPT
rm -f "$dlg_dir"/sp-*.txt
dlg_gui split.txt
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
def rect(n, panel):
    for l in open(f"{d}/sp-{n}.txt", encoding="utf-8"):
        f = l.split()
        if f[:2] == ["panel", str(panel)]:
            return [int(v) for v in f[4].split(",")]
problems = []
res0, res1, res2, res3 = (rect(n, 40114) for n in range(4))
check = lambda ok, what: ok or problems.append(what)
check(res1 == res0, "Escape changes nothing")
check(res2[3] - res0[3] == 40, "release moves the bar 40 pixels")
check(res3[3] - res3[1] == 50, "the panel above keeps 50 pixels")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: splitter drag with Escape, release and the 50-pixel limit"
else
  fail "Dlgsmith.exe: splitter drag differs (see $dlg_dir/sp-*.txt)"
fi

# A bitmap resource made into a screen bitmap: the system reports its size.
printf 'open editors.res\nselect 106 [English (United States)]\nimage-handle\ndump-log ih-log.txt\nquit\n' >"$dlg_dir/ih.txt"
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"
rm -f "$dlg_dir/ih-log.txt"
dlg_gui ih.txt
dlg_bmp_size=$(python3 -c 'import struct,sys; w,h=struct.unpack_from("<ii", open(sys.argv[1],"rb").read(), 18); print(f"{w}x{abs(h)}")' "$dlg_dir/app.bmp")
if grep -q "^bitmap handle $dlg_bmp_size\$" "$dlg_dir/ih-log.txt" 2>/dev/null; then
  ok "Dlgsmith.exe: a bitmap resource becomes a screen bitmap of its size ($dlg_bmp_size)"
else
  fail "Dlgsmith.exe: screen bitmap of a bitmap resource differs (see $dlg_dir/ih-log.txt)"
fi

# Preferences: the page tree with the shell's pages, edits on three pages
# applied to Dlgsmith.xml (the macro cut at the blank, a drive path with its
# backslash, a relative path refused), and the page shown last at the next
# opening. Last, since it changes the settings.
cat >"$dlg_dir/options.txt" <<'SCRIPT'
resize 900 700
wait 300
command 40132
dump-dialog opt-1.txt
screenshot shot-options1.bmp
options-page 150
dlg-text 1022 UN ICODE
dlg-select 1019 DIALOGEX
options-page 152
dlg-text 1061 myres.h
dlg-select 1060 UTF-8
options-page 130
dlg-text 1005 C:\windows
dlg-button 1009
dlg-text 1005 relative\path
dlg-button 1009
dump-dialog opt-2.txt
screenshot shot-options2.bmp
dlg-button 1032
dlg-button 1
command 40132
dump-dialog opt-3.txt
dlg-button 2
dump-log opt-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/opt-*.txt
dlg_gui options.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys, xml.etree.ElementTree as ET
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
first = dump("opt-1")
check("control 1029 Static \"General\"" in first and "control 1070 Button \"Auto check updates\" checked" in first,
      "opens at General")
second = dump("opt-2")
check(second.count("item C:\\windows\\") == 1 and not any(l.startswith("item relative") for l in second),
      "include path added with its backslash, relative path refused")
check(dump("opt-3")[2] == "control 1005 Edit \"\"", "reopens at the page shown last")
root = ET.parse(f"{d}/Dlgsmith.xml").getroot()
check(root.findtext("headerName") == "myres.h", "header name")
check([e.get("path") for e in root.iter("include")] == ["C:\\windows\\"], "include list")
check(root.find("codeGeneration/unicode").get("macro") == "UN", "macro cut at the blank")
check(root.find("codeGeneration/encoding").get("value") == "2", "encoding")
check(root.find("codeGeneration/dialogEx").get("value") == "true", "dialog style")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: Preferences pages apply to Dlgsmith.xml and reopen at the page shown last"
else
  fail "Dlgsmith.exe: Preferences differ (see $dlg_dir/opt-*.txt, Dlgsmith.xml)"
fi

# Loading on the worker thread, scripts named with "/" and with includes
# and files relative to them: a question asked during the load (a missing
# header, answered No) leaves no document and the window enabled again; a
# nested script opens from the command line and by a path mixing "\" and
# "/"; the menus are owner-drawn with the commands' pictures; Associate .rc
# files writes the class registry.
ld_dir=$dlg_dir/load/sub/dir
rm -rf "$dlg_dir/load"
mkdir -p "$ld_dir/inc/deeper" "$ld_dir/img"
cp "$dlg_dir/app.ico" "$ld_dir/img/"
printf '#include "deeper/more.h"\n#define IDI_APP 104\n' >"$ld_dir/inc/defs.h"
printf '#include "..\\\\last.h"\n#define IDI_TWO 105\n' >"$ld_dir/inc/deeper/more.h"
printf '#define IDI_THREE 106\n' >"$ld_dir/inc/last.h"
printf '#include "inc/defs.h"\nIDI_APP ICON "img/app.ico"\nIDI_TWO ICON "img\\\\app.ico"\nIDI_THREE ICON "./img/../img\\\\app.ico"\n' \
  >"$ld_dir/nested.rc"
printf '#include "none.h"\n1 ICON "img/app.ico"\n' >"$ld_dir/missing.rc"
ld() { winpath "$dlg_dir/$1"; }
cat >"$dlg_dir/load.txt" <<SCRIPT
resize 900 700
wait 300
answer 7
open load/sub/dir/missing.rc
dump-window $(ld ld-1.txt)
open $(ld load)/sub/dir/nested.rc
dump-window $(ld ld-2.txt)
dump-tree $(ld ld-tree.txt)
dump-menus $(ld ld-menus.txt)
menu-picture 0 $(ld shot-menufile.bmp) 1
menu-picture 2 $(ld shot-menuview.bmp) 3
command 42004
dump-log $(ld ld-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/ld-*.txt
dlg_gui load.txt
dlg_png
printf 'dump-tree %s\ndump-window %s\nquit\n' "$(ld ld-cmd-tree.txt)" "$(ld ld-cmd.txt)" >"$dlg_dir/loadcmd.txt"
(cd "$dlg_dir" && DLGSMITH_TEST_SCRIPT=loadcmd.txt timeout 120 "${dlg_display[@]}" \
   "$WINE" Dlgsmith.exe load/sub/dir/nested.rc >"$dlg_dir/loadcmd.txt.out" 2>&1)
ld_assoc=$("$WINE" reg query 'HKCR\DlgsmithFile\shell\Open\Command' 2>/dev/null | tr -d '\r')
if python3 - "$dlg_dir" "$ld_assoc" <<'PY'
import sys
d, assoc = sys.argv[1], sys.argv[2]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
log = dump("ld-log")
check(any("none.h could not be found in any include path" in l for l in log), "question from the load")
one = dump("ld-1")
check(one[:2] == ["enabled yes", "active yes"] and "title Dlgsmith" in one, "no document after No, window enabled")
two = dump("ld-2")
check(two[:3] == ["enabled yes", "active yes", "tree shown"] and "status Ready" in two, "window after a load")
icons = ["  IDI_APP [English (United States)]", "  IDI_THREE [English (United States)]", "  IDI_TWO [English (United States)]"]
check([l for l in dump("ld-tree") if l.startswith("  ")] == icons, "nested includes and files by either separator")
check([l for l in dump("ld-cmd-tree") if l.startswith("  ")] == icons and dump("ld-cmd")[0] == "enabled yes",
      "the same script from the command line")
menus = dump("ld-menus")
items = [l.split() for l in menus if l.startswith("  ")]
check(items and all(i[1] == "owner" for i in items), "every submenu item owner-drawn")
def item(command):
    return next((l for l in menus if l.split()[0] == str(command)), "")
check(item(40008).split()[2].endswith("x21") and "&Open project...\tCtrl+O" in item(40008), "item size and text")
check(any(l.split()[0] == "0" and "0x5" in l.split() for l in menus if l.startswith("  ")), "separators 5 high")
check(" checked " in item(42007) or " grayed checked " in item(42007), "Auto Save Layout checked")
check(item(40125) and " grayed " not in item(40125), "Save enabled with a document")
check("Associate .rc files with Dlgsmith" in item(42004) and "New instance" in item(42003), "Tools and File items")
check("Resource files are now associated with Dlgsmith." in " ".join(log), "association confirmed")
check('Dlgsmith.exe" "%1"' in assoc, "class registry: open command")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: loads on a worker thread, scripts by '/' paths with nested includes, owner-drawn menus, .rc association"
else
  fail "Dlgsmith.exe: loading, menus or association differ (see $dlg_dir/ld-*.txt)"
fi

# The document commands through the open and save dialogs (answered by the
# hook, which logs what each dialog started with): Open cancelled, New
# project writing an empty script and its header, a dialog added and saved
# under a new name as .res, that file opened, and Save As starting at the
# .res filter with the document's name.
rm -rf "$dlg_dir/fd"
mkdir -p "$dlg_dir/fd"
cat >"$dlg_dir/fd.txt" <<SCRIPT
resize 900 700
wait 300
file-answer cancel
command 40008
file-answer $(ld fd/new.rc)
command 40007
dump-window $(ld fd-1.txt)
command 40102
file-answer $(ld fd/copy.res)
command 42000
file-answer $(ld fd/copy.res)
command 40008
dump-tree $(ld fd-tree.txt)
dump-window $(ld fd-2.txt)
file-answer cancel
command 42000
dump-log $(ld fd-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/fd-*.txt
dlg_gui fd.txt
fd_names=$(python3 "$dlg_tools/res_names.py" "$dlg_dir/fd/copy.res" 2>&1)
if python3 - "$dlg_dir" "$(winpath "$dlg_dir/fd")" "$fd_names" <<'PY'
import os, sys
d, wfd, names = sys.argv[1], sys.argv[2], sys.argv[3]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
log = dump("fd-log")
dialogs = [l for l in log if l.startswith("filedialog ")]
check(dialogs == [
    "filedialog open | All compatible files | rc | ",
    "filedialog save | Resource Scripts (*.rc) | rc | ",
    f"filedialog save | Resource Scripts (*.rc) | rc | {wfd}\\new.rc",
    "filedialog open | All compatible files | rc | ",
    f"filedialog save | Compiled Resource Scripts (*.res) | rc | {wfd}\\copy.res",
], "dialogs: " + repr(dialogs))
# The header takes the configured name (an earlier session changed it).
check(os.path.isfile(f"{d}/fd/new.rc") and any(n.endswith(".h") for n in os.listdir(f"{d}/fd")), "new script and header written")
check(dump("fd-1")[:3] == ["enabled yes", "active yes", "tree shown"] and any(l.startswith("title new.rc") for l in dump("fd-1")),
      "new project open")
# A .res file keeps the dialog's number (its symbol's value), not its name.
check(len(names.split()) == 3 and names.split()[0] == "#5" and names.split()[2] == "1033", "copy.res holds the added dialog: " + names)
check(f"  {names.split()[1].lstrip('#')} [English (United States)]" in dump("fd-tree"), "copy.res opened")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: New project, Open and Save As through their dialogs"
else
  fail "Dlgsmith.exe: document commands through the file dialogs differ (see $dlg_dir/fd-*.txt)"
fi

# The Preferences page of the script template colours the template as the
# code view colours scripts (Courier New; directives and keywords, strings,
# comments in their colours), again as text is typed; Cancel keeps the
# settings.
cat >"$dlg_dir/tpl.txt" <<SCRIPT
resize 900 700
wait 300
command 40132
options-page 153
dlg-rtf 1110 $(ld tpl-1.rtf)
dlg-char 1110 "str" // note
dlg-rtf 1110 $(ld tpl-2.rtf)
dump-dialog $(ld tpl-dialog.txt)
screenshot $(ld shot-template.bmp)
dlg-button 2
dump-log $(ld tpl-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/tpl-*
dlg_gui tpl.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
problems = []
def check(ok, what):
    if not ok: problems.append(what)
def rtf(name):
    try:
        return open(f"{d}/{name}.rtf", encoding="latin-1").read()
    except OSError:
        return ""
first, second = rtf("tpl-1"), rtf("tpl-2")
keyword, string, comment = "\\red127\\green0\\blue85", "\\red42\\green0\\blue255", "\\red63\\green127\\blue95"
check("Courier New" in first and keyword in first, "template coloured when the page opens")
check(string in second and comment in second and keyword in second, "typed string and comment coloured")
dialog = open(f"{d}/tpl-dialog.txt", encoding="utf-8").read()
check('"str" // note' in dialog, "typed text kept")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: the script template page colours the template as it is edited"
else
  fail "Dlgsmith.exe: template colouring differs (see $dlg_dir/tpl-*)"
fi

# Quitting with unsaved changes asks first: Cancel keeps the program and the
# document, No quits and leaves the file as it was.
cp "$dlg_dir/app.res" "$dlg_dir/quit.res"
cat >"$dlg_dir/quit.txt" <<SCRIPT
open $(ld quit.res)
select 103 [English (United States)]
answer 6
key DELETE
answer 2
quit
wait 300
dump-window $(ld qt-1.txt)
dump-tree $(ld qt-tree.txt)
answer 7
dump-log $(ld qt-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/qt-*.txt
dlg_gui quit.txt
qt_rc=$?
if [ $qt_rc -eq 0 ] && grep -q '^title quit.res\* - Dlgsmith' "$dlg_dir/qt-1.txt" 2>/dev/null &&
   ! grep -q '^  103 ' "$dlg_dir/qt-tree.txt" && grep -q '^  106 ' "$dlg_dir/qt-tree.txt" &&
   [ "$(grep -c 'Do you want to save project modifications?' "$dlg_dir/qt-log.txt")" = 1 ] &&
   python3 "$dlg_tools/res_names.py" "$dlg_dir/quit.res" | grep -q '^#9 #103 '; then
  ok "Dlgsmith.exe: quitting with changes asks; Cancel keeps the program, No leaves the file as it was"
else
  fail "Dlgsmith.exe: quitting with changes (exit $qt_rc; see $dlg_dir/qt-*.txt)"
fi

# Files dropped on the window: without a script the status bar says so;
# with one (".RC" in capitals, beside a text file) it opens.
cp "$ld_dir/nested.rc" "$ld_dir/DROP.RC"
printf 'text\n' >"$ld_dir/notes.txt"
cat >"$dlg_dir/drop.txt" <<SCRIPT
drop-files $(ld load/sub/dir/notes.txt)
dump-status $(ld dr-1.txt)
drop-files $(ld load/sub/dir/DROP.RC)|$(ld load/sub/dir/notes.txt)
dump-tree $(ld dr-tree.txt)
dump-status $(ld dr-2.txt)
quit
SCRIPT
rm -f "$dlg_dir"/dr-*.txt
dlg_gui drop.txt
if grep -q '^status No RC file found$' "$dlg_dir/dr-1.txt" 2>/dev/null && grep -q '^title DROP.RC - Dlgsmith' "$dlg_dir/dr-2.txt" &&
   [ "$(grep -c '^  IDI_' "$dlg_dir/dr-tree.txt")" = 3 ]; then
  ok "Dlgsmith.exe: dropped files: a script opens, none is reported"
else
  fail "Dlgsmith.exe: dropped files differ (see $dlg_dir/dr-*.txt)"
fi

# Opening a script that does not exist creates it, empty, with its header,
# and leaves it open under that name.
rm -f "$ld_dir/brandnew.rc"
printf 'open %s\ndump-window %s\nquit\n' "$(ld load/sub/dir/brandnew.rc)" "$(ld nx-1.txt)" >"$dlg_dir/nx.txt"
rm -f "$dlg_dir/nx-1.txt"
dlg_gui nx.txt
if [ -f "$ld_dir/brandnew.rc" ] && grep -q '^title brandnew.rc - Dlgsmith' "$dlg_dir/nx-1.txt" 2>/dev/null &&
   grep -q '^tree shown$' "$dlg_dir/nx-1.txt"; then
  ok "Dlgsmith.exe: opening a script that does not exist creates it and leaves it open"
else
  fail "Dlgsmith.exe: opening a missing script differs (see $dlg_dir/nx-1.txt)"
fi

# A scripted session that cannot start says why on standard error: no X
# display to make its window on, or a script that cannot be read.
printf 'quit\n' >"$dlg_dir/nodisplay.txt"
for nd in $(seq 990 999); do [ -e "/tmp/.X$nd-lock" ] || [ -e "/tmp/.X11-unix/X$nd" ] || break; done
(cd "$dlg_dir" && DISPLAY=":$nd" DLGSMITH_TEST_SCRIPT=nodisplay.txt timeout 120 "$WINE" Dlgsmith.exe >"$dlg_dir/nodisplay.out" 2>&1)
nd_rc=$?
(cd "$dlg_dir" && DLGSMITH_TEST_SCRIPT=no-such-script.txt timeout 120 "${dlg_display[@]}" "$WINE" Dlgsmith.exe \
   >"$dlg_dir/noscript.out" 2>&1)
ns_rc=$?
if [ $nd_rc -eq 1 ] && LC_ALL=C grep -aq "^Dlgsmith test hook: exit code 1: the main window could not be created: .*DISPLAY is :$nd" \
     "$dlg_dir/nodisplay.out" && [ $ns_rc -eq 1 ] &&
   grep -aq '^Dlgsmith test hook: exit code 1: cannot read the script no-such-script.txt' "$dlg_dir/noscript.out"; then
  ok "Dlgsmith.exe: a session that cannot start exits 1 and says why"
else
  fail "Dlgsmith.exe: start failures (exit $nd_rc and $ns_rc): $(head -c 300 "$dlg_dir/nodisplay.out") $(head -c 200 "$dlg_dir/noscript.out")"
fi

# Keys typed through the system's input reach the main window's
# accelerators: Ctrl+N asks for the new project's name, Ctrl+P opens the
# Preferences.
cat >"$dlg_dir/keys.txt" <<SCRIPT
wait 300
file-answer cancel
press-ctrl N
wait 500
press-ctrl P
wait 500
dump-dialog $(ld ky-dialog.txt)
dlg-button 2
dump-log $(ld ky-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/ky-*.txt
dlg_gui keys.txt
if grep -q '^filedialog save | Resource Scripts (\*.rc) | rc | $' "$dlg_dir/ky-log.txt" 2>/dev/null &&
   grep -q '^title Preferences$' "$dlg_dir/ky-dialog.txt"; then
  ok "Dlgsmith.exe: Ctrl+N and Ctrl+P run New project and Preferences"
else
  fail "Dlgsmith.exe: keys differ (see $dlg_dir/ky-*.txt)"
fi
