# Dlgsmith.exe's scrolling under Xvfb, as a person scrolls: one session
# opens an editor of each kind on content larger than its window, turns the
# mouse wheel over it and clicks its scroll bar's arrow, and does the same
# over the Properties grid. A wheel notch is three lines: a line is the
# window's unit step (17-pixel grid rows, 16-pixel hex rows, one enlarged
# image pixel) or an eighth of the window without one; a window with only a
# horizontal bar (the toolbar strip) scrolls sideways; the menu editor moves
# its current item; the lists, trees and text of the table, version and
# content views scroll themselves. A click on another image in the Elements
# list makes it the edited one: drawing then changes that image only.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v icotool >/dev/null ||
   ! command -v convert >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith scroll checks need an X display or xvfb-run, icotool and ImageMagick (scripts/install-deps)"
  return 0
fi
sc_display=()
[ -z "${DISPLAY:-}" ] && sc_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

sc_dir=$work/dlgscroll
rm -rf "$sc_dir"
mkdir -p "$sc_dir"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$sc_dir/"
cp -r "$build/dlgsmith/include" "$sc_dir/"

# The resources, each larger than the editor's window.
convert -size 32x32 xc:'#3366CC' PNG32:"$sc_dir/a.png"
convert -size 16x16 xc:'#CC3333' PNG32:"$sc_dir/b.png"
icotool -c -o "$sc_dir/two.ico" -b 32 "$sc_dir/a.png" -b 32 "$sc_dir/b.png"
convert -size 1600x15 xc:'#208040' -type TrueColor BMP3:"$sc_dir/strip.bmp"
head -c 8192 /dev/zero | tr '\0' 'A' >"$sc_dir/data.bin"
python3 - "$sc_dir/scroll.rc" <<'PY'
import sys
lines = ['#include <windows.h>', '#define IDD_TALL 101', '#define IDC_TOP 1001', 'LANGUAGE 9, 1',
         'IDD_TALL DIALOGEX 0, 0, 700, 900', 'STYLE DS_SETFONT | WS_POPUP | WS_CAPTION', 'CAPTION "Tall"',
         'FONT 8, "MS Shell Dlg"', 'BEGIN', '    PUSHBUTTON "Top", IDC_TOP, 10, 10, 50, 14', 'END',
         '102 MENU', 'BEGIN', '    POPUP "&File"', '    BEGIN']
lines += ['        MENUITEM "Item %d", %d' % (i, 40100 + i) for i in range(5)]
lines += ['    END', '    POPUP "&Edit"', '    BEGIN', '        MENUITEM "Cut", 40200', '    END', 'END',
          '103 ACCELERATORS', 'BEGIN']
lines += ['    "%s", %d, VIRTKEY, CONTROL' % (chr(65 + i), 40300 + i) for i in range(26)]
lines += ['    VK_F%d, %d, VIRTKEY, ALT' % (i, 40400 + i) for i in range(1, 13)]
lines += ['END', 'STRINGTABLE', 'BEGIN']
lines += ['    %d "String number %d"' % (i, i) for i in range(1, 81)]
lines += ['END', '1 VERSIONINFO', 'FILEVERSION 1,2,3,4', 'BEGIN', '    BLOCK "StringFileInfo"', '    BEGIN',
          '        BLOCK "040904B0"', '        BEGIN']
lines += ['            VALUE "Key%02d", "Value %d"' % (i, i) for i in range(40)]
lines += ['        END', '    END', 'END', '300 BITMAP "strip.bmp"', '301 TOOLBAR 16, 15', 'BEGIN']
lines += ['    BUTTON %d' % (41000 + i) for i in range(100)]
lines += ['END', '400 ICON "two.ico"', '500 RCDATA "data.bin"']
open(sys.argv[1], 'w', newline='\r\n').write('\n'.join(lines) + '\n')
PY
sc_gui() {  # sc_gui SCRIPT: runs Dlgsmith.exe in sc_dir with the hook script
  (cd "$sc_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 150 "${sc_display[@]}" \
     "$WINE" Dlgsmith.exe >"$sc_dir/$1.out" 2>&1)
}
sc_png() {
  for b in "$sc_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
}

# One row per kind: the kind code and the n-th of it, a name, and how it is
# scrolled (the editor's own window, or the wheel only).
cat >"$sc_dir/session.txt" <<'SCRIPT'
open scroll.rc
activate-kind 4 0
dump-scroll editor dialog-0.txt
scroll-wheel editor -120
dump-scroll editor dialog-1.txt
scroll-click editor down
dump-scroll editor dialog-2.txt
scroll-click editor right
dump-scroll editor dialog-3.txt
screenshot shot-dialog.bmp
dump-scroll grid grid-0.txt
scroll-wheel grid -120
dump-scroll grid grid-1.txt
scroll-click grid down
dump-scroll grid grid-2.txt
scroll-wheel grid 120
dump-scroll grid grid-3.txt
activate-kind 8 0
dump-scroll editor toolbar-0.txt
scroll-wheel editor -120
dump-scroll editor toolbar-1.txt
scroll-click editor right
dump-scroll editor toolbar-2.txt
screenshot shot-toolbar.bmp
activate-kind 12 0
dump-scroll editor hex-0.txt
scroll-wheel editor -120
dump-scroll editor hex-1.txt
scroll-click editor down
dump-scroll editor hex-2.txt
screenshot shot-hex.bmp
activate-kind 3 0
menu-click 0
menu-click 0.1
dump-editor menu-0.txt
scroll-wheel editor -120
dump-editor menu-1.txt
scroll-wheel editor -120
dump-editor menu-2.txt
scroll-wheel editor 120
dump-editor menu-3.txt
activate-kind 5 0
dump-scroll editor strings-0.txt
scroll-wheel editor -120
dump-scroll editor strings-1.txt
activate-kind 6 0
dump-scroll editor accel-0.txt
scroll-wheel editor -120
dump-scroll editor accel-1.txt
activate-kind 7 0
dump-scroll editor version-0.txt
scroll-wheel editor -120
dump-scroll editor version-1.txt
screenshot shot-version.bmp
activate-kind 2 0
image-state icon-0.txt
scroll-wheel editor 120 ctrl
scroll-wheel editor 120 ctrl
scroll-wheel editor 120 ctrl
dump-scroll editor icon-1.txt
scroll-wheel editor -120
dump-scroll editor icon-2.txt
scroll-click editor down
dump-scroll editor icon-3.txt
screenshot shot-icon.bmp
dump-scroll palette palette-0.txt
elements-click 1
image-state icon-4.txt
dump-pixels small-0.txt
image-tool pen
image-colour 40
image-click 3 3
dump-pixels small-1.txt
elements-click 0
image-state icon-5.txt
dump-pixels big-1.txt
screenshot shot-elements.bmp
quit
SCRIPT
if ! sc_gui session.txt; then
  fail "Dlgsmith.exe: the scroll session did not finish; see $sc_dir/session.txt.out"
  return 0
fi
sc_png
if grep -q '^FAIL' "$sc_dir/session.txt.out"; then
  fail "scrolling: a step failed: $(grep '^FAIL' "$sc_dir/session.txt.out" | head -3 | tr '\n' ' ')"
fi

# The expectations, from the dumps alone: python reads each and compares.
if python3 - "$sc_dir" >"$sc_dir/checks.log" 2>&1 <<'PY'
import os, re, sys
d = sys.argv[1]
def dump(name):
    out = {}
    for line in open(os.path.join(d, name)):
        k, _, v = line.strip().partition(' ')
        out[k] = v
    for k in ('position', 'content', 'client', 'step'):
        if k in out:
            out[k] = tuple(int(n) for n in out[k].split(','))
    return out
bad = []
def expect(what, ok):
    if not ok:
        bad.append(what)
def line(axis_client, step):
    return step if step else axis_client >> 3
# The dialog canvas: no step, a line is an eighth of the window.
d0, d1, d2, d3 = (dump('dialog-%d.txt' % i) for i in range(4))
expect('dialog: both bars over a 700x900 dialog', d0['bars'] == 'hv' and d0['position'] == (0, 0))
expect('dialog: a notch toward the user scrolls 3 lines down', d1['position'] == (0, 3 * line(d1['client'][1], 0)))
# An arrow held for a moment repeats: a click moves by whole lines.
def lines_moved(before, after, unit):
    moved = after - before
    return moved > 0 and moved % unit == 0
expect('dialog: the down arrow scrolls by lines',
       lines_moved(d1['position'][1], d2['position'][1], line(d2['client'][1], 0)))
expect('dialog: the right arrow scrolls by lines sideways', lines_moved(0, d3['position'][0], line(d3['client'][0], 0)))
# The grid: rows of 17 pixels.
g = [dump('grid-%d.txt' % i) for i in range(4)]
expect('grid: the vertical bar over the dialog\'s rows, step 17', g[0]['bars'] == '-v' and g[0]['step'] == (0, 17))
expect('grid: wheel 3 rows, arrow by rows, wheel back 3 rows',
       g[1]['position'][1] == 51 and lines_moved(51, g[2]['position'][1], 17) and
       g[3]['position'][1] == max(0, g[2]['position'][1] - 51))
# The toolbar strip: only a horizontal bar, and the wheel scrolls it sideways.
t = [dump('toolbar-%d.txt' % i) for i in range(3)]
expect('toolbar: a horizontal bar only', t[0]['bars'] == 'h-')
expect('toolbar: the wheel scrolls sideways by 3 lines', t[1]['position'][0] == 3 * line(t[1]['client'][0], 0))
expect('toolbar: the right arrow scrolls by lines',
       lines_moved(t[1]['position'][0], t[2]['position'][0], line(t[2]['client'][0], 0)))
# The hex viewer: rows of 16 pixels.
h = [dump('hex-%d.txt' % i) for i in range(3)]
expect('hex: the vertical bar, step 16', h[0]['bars'] == '-v' and h[0]['step'] == (0, 16))
expect('hex: wheel 3 rows, arrow by rows', [x['position'][1] for x in h][:2] == [0, 48] and
       lines_moved(48, h[2]['position'][1], 16))
# The menu editor moves its current item: down, down, up.
m = [re.search(r'^current (\S*)', open(os.path.join(d, 'menu-%d.txt' % i)).read(), re.M).group(1) for i in range(4)]
expect('menu: the wheel moves the current item (%s)' % m, m[1] != m[0] and m[2] != m[1] and m[3] == m[1])
# Lists scroll themselves under the wheel.
for name in ('strings', 'accel', 'version'):
    a, b = dump(name + '-0.txt'), dump(name + '-1.txt')
    expect('%s: the list scrolls under the wheel (%s -> %s)' % (name, a.get('list-top'), b.get('list-top')),
           a.get('list-top') == '0' and b.get('list-top', '0') != '0')
# The image: Ctrl+wheel zooms in until bars show; then steps of one enlarged pixel.
i1, i2, i3 = (dump('icon-%d.txt' % i) for i in (1, 2, 3))
zoom0 = int(re.search(r'^zoom (\d+)', open(os.path.join(d, 'icon-0.txt')).read(), re.M).group(1))
expect('icon: zoomed in, both bars and a step of at least 8 (zoom %d, step %s)' % (zoom0, i1['step']),
       i1['bars'] == 'hv' and i1['step'][1] >= 8 and i1['step'][1] > zoom0)
expect('icon: wheel 3 steps, arrow by steps', i2['position'][1] == 3 * i1['step'][1] and
       lines_moved(i2['position'][1], i3['position'][1], i1['step'][1]))
p0 = dump('palette-0.txt')
expect('palette: rows of cells as the step', p0['step'][1] > 0)
# The Elements list: a click makes the 16x16 image the edited one; the pen
# changes it, and the 32x32 image stays as it was.
s4, s5 = (open(os.path.join(d, 'icon-%d.txt' % i)).read() for i in (4, 5))
expect('elements: a click on the second row makes it current',
       re.search(r'^element .*16x16.*<current>$', s4, re.M) is not None)
small0, small1, big1 = (open(os.path.join(d, n)).read().split('\n') for n in ('small-0.txt', 'small-1.txt', 'big-1.txt'))
expect('elements: the pen drew into the 16x16 image', small0[0].startswith('16 16') and small0 != small1)
expect('elements: a click back on the first row makes the 32x32 image current',
       re.search(r'^element .*32x32.*<current>$', s5, re.M) is not None and big1[0].startswith('32 32'))
expect('elements: the 32x32 image is untouched (one colour)', len(set(' '.join(big1[1:]).split())) == 1)
for b in bad:
    print('not as expected:', b)
sys.exit(1 if bad else 0)
PY
then
  ok "scrolling as a person does: wheel and arrows over the dialog canvas, grid, toolbar, hex viewer, image and palette move by their steps; the menu, lists and the Elements list answer the mouse"
else
  fail "scrolling: $(tr '\n' ';' <"$sc_dir/checks.log")"
fi
