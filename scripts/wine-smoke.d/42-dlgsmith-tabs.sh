# Dlgsmith.exe's tab and tree context menus under Xvfb, driven by the test
# hook on the kinds fixture: the HTML page's tab menu copies the page's
# full path to the clipboard, would start Explorer by its full path with
# the page selected, and saves the Plain Text view into another file
# (Save As) while the page's own file stays as it was; the resource tree's
# menus (resource, folder, greyed second manifest), its Resource Preview and
# Open; a rename through the tree menu retitles the open editor's tab.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith tab checks need an X display or xvfb-run (scripts/install-deps)"
  return 0
fi
tb_display=()
[ -z "${DISPLAY:-}" ] && tb_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

tb_dir=$work/dlgtabs
rm -rf "$tb_dir"
mkdir -p "$tb_dir"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$tb_dir/"
cp -r "$build/dlgsmith/include" "$tb_dir/"
cp "$repo"/tests/dlgsmith/fixtures/kinds/* "$tb_dir/"

cat >"$tb_dir/script.txt" <<'SCRIPT'
open kinds.rc
record-launches
activate-kind 11 0
tab-menu 0 0
tab-menu 0 40000
dump-clipboard clip.txt
tab-menu 0 40008
dump-launches launches.txt
tab-menu 0 42015
text-type AB
dump-editor text.txt
screenshot shot-text.bmp
file-answer export.html
tab-menu 0 42000
dump-tabs tabs-export.txt
select-kind 3 0
tree-menu 0
tree-menu 42012
code-text code-menu.txt
select-kind 3 0
tree-menu 40008
dump-tabs tabs-menu.txt
select-kind 3 0
tree-menu 42010
dlg-text 1000 77
dlg-button 1
dump-tabs tabs-renamed.txt
dump-tree tree-renamed.txt
screenshot shot-renamed.bmp
select-kind 9 0
tree-menu 0
dump-log log.txt
answer 7
answer 7
quit
dlg-button 1
SCRIPT
(cd "$tb_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 120 "${tb_display[@]}" \
   "$WINE" Dlgsmith.exe >"$tb_dir/script.out" 2>&1)
tb_code=$?
for b in "$tb_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
if [ ! -f "$tb_dir/log.txt" ]; then
  fail "Dlgsmith.exe tab session did not finish (exit $tb_code); see $tb_dir/script.out"
  return 0
fi
tb_log=$tb_dir/log.txt
tb_page=$(winpath "$tb_dir/page.html")
# The tab menu of a page read from its own file.
if grep -qx 'menu 42000 Save As...' "$tb_log" && grep -qx 'menu 40008 Open containing folder' "$tb_log" &&
   grep -qx 'menu 40000 Copy file path' "$tb_log"; then
  ok "tab menu of a file-backed resource: Save As..., Open containing folder, Copy file path"
else
  fail "tab menu lacks Save As, Open containing folder or Copy file path"; grep '^menu' "$tb_log" | sed 's/^/    /'
fi
if [ "$(cat "$tb_dir/clip.txt")" = "$tb_page" ]; then
  ok "Copy file path: the clipboard holds the page's full path"
else
  fail "Copy file path put '$(cat "$tb_dir/clip.txt")' on the clipboard, not '$tb_page'"
fi
tb_explorer=$(head -n 1 "$tb_dir/launches.txt")
if [[ "$tb_explorer" =~ ^[A-Za-z]:\\.+\\explorer\.exe$ ]] &&
   [ "$(sed -n 2p "$tb_dir/launches.txt")" = "\"$tb_explorer\" /select,\"$tb_page\"" ]; then
  ok "Open containing folder: Explorer by its full path, /select, and the page as one quoted argument"
else
  fail "Open containing folder would not run Explorer as expected"; sed 's/^/    /' "$tb_dir/launches.txt"
fi
if [ "$(cat "$tb_dir/export.html" 2>/dev/null)" = "AB" ] && cmp -s "$tb_dir/page.html" "$repo/tests/dlgsmith/fixtures/kinds/page.html" &&
   grep -q '^\*tab .* modified$' "$tb_dir/tabs-export.txt"; then
  ok "Save As from the tab menu: the Plain Text view written into another file; the page and its unsaved state unchanged"
else
  fail "Save As did not write the view's text alone"; xxd "$tb_dir/export.html" 2>&1 | head -3 | sed 's/^/    /'
fi
# The resource tree's context menus.
tb_items=$(grep -A20 '^menu 40008 Open$' "$tb_log" | head -9 | grep -v '^  ' | cut -d' ' -f2- | tr '\n' '|')
if [ "$tb_items" = "40008 Open|42010 Rename|42028 Change language|42012 Resource Preview|40006 Remove from project|0 |40101 Insert a Menu|popup Add Resource...|" ]; then
  ok "tree menu of a resource: Open, Rename, Change language, Resource Preview, Remove, its kind's insert item, Add Resource..."
else
  fail "tree menu of a resource is '$tb_items'"
fi
if grep -qE '^ +menu 40099 Bitmap$' "$tb_log" && grep -qx 'menu 40109 Insert Manifest grayed' "$tb_log" &&
   grep -qE '^ +menu 40109 Manifest grayed$' "$tb_log" && ! grep -q '^file-manifest grayed' "$tb_log"; then
  ok "tree menu: the application's Add submenu; a second manifest's insert items are greyed, the File menu's state kept"
else
  fail "tree menu's Add submenu or the greyed manifest item is missing"
fi
if grep -qE '^Named +MENU' "$tb_dir/code-menu.txt" && [ "$(grep -c 'MENU' "$tb_dir/code-menu.txt")" -le 2 ]; then
  ok "tree menu's Resource Preview shows the menu's script in the code view"
else
  fail "Resource Preview from the tree did not show the menu's script"; head -5 "$tb_dir/code-menu.txt" | sed 's/^/    /'
fi
if grep -qx '\*tab Named' "$tb_dir/tabs-menu.txt" && grep -qx '\*tab 77' "$tb_dir/tabs-renamed.txt" &&
   ! grep -q 'Named' "$tb_dir/tabs-renamed.txt"; then
  ok "tree menu's Open opens the menu's editor; a rename through the tree menu retitles its tab"
else
  fail "tree Open or the renamed tab's title is wrong"; cat "$tb_dir/tabs-menu.txt" "$tb_dir/tabs-renamed.txt" | sed 's/^/    /'
fi
