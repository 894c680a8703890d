# Dlgsmith.exe's main window under Xvfb, driven by its test hook
# (DLGSMITH_TEST_SCRIPT): the resource tree of a .res file against an
# independent lister, search, rename, change of language, removal, new
# resources, Save As .res and .rc, panel docking, and the layout file read
# back by an independent reader and restored at the next start.
. "$repo/scripts/wine-smoke.d/dlgsmith-shell.common" || return 0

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
