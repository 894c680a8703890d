# The dialog editor inside Dlgsmith.exe, driven through its test hook as a
# person uses it: a dialog opened from the tree shows real previews; the
# system's dialog manager, given the template Dlgsmith writes, places every
# control at the canvas's rectangle; the test dialog has one window per
# control and closes on Enter; clicks, drags and keys on the canvas insert,
# move on the grid, snap with guides, run the layout commands, the
# clipboard and undo/redo; the dialog is resized by its handle. After each
# group the document is saved as .rc and .res, and llvm-rc's compilation of
# the script must give the dialogs of the .res (positions, styles, order),
# which must be those the dumps show.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: the dialog editor checks need an X display or xvfb-run, and llvm-rc"
  return 0
fi
de_display=()
[ -z "${DISPLAY:-}" ] && de_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
de_dir=$work/dlgeditor
rm -rf "$de_dir"
mkdir -p "$de_dir"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$de_dir/"
cp -r "$build/dlgsmith/include" "$de_dir/"
cp "$repo/tests/dlgsmith/editor/canvas.rc" "$repo/tests/dlgsmith/editor/alltypes.rc" \
   "$repo/tests/dlgsmith/fixtures/dialogs.rc" "$de_dir/"
de_tools=$repo/tests/dlgsmith
de_gui() {  # de_gui SCRIPT: Dlgsmith.exe in de_dir with the hook script
  (cd "$de_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 120 "${de_display[@]}" \
     "$WINE" Dlgsmith.exe >"$de_dir/$1.out" 2>&1)
}
de_png() {
  for b in "$de_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
}
# de_roundtrip NAME: llvm-rc of NAME.rc gives the dialogs of NAME.res.
de_roundtrip() {
  (cd "$de_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo "$1-back.res" -- "$1.rc" >"$1-llvmrc.out" 2>&1) &&
    python3 "$de_tools/res_dialogs.py" "$de_dir/$1.res" >"$de_dir/$1-dialogs.txt" &&
    python3 "$de_tools/res_dialogs.py" "$de_dir/$1-back.res" >"$de_dir/$1-back-dialogs.txt" &&
    cmp -s "$de_dir/$1-dialogs.txt" "$de_dir/$1-back-dialogs.txt"
}

# --- Previews, the dialog manager's placement, the test dialog, pictures ------------
cat >"$de_dir/previews.txt" <<'SCRIPT'
open alltypes.rc
activate IDD_ALLTYPES [English (United States)]
resize 900 700
wait 500
screenshot shot-previews.bmp
form-dump p-dump.txt
form-place p-place.txt
form-test p-test.txt
canvas-down 200 205
canvas-move 30 140
wait 100
screenshot shot-band.bmp
canvas-up 30 140
form-dump p-band.txt
canvas-button 40022
canvas-button 40023
canvas-click 60 80
wait 100
screenshot shot-grid-margin.bmp
open dialogs.rc
activate IDD_KEYWORDS [English (United States)]
wait 200
form-place k-place.txt
form-test k-test.txt
activate IDD_CLASSES [English (United States)]
wait 200
form-place c-place.txt
screenshot shot-classes.bmp
activate IDD_PLAIN [English (United States)]
wait 200
form-dump k-plain.txt
screenshot shot-standin.bmp
activate IDD_KEYWORDS [English (United States)]
wait 200
screenshot shot-icons.bmp
dump-log p-log.txt
quit
SCRIPT
de_gui previews.txt
de_png
if python3 - "$de_dir" <<'PY'
import re, sys
d = sys.argv[1]
def read(n):
    try:
        return open(d + '/' + n, encoding='utf-8', errors='replace').read()
    except OSError:
        return ''
bad = []
for name in ('p-place.txt', 'k-place.txt', 'c-place.txt'):
    t = read(name)
    m = re.search(r'^units (\d+)x(\d+) base (\d+)x(\d+)$', t, re.M)
    if not m or m.group(1) != m.group(3) or m.group(2) != m.group(4):
        bad.append(name + ': base units differ from MapDialogRect')
    if 'differs ' in t or t.count('same ') < 3:
        bad.append(name + ': ' + ' / '.join(l for l in t.splitlines() if l.startswith('differs'))[:300])
for name, count in (('p-test.txt', None), ('k-test.txt', 22)):
    t = read(name)
    m = re.search(r'^windows (\d+) of (\d+)$', t, re.M)
    if not m or m.group(1) != m.group(2) or (count and int(m.group(1)) != count):
        bad.append(name + ': test dialog windows ' + (m.group(0) if m else 'missing'))
    if 'closed by enter yes' not in t:
        bad.append(name + ': Enter did not close the test dialog')
if 'menu items 2' not in read('p-test.txt'):
    bad.append('p-test.txt: the linked menu is missing')
dump = read('p-dump.txt')
if 'Rich Edit 2' not in dump or 'Custom Control' not in dump:
    bad.append('p-dump.txt: controls missing')
if not re.search(r'^control 1 Picture Control id=\S+ text="Picture" du=5,20,30,20 ', read('k-plain.txt'), re.M):
    bad.append('k-plain.txt: the picture with the stand-in bitmap changed its size')
band = read('p-band.txt')
if band.count(' selected') + band.count(' primary') < 2:
    bad.append('p-band.txt: the band selected fewer than two controls')
if bad:
    print('\n'.join(bad))
    sys.exit(1)
PY
then
  ok "dialog editor window: previews of every control type; the dialog manager places every control as the canvas does; the test dialog has its windows and menu, Enter closes it; band selection"
else
  fail "dialog editor window: previews/placement/test dialog (see $de_dir/p-*.txt, k-*.txt)"
fi

# --- Insert, grid and snap -----------------------------------------------------------
cat >"$de_dir/moves.txt" <<'SCRIPT'
open canvas.rc
activate IDD_MOVES [English (United States)]
resize 900 700
wait 500
form-edit toolbox Button
canvas-click 100 60
form-dump m1.txt
canvas-button 40022
canvas-drag 80 58 82 58
form-dump m2.txt
canvas-drag 80 58 83 58
form-dump m3.txt
wait 100
screenshot shot-grid.bmp
canvas-button 40126
form-edit toolbox Edit_Control
canvas-drag 10 10 60 22
canvas-down 30 15
canvas-move 104 60
form-dump m4.txt
wait 100
screenshot shot-guides.bmp
canvas-up 104 60
form-dump m5.txt
saveas moves.rc
saveas moves.res
dump-log m-log.txt
quit
SCRIPT
de_gui moves.txt
de_png
if grep -q 'id=IDC_BUTTON1 text="Button1" du=75,53,50,14' "$de_dir/m1.txt" &&
   grep -q 'IDC_BUTTON1 text="Button1" du=75,' "$de_dir/m2.txt" &&
   grep -q 'IDC_BUTTON1 text="Button1" du=80,' "$de_dir/m3.txt" &&
   grep -q '^guide' "$de_dir/m4.txt" && grep -q '^tip (80, 55)$' "$de_dir/m4.txt" && ! grep -q '^tip' "$de_dir/m5.txt" &&
   grep -q 'IDC_EDIT1 text="" du=80,55,50,12' "$de_dir/m5.txt" &&
   grep -q '^undo: \[Move Control\] \[Create Control\] \[Move Control\] \[Move Control\] \[Create Control\]$' "$de_dir/m5.txt"; then
  ok "dialog editor window: toolbox click inserts IDC_BUTTON1 50x14 centred; grid 5x5 takes 77 to 75 and 78 to 80; snapping within 9 DU with guides"
else
  fail "dialog editor window: insert/grid/snap (see $de_dir/m*.txt)"
fi
if de_roundtrip moves && grep -q '^control [0-9]* #128 80 55 50 14 ' "$de_dir/moves-dialogs.txt" &&
   grep -q '^control [0-9]* #129 80 55 50 12 ' "$de_dir/moves-dialogs.txt"; then
  ok "dialog editor window: moves.rc compiles with llvm-rc to the dialogs of moves.res, as the dump shows"
else
  fail "dialog editor window: moves.rc / moves.res differ (see $de_dir/moves-*.txt)"
fi

# --- Layout commands, clipboard, undo, rows, the dialog's own handle, F5 ------------
cat >"$de_dir/layout.txt" <<'SCRIPT'
open canvas.rc
activate IDD_LAYOUT [English (United States)]
resize 900 700
wait 500
form-edit toolbox Button
canvas-click 30 17
form-edit toolbox Button
canvas-click 60 22
form-edit toolbox Button
canvas-click 90 67
canvas-key a ctrl
canvas-button 40024
form-dump l1.txt
canvas-click 30 17
canvas-click 96 67 ctrl
canvas-button 40021
form-dump l2.txt
command 40004
form-dump l3.txt
command 40003
form-dump l4.txt
canvas-click 96 67
canvas-key right shift
canvas-key right shift
canvas-click 90 17
canvas-click 96 67 ctrl
canvas-button 40016
form-dump l5.txt
canvas-click 92 17
canvas-button 40117
form-dump l6.txt
canvas-button 42005
wait 200
dump-dialog l-wizard1.txt
dlg-button 1098
dump-dialog l-wizard2.txt
screenshot shot-wizard.bmp
dlg-button 1
wait 200
form-dump l7.txt
saveas layout1.rc
saveas layout1.res
canvas-click 40 42
canvas-key c ctrl
canvas-key v ctrl
form-dump l8.txt
canvas-key delete
form-dump l9.txt
command 40004
form-dump l10.txt
command 40004
command 40003
form-dump l11.txt
saveas layout2.rc
saveas layout2.res
form-edit select 0
form-edit row 139 0
form-edit select dialog
form-edit row 3 0
form-dump l12.txt
canvas-click 190 140
canvas-resize 230 170
form-dump l13.txt
wait 100
screenshot shot-layout.bmp
saveas layout3.rc
saveas layout3.res
canvas-key f5
wait 300
screenshot shot-test.bmp
dump-dialog l-test1.txt
test-enter
wait 300
dump-dialog l-test2.txt
dump-log l-log.txt
quit
SCRIPT
de_gui layout.txt
de_png
if python3 - "$de_dir" <<'PY'
import re, sys
d = sys.argv[1]
def dump(n):
    try:
        t = open('%s/l%d.txt' % (d, n), encoding='utf-8').read()
    except OSError:
        return {}, '', ''
    ctl = {}
    for m in re.finditer(r'^control (\d+) \S+ id=(\S+) text="[^"]*" du=(-?\d+),(-?\d+),(\d+),(\d+) px=\S+ style=0x(\w+)', t, re.M):
        ctl[m.group(2)] = (int(m.group(1)),) + tuple(int(m.group(i)) for i in range(3, 7)) + (m.group(7),)
    undo = re.search(r'^undo:(.*)$', t, re.M)
    redo = re.search(r'^redo:(.*)$', t, re.M)
    return ctl, undo.group(1) if undo else '', redo.group(1) if redo else ''
bad = []
def check(ok, what):
    if not ok:
        bad.append(what)
c, u, _ = dump(1)
check(c.get('IDC_BUTTON2', (0, 0, 0))[2] == 35 and u.startswith(' [Vertically space]'), 'vertically space 10, 15, 60 -> 35')
c, u, _ = dump(2)
check(c.get('IDC_BUTTON1', (0, 0))[1] == 65 and u.startswith(' [Layout]'), 'align lefts')
c, u, r = dump(3)
check(c.get('IDC_BUTTON1', (0, 0))[1] == 5 and r.strip() == '[Layout]', 'undo of align lefts')
c, u, r = dump(4)
check(c.get('IDC_BUTTON1', (0, 0))[1] == 65 and r.strip() == '', 'redo of align lefts')
c, u, _ = dump(5)
check(c.get('IDC_BUTTON1', (0, 0, 0, 0))[3] == 52 and c.get('IDC_BUTTON3', (0, 0, 0, 0))[3] == 52, 'make same size 52')
c, u, _ = dump(6)
check(c.get('IDC_BUTTON1', (0,))[0] == 2 and u.startswith(' [Set Control Order]'), 'bring to front')
c, u, _ = dump(7)
check([k for k, v in sorted(c.items(), key=lambda kv: kv[1][0])] == ['IDC_BUTTON1', 'IDC_BUTTON2', 'IDC_BUTTON3'],
      'tab order wizard by position')
try:
    w1 = open(d + '/l-wizard1.txt', encoding='utf-8').read()
    w2 = open(d + '/l-wizard2.txt', encoding='utf-8').read()
except OSError:
    w1 = w2 = ''
check('title Tab order wizard' in w1 and w1.find('IDC_BUTTON2') < w1.find('IDC_BUTTON3') < w1.find('IDC_BUTTON1') and
      w2.find('IDC_BUTTON1') < w2.find('IDC_BUTTON2') < w2.find('IDC_BUTTON3'), 'wizard list before and after Recalculate')
c, u, _ = dump(8)
check('IDC_BUTTON4' in c and c['IDC_BUTTON4'][1:3] == (40, 40) and u.startswith(' [Paste]'), 'paste 5 DU further')
c, u, _ = dump(9)
check('IDC_BUTTON4' not in c and u.startswith(' [Delete]'), 'delete')
c, u, r = dump(10)
check('IDC_BUTTON4' in c and r.strip() == '[Delete]', 'undo of delete')
c, u, r = dump(11)
check('IDC_BUTTON4' in c and u.startswith(' [Paste]') and r.strip() == '[Delete]', 'undo and redo of paste')
c, u, _ = dump(12)
check(c.get('IDC_BUTTON1', (0,) * 6)[5] == '5001000B', 'owner draw')
t = open(d + '/l12.txt', encoding='utf-8').read()
check(re.search(r'^dialog du=0,0,200,150 px=\S+ style=0x80080040', t, re.M) is not None, 'border none')
t = open(d + '/l13.txt', encoding='utf-8').read() if True else ''
check(re.search(r'^dialog du=0,0,230,170 ', t, re.M) is not None and '[Resize Dialog]' in t, 'dialog resized by its handle')
try:
    t1 = open(d + '/l-test1.txt', encoding='utf-8').read()
    t2 = open(d + '/l-test2.txt', encoding='utf-8').read()
except OSError:
    t1 = t2 = ''
check(t1.count(' Button ') == 4 and 'title Layout' in t1 and t2.strip() == 'no dialog', 'F5 test dialog, Enter closes it')
if bad:
    print('\n'.join(bad))
    sys.exit(1)
PY
then
  ok "dialog editor window: vertically space, align lefts, make same size, bring to front, tab order wizard, copy/paste, delete, undo/redo, owner draw, border none, dialog handle, F5"
else
  fail "dialog editor window: layout session (see $de_dir/l*.txt)"
fi
de_bad=
for n in 1 2 3; do
  de_roundtrip "layout$n" || de_bad="$de_bad layout$n"
done
if [ -z "$de_bad" ] && grep -q '^dialog #401 0 0 230 170$' "$de_dir/layout3-dialogs.txt" &&
   grep -q '^control 1000 #128 65 10 52 14 0x5001000B$' "$de_dir/layout3-dialogs.txt"; then
  ok "dialog editor window: after each group the saved .rc compiles with llvm-rc to the dialogs of the saved .res"
else
  fail "dialog editor window: .rc and .res differ:$de_bad (see $de_dir/layout*-dialogs.txt)"
fi

# --- The Properties panel: dialog rows and control rows, edits as undo steps ----------
cat >"$de_dir/grid.txt" <<'SCRIPT'
open canvas.rc
activate IDD_LAYOUT [English (United States)]
resize 900 700
wait 500
dump-grid g1.txt
grid-search Width
grid-click Width value
grid-type 250
wait 100
grid-search Border
grid-click Border value
grid-click Border button
grid-list 1
wait 100
grid-search
form-dump gd1.txt
form-edit toolbox Button
canvas-click 60 60
wait 100
dump-grid g2.txt
grid-search Caption
grid-click Caption value
grid-type Hello
wait 100
grid-search
form-dump gd2.txt
wait 100
screenshot shot-properties.bmp
command 40004
command 40004
command 40004
command 40004
command 40004
wait 100
form-dump gd3.txt
dump-log g-log.txt
quit
SCRIPT
de_gui grid.txt
de_png
if grep -q '^   Border = Dialog Frame$' "$de_dir/g1.txt" && grep -q '^   Width = 200$' "$de_dir/g1.txt" &&
   grep -q '^dialog du=0,0,250,150 px=[0-9,]* style=0x80080040 ' "$de_dir/gd1.txt" &&
   grep -q '^undo: \[Dialog Property\] \[Resize Dialog\]$' "$de_dir/gd1.txt" &&
   grep -q '^   Caption = Button1$' "$de_dir/g2.txt" && grep -q '^   ID = IDC_BUTTON1$' "$de_dir/g2.txt" &&
   grep -q 'IDC_BUTTON1 text="Hello"' "$de_dir/gd2.txt" &&
   grep -q '^dialog du=0,0,200,150 px=[0-9,]* style=0x80C800C0 ' "$de_dir/gd3.txt" &&
   ! grep -q '^control' "$de_dir/gd3.txt"; then
  ok "dialog editor window: the Properties panel shows the dialog's and the control's rows; Width, Border None and Caption edits are undo steps"
else
  fail "dialog editor window: Properties panel (see $de_dir/g*.txt)"
fi

# --- Option pages "Dialog Editor" and "Control preferences" -----------------------------
cat >"$de_dir/options.txt" <<'SCRIPT'
resize 900 700
wait 300
command 40132
wait 300
options-page 134
dlg-text 1000 12
dlg-text 1001 10
dlg-text 1055 300
wait 100
screenshot shot-page-dialog-editor.bmp
options-page 146
dlg-combo Never
wait 100
screenshot shot-page-control-preferences.bmp
options-page 142
dlg-text 1053 60
dlg-text 1051 IDC_PUSH
dlg-check 1081
wait 100
screenshot shot-page-button.bmp
dlg-button 1
wait 200
open canvas.rc
activate IDD_MOVES [English (United States)]
wait 200
form-edit toolbox Button
canvas-click 100 60
form-dump o-dump.txt
quit
SCRIPT
de_gui options.txt
de_png
if python3 - "$de_dir/Dlgsmith.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET
d = ET.parse(sys.argv[1]).getroot().find('.//dialog')
ok = (d is not None and d.get('autoResizeType') == '3' and d.find('margin').get('size') == '12' and
      d.find('grid').get('width') == '10' and d.find('snap').get('sepSize') == '255')
defaults = d.findall('default') if d is not None else []
button = [e for e in defaults if e.get('type') == 'Button']
ok = ok and len(defaults) == 24 and len(button) == 1 and button[0].get('width') == '60' and \
     button[0].get('id') == 'IDC_PUSH' and button[0].get('forceControlStatement') == 'true'
ok = ok and 'id=IDC_PUSH1 text="Button1" du=70,53,60,14' in open(sys.argv[1].replace('Dlgsmith.xml', 'o-dump.txt')).read()
sys.exit(0 if ok else 1)
PY
then
  ok "dialog editor window: the Dialog Editor, Control preferences and control-type pages write margin, grid, snap (limited to 255), auto resize and the 24 control defaults to Dlgsmith.xml; a new button takes them"
else
  fail "dialog editor window: option pages (see $de_dir/Dlgsmith.xml)"
fi
# Later sessions start from the settings as built.
cp "$de_dir/Dlgsmith.xml" "$de_dir/Dlgsmith-options.xml"
cp "$build/dlgsmith/Dlgsmith.xml" "$de_dir/Dlgsmith.xml"

# --- Alignment-choice pop-ups and the canvas context menu ------------------------------
cat >"$de_dir/popups.txt" <<'SCRIPT'
open canvas.rc
activate IDD_LAYOUT [English (United States)]
resize 900 700
wait 500
form-edit toolbox Button
canvas-click 30 17
form-edit toolbox Button
canvas-click 60 22
form-edit toolbox Button
canvas-click 90 67
canvas-click 30 17
canvas-click 60 22 ctrl
canvas-popup 40021 2 pp1.txt
form-dump pd1.txt
canvas-click 90 67 ctrl
canvas-popup 40021 2 pp2.txt
form-dump pd2.txt
canvas-popup 40025 0 pp3.txt
canvas-context 150 120 0 ctx1.txt
canvas-context 90 17 40000 ctx2.txt
canvas-context 150 120 42011 ctx3.txt
form-dump pd3.txt
dump-log pp-log.txt
quit
SCRIPT
de_gui popups.txt
if python3 - "$de_dir" <<'PY'
import re, sys
d = sys.argv[1]
def read(n):
    try:
        return open(d + '/' + n, encoding='utf-8').read()
    except OSError:
        return ''
def du(text, name):
    m = re.search(r'id=%s text="[^"]*" du=(-?\d+),(-?\d+),' % name, text)
    return (int(m.group(1)), int(m.group(2))) if m else None
bad = []
if read('pp1.txt') != '1 Individually\n2 As group grey\n' or du(read('pd1.txt'), 'IDC_BUTTON1') != (5, 10):
    bad.append('alignment pop-up with two controls')
if read('pp2.txt') != '1 Individually\n2 As group\n' or du(read('pd2.txt'), 'IDC_BUTTON3')[0] != 65 or \
   du(read('pd2.txt'), 'IDC_BUTTON1')[0] != 65 or '[Align As group]' not in read('pd2.txt'):
    bad.append('align lefts as group')
if read('pp3.txt') != '1 Individually\n2 As group\n3 Control\n':
    bad.append('centring pop-up')
c1, c3 = read('ctx1.txt'), read('ctx3.txt')
if not c1.startswith('40001 Cut grey\n40000 Copy grey\n42011 Paste here grey\n40006 Delete grey\n') or \
   'popup Order grey' not in c1 or '42011 Paste here\n' not in c3:
    bad.append('context menu states')
if du(read('pd3.txt'), 'IDC_BUTTON4') != (125, 113):
    bad.append('paste here centred on the point')
if bad:
    print('\n'.join(bad))
    sys.exit(1)
PY
then
  ok "dialog editor window: alignment-choice pop-ups (greyed by selection size, As group) and the context menu (states, Copy, Paste here)"
else
  fail "dialog editor window: pop-ups/context menu (see $de_dir/pp*.txt, ctx*.txt, pd*.txt)"
fi
