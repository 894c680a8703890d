# More of the dialog editor inside Dlgsmith.exe, through its test hook as a
# person uses it: the "Dialog" menu in the main menu bar while the editor
# is active, the Properties panel's object selector, a double click on a
# push button's middle handle, Ctrl + wheel zoom, the font dialog of the
# Font(Size) row and the Menu row, pictures showing the document's own
# bitmap and icon, the status pane's position and size, the tab order
# wizard resized by its frame. The saved script, compiled by llvm-rc, gives
# the chosen font, the link and the alignment.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: the dialog editor checks need an X display or xvfb-run, and llvm-rc"
  return 0
fi
dm_display=()
[ -z "${DISPLAY:-}" ] && dm_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
dm_dir=$work/dlgmore
rm -rf "$dm_dir"
mkdir -p "$dm_dir"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$dm_dir/"
cp -r "$build/dlgsmith/include" "$dm_dir/"
cp "$repo/tests/dlgsmith/editor/more.rc" "$repo/tests/dlgsmith/editor/logo.bmp" "$repo/tests/dlgsmith/fixtures/app.ico" \
   "$dm_dir/"

cat >"$dm_dir/more.txt" <<'SCRIPT'
open more.rc
activate IDD_MORE [English (United States)]
resize 900 700
wait 500
canvas-menubar x-menubar.txt
form-dump x-open.txt
form-test x-test.txt
screenshot shot-more-open.bmp
canvas-selector IDC_ALIGN
wait 100
form-dump x-selector.txt
dump-grid x-grid.txt
canvas-dblhandle 3
canvas-dblhandle 1
form-dump x-dbl.txt
dump-status x-status.txt
screenshot shot-more-status.bmp
canvas-wheel -120 ctrl
form-dump x-zoom-out0.txt
canvas-wheel 120 ctrl
wait 100
form-dump x-zoom1.txt
screenshot shot-more-zoom.bmp
canvas-wheel -120 ctrl
wait 100
form-dump x-zoom0.txt
canvas-selector IDD_MORE
wait 100
grid-search Font
wait 100
grid-click Font(Size) value
grid-click Font(Size) button
wait 500
dlg-button 1
wait 300
form-dump x-font-untouched.txt
grid-click Font(Size) value
grid-click Font(Size) button
wait 500
dump-dialog x-fontdialog.txt
dlg-select 1136 DejaVu Sans
dlg-select 1138 12
dump-dialog x-fontchosen.txt
dlg-button 1
wait 300
form-dump x-font-chosen.txt
menu Edit>Undo
form-dump x-font-undone.txt
menu Edit>Redo
grid-search Menu
wait 100
grid-click Menu value
grid-click Menu button
wait 200
grid-list 0
wait 200
grid-search
wait 100
form-dump x-font.txt
dump-grid x-grid2.txt
screenshot shot-more-font.bmp
command 40017
wait 300
dump-dialog x-testdialog.txt
dlg-button 1
wait 200
command 42005
wait 300
dump-dialog x-wizard.txt
canvas-dlgsize 300 200 x-wizard-small.txt
canvas-dlgsize 800 600 x-wizard-big.txt
wait 200
screenshot shot-more-wizard.bmp
dlg-button 2
wait 200
command 42013
wait 300
dump-dialog x-options.txt
options-page 150
wait 200
dlg-check 1084
options-page 142
wait 200
dump-dialog x-forced.txt
options-page 150
wait 200
dlg-button 1
wait 300
command 42013
wait 300
options-page 142
wait 200
dlg-check 1081
options-page 150
wait 200
screenshot shot-more-mixed.bmp
dlg-button 1
wait 300
saveas more-out.rc
saveas more-out.res
activate IDR_MAIN [English (United States)]
wait 200
canvas-menubar x-menubar-menu.txt
dump-log x-log.txt
quit
SCRIPT
(cd "$dm_dir" && DLGSMITH_TEST_SCRIPT=more.txt timeout 180 "${dm_display[@]}" "$WINE" Dlgsmith.exe >"$dm_dir/more.out" 2>&1)
for b in "$dm_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
# llvm-rc reads no MENU line in a dialog: the link is checked in the .res.
sed '/^MENU IDR_MAIN\r\?$/d' "$dm_dir/more-out.rc" >"$dm_dir/more-nomenu.rc"
(cd "$dm_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo more-back.res -- more-nomenu.rc >more-llvmrc.out 2>&1)
if python3 - "$dm_dir" <<'PY'
import re, struct, sys
d = sys.argv[1]
def read(n):
    try:
        return open(d + '/' + n, encoding='utf-8', errors='replace').read()
    except OSError:
        return ''
bad = []
bar = read('x-menubar.txt')
if not re.search(r'^popup Dialog\n  40017 Test Dialog\tF5\n  42005 Tab order wizard\n  42013 Configure grid and margin\n', bar, re.M):
    bad.append('x-menubar.txt: no "Dialog" menu with its three entries: ' + bar[:300])
tops = [l for l in bar.splitlines() if not l.startswith(' ')]
if len(tops) < 4 or not tops[3].startswith('popup Dialog'):
    bad.append('x-menubar.txt: the "Dialog" menu is not the fourth entry')
if 'Dialog' in read('x-menubar-menu.txt'):
    bad.append('x-menubar-menu.txt: the "Dialog" menu stays with the menu editor')
o = read('x-open.txt')
if not re.search(r'^picture 0 bitmap 24x12 document$', o, re.M):
    bad.append('x-open.txt: the picture does not show the document bitmap: ' + ' / '.join(re.findall(r'^picture .*$', o, re.M)))
if not re.search(r'^picture 1 icon \d+x\d+ document$', o, re.M):
    bad.append('x-open.txt: the icon picture does not show the document icon')
t = read('x-test.txt')
if not re.search(r'^image 0 24x12$', t, re.M) or not re.search(r'^image 1 \d+x\d+$', t, re.M):
    bad.append('x-test.txt: the test dialog\'s pictures: ' + ' / '.join(re.findall(r'^image .*$', t, re.M)))
if not re.search(r'^status 0, 0 \| 200 x 120$', o, re.M):
    bad.append('x-open.txt: status ' + ' '.join(re.findall(r'^status .*$', o, re.M)))
s = read('x-selector.txt')
if not re.search(r'^control 2 Button id=IDC_ALIGN .* primary', s, re.M):
    bad.append('x-selector.txt: the selector did not select IDC_ALIGN')
if not re.search(r'^status 100, 60 \| 50 x 14$', s, re.M):
    bad.append('x-selector.txt: status ' + ' '.join(re.findall(r'^status .*$', s, re.M)))
g = read('x-grid.txt')
sel = [l for l in g.splitlines() if l.startswith('selector ')]
if len(sel) != 5 or not sel[0].endswith('IDD_MORE') or '* IDC_ALIGN' not in g:
    bad.append('x-grid.txt: selector entries ' + ' / '.join(sel))
b = read('x-dbl.txt')
m = re.search(r'^control 2 Button id=IDC_ALIGN .* style=0x([0-9A-F]+)', b, re.M)
if not m or int(m.group(1), 16) & 0xF00 != 0x600:
    bad.append('x-dbl.txt: the double clicks did not give BS_RIGHT | BS_TOP: ' + (m.group(0) if m else 'no button'))
if b.count('[Set property]') < 2:
    bad.append('x-dbl.txt: two "Set property" steps expected')
for name, zoom in (('x-zoom-out0.txt', 0), ('x-zoom1.txt', 1), ('x-zoom0.txt', 0)):
    t = read(name)
    if not re.search(r'^font MS Shell Dlg \(8\) weight \d+ zoom %d ' % zoom, t, re.M):
        bad.append(name + ': ' + ' '.join(re.findall(r'^font .*$', t, re.M)))
z0 = re.search(r'^base (\d+)x(\d+)', read('x-zoom0.txt'), re.M)
z1 = re.search(r'^base (\d+)x(\d+)', read('x-zoom1.txt'), re.M)
if not z0 or not z1 or int(z1.group(2)) <= int(z0.group(2)):
    bad.append('zoom: base units did not grow at zoom 1')
# The system's font dialog (its texts follow the locale): face, style and size boxes.
if not all('control %d ComboBox' % i in read('x-fontdialog.txt') for i in (1136, 1137, 1138)):
    bad.append('x-fontdialog.txt: no font dialog: ' + read('x-fontdialog.txt')[:200])
# OK in the font box without a change keeps the dialog's font (MS Shell Dlg
# is no face the box lists); a chosen font is one undo step.
for name, face in (('x-font-untouched.txt', r'MS Shell Dlg \(8\)'), ('x-font-chosen.txt', r'DejaVu Sans \(12\)'),
                   ('x-font-undone.txt', r'MS Shell Dlg \(8\)')):
    if not re.search(r'^font ' + face + ' ', read(name), re.M):
        bad.append(name + ': ' + ' '.join(re.findall(r'^font .*$', read(name), re.M)))
f = read('x-font.txt')
if not re.search(r'^font DejaVu Sans \(12\) ', f, re.M) or not re.search(r' menu IDR_MAIN$', f, re.M):
    bad.append('x-font.txt: ' + ' '.join(re.findall(r'^font .*$', f, re.M)))
td = read('x-testdialog.txt')
if 'title More' not in td or 'control 1001 Button "Align"' not in td:
    bad.append('x-testdialog.txt: "Test Dialog" from the menu did not show the dialog: ' + td[:200])
w = read('x-wizard.txt')
if 'title Tab order wizard' not in w:
    bad.append('x-wizard.txt: no wizard')
small, big = read('x-wizard-small.txt'), read('x-wizard-big.txt')
if not re.search(r'^size 400x300$', small, re.M):
    bad.append('x-wizard-small.txt: the wizard went below 400 x 300: ' + small[:40])
def child(t, cid):
    m = re.search(r'^child %d (-?\d+),(-?\d+),(\d+),(\d+)$' % cid, t, re.M)
    return tuple(int(v) for v in m.groups()) if m else None
def client(t):
    m = re.search(r'^client (\d+)x(\d+)$', t, re.M)
    return (int(m.group(1)), int(m.group(2))) if m else None
cs, cb = client(small), client(big)
if not cs or not cb:
    bad.append('wizard: no client sizes')
else:
    dw, dh = cb[0] - cs[0], cb[1] - cs[1]
    lst, lst2 = child(small, 1001), child(big, 1001)
    ok_, ok2 = child(small, 1), child(big, 1)
    up, up2 = child(small, 1010), child(big, 1010)
    rb, rb2 = child(small, 1015), child(big, 1015)
    if not (lst and lst2 and lst2[2] - lst[2] == dw and lst2[3] - lst[3] == dh and lst2[0] == lst[0]):
        bad.append('wizard: the list did not stretch %r -> %r' % (lst, lst2))
    if not (ok_ and ok2 and ok2[0] - ok_[0] == dw and ok2[1] - ok_[1] == dh and ok2[2] == ok_[2]):
        bad.append('wizard: OK did not follow the corner %r -> %r' % (ok_, ok2))
    if not (up and up2 and up2[0] - up[0] == dw and up2[1] == up[1]):
        bad.append('wizard: Up did not follow the right edge %r -> %r' % (up, up2))
    if not (rb and rb2 and rb2[0] == rb[0] and rb2[1] - rb[1] == dh):
        bad.append('wizard: the radio button did not follow the bottom %r -> %r' % (rb, rb2))
if 'Dialog Editor' not in read('x-options.txt') and '1055' not in read('x-options.txt'):
    bad.append('x-options.txt: the options dialog did not open at "Dialog Editor": ' + read('x-options.txt')[:200])
# The "Force CONTROL Statement" summary: checked, it sets all 24 types;
# one type cleared on its page afterwards stays cleared.
forced = read('x-forced.txt')
n = len(re.findall(r'^control 1081 Button .* checked$', forced, re.M))
if n != 24:
    bad.append('x-forced.txt: %d of 24 control-type pages force CONTROL statements' % n)
import xml.etree.ElementTree as ET
try:
    defaults = ET.parse(d + '/Dlgsmith.xml').getroot().iter('default')
    states = {e.get('type'): e.get('forceControlStatement') for e in defaults}
except Exception as ex:
    states = {}
    bad.append('Dlgsmith.xml: %s' % ex)
if len(states) != 24 or states.get('Button') != 'false' or sum(v == 'true' for v in states.values()) != 23:
    bad.append('Dlgsmith.xml: force CONTROL statement states %r' % states)
rc = read('more-out.rc')
if not re.search(r'^FONT 12, "DejaVu Sans"', rc, re.M) or not re.search(r'^MENU IDR_MAIN', rc, re.M) or 'BS_RIGHT' not in rc:
    bad.append('more-out.rc: FONT 12 / MENU IDR_MAIN / BS_RIGHT missing')
def font_of(path):
    try:
        data = open(path, 'rb').read()
    except OSError:
        return None
    pos = 0
    while pos + 32 <= len(data):
        size, header = struct.unpack_from('<II', data, pos)
        if struct.unpack_from('<HH', data, pos + 8) == (0xFFFF, 5):
            t = data[pos + header:pos + header + size]
            ext = struct.unpack_from('<HH', t, 0) == (1, 0xFFFF)
            style = struct.unpack_from('<I', t, 12 if ext else 0)[0]
            at = 26 if ext else 18
            def skip(at):
                if struct.unpack_from('<H', t, at)[0] == 0xFFFF:
                    return at + 4, struct.unpack_from('<H', t, at + 2)[0]
                end = at
                while struct.unpack_from('<H', t, end)[0] != 0:
                    end += 2
                return end + 2, t[at:end].decode('utf-16-le')
            at, _menu = skip(at)
            at, _cls = skip(at)
            at, _title = skip(at)
            if not style & 0x40:
                return ('no font', _menu)
            points = struct.unpack_from('<H', t, at)[0]
            at += 6 if ext else 2
            _, face = skip(at)
            return (points, face, _menu)
        pos = (pos + header + size + 3) & ~3
    return None
ours, theirs = font_of(d + '/more-out.res'), font_of(d + '/more-back.res')
if not ours or not theirs or ours[:2] != theirs[:2] or ours[:2] != (12, 'DejaVu Sans') or ours[2] != 102:
    bad.append('font in .res %r, llvm-rc of the script %r (%s)' % (ours, theirs, read('more-llvmrc.out')[-300:]))
if bad:
    print('\n'.join(bad))
    sys.exit(1)
PY
then
  ok "dialog editor: \"Dialog\" menu, object selector, double click aligns a button's text, Ctrl+wheel zoom, font dialog and Menu row (llvm-rc of the saved script gives the font), document pictures, status pane, wizard and options from the menu"
else
  fail "dialog editor: menu/selector/double click/zoom/font/pictures/status (see $dm_dir/x-*.txt)"
fi
