# Dlgsmith.exe's first hour with a real-world script, under Xvfb, driven by
# the test hook as a person works: one program start. A Visual C++ style
# script with its resource.h, an icon, a toolbar and its bitmap
# (tests/dlgsmith/fixtures/firsthour) is opened from File > Open project;
# its Find dialog gets an edit moved, the canvas scrolled to its right part,
# a button placed from the Toolbox, three
# buttons aligned from the editor's toolbar and its tab order recalculated
# (Dialog > Tab order wizard); a menu item, a string, an accelerator's key
# and a version value are typed in, a pixel drawn into the icon and into
# the toolbar's bitmap; then Ctrl+S, File > Save As .res and Save As into an
# existing .exe, and the script opened again. The saved script, the .res
# and the .exe hold the same resources (the native dlgsmith compiles the
# first and reads the last; independent readers list them), the edits are
# in all of them, and the dialog reads back as it was left. Screenshots of
# each stage: shot-fh-*.png.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
fh_native=$NATIVE/dlgsmith/dlgsmith
if [ ! -f "$dlg_exe" ] || [ ! -x "$fh_native" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe, its include folder or the native dlgsmith is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the first hour check needs an X display or xvfb-run"
  return 0
fi
fh_display=()
[ -z "${DISPLAY:-}" ] && fh_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

fh_dir=$work/dlgfirsthour
rm -rf "$fh_dir"
mkdir -p "$fh_dir/work" "$fh_dir/orig"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$fh_dir/"
cp -r "$build/dlgsmith/include" "$fh_dir/"
cp -r "$repo/tests/dlgsmith/fixtures/firsthour/." "$fh_dir/work/"
cp -r "$repo/tests/dlgsmith/fixtures/firsthour/." "$fh_dir/orig/"
# The program the resources go into: the script's own image, as the native
# converter makes it.
(cd "$fh_dir/orig" && "$fh_native" -convert notes.rc notes.res >convert.log 2>&1 &&
  "$fh_native" -convert notes.rc "$fh_dir/work/notes.exe" >>convert.log 2>&1)

cat >"$fh_dir/script.txt" <<'SCRIPT'
file-answer work\notes.rc
menu File>Open project...
dump-tree fh-tree.txt
dblclick tree:IDD_FIND
dump-window fh-opened.txt
screenshot shot-fh-1-open.bmp
drag control:IDC_FIND_TEXT canvas:112,17
scroll-click editor pageright
scroll-click editor pageright
click toolbox:Button
click canvas:205,47
click control:IDC_FIND_NEXT
click control:IDCANCEL ctrl
click control:IDC_BUTTON1 ctrl
click edtool:40021
form-dump fh-find-edited.txt
menu Dialog>Tab order wizard
wait 300
dump-dialog fh-wizard.txt
screenshot shot-fh-2-wizard.bmp
click dialog:1098
click dialog:1
wait 200
form-dump fh-find-ordered.txt
screenshot shot-fh-3-dialog.bmp
activate-kind 3 0
menu-click 0
menu-click 0.4
menu-type E&xit Notes
menu-key RETURN
dump-editor fh-menu.txt
screenshot shot-fh-4-menu.bmp
activate-kind 5 0
table-edit 2 2 Ready to take notes
dump-editor fh-strings.txt
screenshot shot-fh-5-strings.bmp
activate-kind 6 0
table-edit 3 2 VK_F3
dump-editor fh-accels.txt
screenshot shot-fh-6-accels.bmp
activate-kind 7 0
version-row 040904b0 value FileDescription
grid-type Notes editor
dump-editor fh-version.txt
screenshot shot-fh-7-version.bmp
activate-kind 2 0
image-tool pen
image-click 1 1
dump-pixels fh-icon.txt
screenshot shot-fh-8-icon.bmp
activate-kind 1 0
image-click 2 2
dump-pixels fh-bitmap.txt
keys ctrl+s
dump-window fh-saved.txt
screenshot shot-fh-9-saved.bmp
file-answer work\notes.res
menu File>Save As...
dump-window fh-res.txt
file-answer work\notes.exe
menu File>Save As...
dump-window fh-exe.txt
file-answer work\notes.rc
menu File>Open project...
dump-tree fh-tree-reopened.txt
dblclick tree:IDD_FIND
form-dump fh-find-reopened.txt
screenshot shot-fh-10-reopened.bmp
dump-log fh-log.txt
quit
SCRIPT
(cd "$fh_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 150 "${fh_display[@]}" \
   "$WINE" Dlgsmith.exe >"$fh_dir/script.txt.out" 2>&1)
fh_code=$?
for b in "$fh_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
if [ $fh_code -ne 0 ] || [ ! -f "$fh_dir/fh-log.txt" ]; then
  fail "Dlgsmith.exe first hour session did not finish (exit $fh_code); see $fh_dir/script.txt.out"
  return 0
fi
if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$fh_dir/fh-log.txt" >"$fh_dir/steps.txt"; then
  fail "Dlgsmith.exe first hour: hook steps failed"; sed 's/^/    /' "$fh_dir/steps.txt"
fi

# The three saved forms hold the same resources: the script compiled, the
# .res, and the .exe read back, each as the independent readers list them.
(cd "$fh_dir/work" && "$fh_native" -convert notes.rc "$fh_dir/from-rc.res" >"$fh_dir/from-rc.log" 2>&1 &&
  "$fh_native" -convert notes.exe "$fh_dir/from-exe.res" >"$fh_dir/from-exe.log" 2>&1)
# FILE.res -> FILE.list: its dialogs, strings, menu and accelerators, in one
# Python start for the four files.
python3 - "$repo/tests/dlgsmith" "$fh_dir/from-rc.res" "$fh_dir/from-exe.res" "$fh_dir/work/notes.res" \
  "$fh_dir/orig/notes.res" >"$fh_dir/list.log" 2>&1 <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import res_dialogs, res_tables
folder = os.path.dirname(sys.argv[2])
for path, name in zip(sys.argv[2:], ('from-rc', 'from-exe', 'res', 'orig')):
    target = os.path.join(folder, name + '.list')
    try:
        data = open(path, 'rb').read()
        lines = [l for block in sorted(res_dialogs.dialogs(data)) for l in block]
        res = list(res_tables.resources(data))
        lines += res_tables.strings(res, 0x409) + res_tables.menu(res, 128, 0x409) + res_tables.accels(res, 128, 0x409)
    except Exception as e:
        lines = ['cannot read %s: %s' % (path, e)]
    open(target, 'w').write('\n'.join(lines) + '\n')
PY
if [ -s "$fh_dir/res.list" ] && cmp -s "$fh_dir/res.list" "$fh_dir/from-rc.list" && cmp -s "$fh_dir/res.list" "$fh_dir/from-exe.list" &&
   grep -qx 'title notes.rc - Dlgsmith' "$fh_dir/fh-saved.txt" && grep -qx 'title notes.exe - Dlgsmith' "$fh_dir/fh-exe.txt" &&
   [ -f "$fh_dir/work/notes.exe.1" ]; then
  ok "first hour: Ctrl+S, Save As .res and Save As into the .exe hold the same resources (its old image kept as notes.exe.1)"
else
  fail "first hour: the saved forms differ"; diff "$fh_dir/res.list" "$fh_dir/from-rc.list" | head -n 10 | sed 's/^/    rc: /'
  diff "$fh_dir/res.list" "$fh_dir/from-exe.list" | head -n 10 | sed 's/^/    exe: /'
  grep -h '^title\|^status' "$fh_dir/fh-saved.txt" "$fh_dir/fh-exe.txt" | sed 's/^/    /'
fi

# Each edit is in the saved resources, and only the edits changed.
if python3 - "$fh_dir" >"$fh_dir/edits.log" 2>&1 <<'PY'
import sys
d = sys.argv[1]
orig = open(d + '/orig.list').read().splitlines()
now = open(d + '/res.list').read().splitlines()
res = open(d + '/work/notes.res', 'rb').read()
problems = []
def need(cond, what):
    if not cond:
        problems.append(what)
gone = [l for l in orig if l not in now]
new = [l for l in now if l not in orig]
text = '\n'.join(now)
need('Ready to take notes' in text, 'the string typed in')
need('E&xit Notes' in text, 'the menu item typed in')
need('Notes editor'.encode('utf-16-le') in res, 'the version value typed in')
need(any(l.startswith('32774 |') and l.endswith('| 0x0072') for l in new), 'the accelerator key F3 (0x72) of ID_EDIT_FIND')
# The Find dialog (129): the edit moved, a new button, three lefts aligned,
# and the check boxes in the order of their places. Lines: "dialog NAME X Y
# CX CY", then "control ID CLASS X Y CX CY STYLE".
controls = {}
order = []
in_find = False
for l in now:
    w = l.split()
    if w and w[0] == 'dialog':
        in_find = w[1] in ('IDD_FIND', '#129')
    elif w and w[0] == 'control' and in_find:
        controls[w[1]] = w[1:]
        order.append(w[1])
need(controls.get('1000', [0, 0, 0, 0])[2:4] == ['50', '10'], 'the edit moved to 50, 10: %s' % controls.get('1000'))
need(len(controls) == 10, 'ten controls in the Find dialog: %s' % order)
lefts = {controls[c][2] for c in ('1006', '2') if c in controls}
new_buttons = [c for c in order if c not in ('1000', '1001', '1002', '1003', '1004', '1005', '1006', '2', '-1', '65535')]
need(len(new_buttons) == 1, 'one new button: %s' % order)
if new_buttons:
    lefts.add(controls[new_buttons[0]][2])
need(len(lefts) == 1, 'the three buttons aligned left: %s' % lefts)
need('1002' in order and '1001' in order and order.index('1002') < order.index('1001'),
     'the tab order by place: whole word before match case: %s' % order)
need(len(gone) <= 16, 'only the edits changed: %d lines gone' % len(gone))
print('\n'.join(problems) or 'ok')
print('gone:', *gone, sep='\n  ')
print('new:', *new, sep='\n  ')
sys.exit(1 if problems else 0)
PY
then
  ok "first hour: the dialog's move, new button, alignment and tab order, the menu item, string, accelerator and version value are in the saved resources"
else
  fail "first hour: an edit is missing from the saved resources"; sed 's/^/    /' "$fh_dir/edits.log" | head -n 30
fi

# The images changed by one pixel each went into their files; the script
# opened again shows the dialog as it was left.
fh_rects() { grep -E '^control ' "$1" | sed -E 's/(ex=0x[0-9A-Fa-f]+).*/\1/'; }
if ! cmp -s "$fh_dir/work/res/notes.ico" "$fh_dir/orig/res/notes.ico" &&
   ! cmp -s "$fh_dir/work/res/toolbar.bmp" "$fh_dir/orig/res/toolbar.bmp" &&
   grep -q 'IDC_BUTTON1' "$fh_dir/work/resource.h" && grep -qx 'tree-scroll 0' "$fh_dir/fh-opened.txt" &&
   [ -n "$(fh_rects "$fh_dir/fh-find-ordered.txt")" ] &&
   [ "$(fh_rects "$fh_dir/fh-find-ordered.txt")" = "$(fh_rects "$fh_dir/fh-find-reopened.txt")" ]; then
  ok "first hour: the icon and the toolbar bitmap were saved, the new ID is in resource.h, and the dialog reads back as it was left"
else
  fail "first hour: the images, resource.h or the reopened dialog differ"
  diff <(fh_rects "$fh_dir/fh-find-ordered.txt") <(fh_rects "$fh_dir/fh-find-reopened.txt") | head -n 10 | sed 's/^/    /'
  grep -c IDC_BUTTON1 "$fh_dir/work/resource.h" | sed 's/^/    IDC_BUTTON1 in resource.h: /'
fi
