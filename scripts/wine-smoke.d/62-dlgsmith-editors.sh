# Dlgsmith.exe's editors leave the document as the user left it, under Xvfb,
# driven by the test hook as a person works: one program start.
# - Every dialog of a script whose live controls place and size themselves
#   (auto-buddy up-downs, integral-height list boxes, a ComboBoxEx32, a
#   rebar: tests/dlgsmith/fixtures/editors/probe.rc) only opened in the dialog editor: the
#   title has no "*", and File > Save As .res writes what the native
#   converter writes for the script; the tree opened it without scrolling
#   sideways (its labels show from their start).
# - An HTML page in UTF-8 opened with Plain Text: Properties say UTF-8, a
#   character typed in the middle and Ctrl+S change only those bytes.
# - Toolbar Insert Button, then File > Close project answered No: the
#   bitmap's file is untouched. Insert and Remove, the bitmap's own editor
#   opened and closed, then Ctrl+S: each button's slice moved with it and
#   the file's headers match its pixels.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
de_native=$NATIVE/dlgsmith/dlgsmith
if [ ! -f "$dlg_exe" ] || [ ! -x "$de_native" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe, its include folder or the native dlgsmith is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the editors check needs an X display or xvfb-run"
  return 0
fi
de_display=()
[ -z "${DISPLAY:-}" ] && de_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

de_dir=$work/dlgeditors
rm -rf "$de_dir"
mkdir -p "$de_dir/probe" "$de_dir/fixture"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$de_dir/"
cp -r "$build/dlgsmith/include" "$de_dir/"
cp "$repo/tests/dlgsmith/fixtures/editors/probe.rc" "$repo/tests/dlgsmith/fixtures/editors/probe.ico" "$de_dir/probe/"
(cd "$de_dir/probe" && "$de_native" -convert "$de_dir/probe/probe.rc" "$de_dir/probe/converted.res" >convert.log 2>&1)

# A 48 x 15, 24-bit strip of three slices (red, green, blue), its image
# size field set; a UTF-8 page; a toolbar of three buttons and a separator.
python3 - "$de_dir/fixture/tools.bmp" <<'PY'
import struct, sys
w, h = 48, 15
stride = (w * 3 + 3) & ~3
colours = [(0, 0, 255), (0, 255, 0), (255, 0, 0)]  # blue, green, red bytes
rows = b"".join(b"".join(bytes(colours[x // 16]) for x in range(w)) + bytes(stride - w * 3) for _ in range(h))
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0)
open(sys.argv[1], "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + info + rows)
PY
printf '<p>\xe4\xbd\xa0\xe5\xa5\xbd\xe3\x80\x82</p>\n<p>end</p>\n' >"$de_dir/fixture/page.html"
cat >"$de_dir/fixture/views.rc" <<'RC'
#include <windows.h>
#define ID_ONE 101
#define ID_TWO 102
#define ID_THREE 103

LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
300 BITMAP "tools.bmp"
300 TOOLBAR 16, 15
BEGIN
    BUTTON ID_ONE
    SEPARATOR
    BUTTON ID_TWO
    BUTTON ID_THREE
END
400 HTML "page.html"
RC
for d in discard save; do mkdir -p "$de_dir/$d" && cp "$de_dir"/fixture/* "$de_dir/$d/"; done

cat >"$de_dir/script.txt" <<'SCRIPT'
file-answer probe\probe.rc
menu File>Open project...
dblclick tree:100
form-dump probe-dialog.txt
screenshot shot-probe.bmp
dump-window probe-opened.txt
file-answer probe\saved.res
menu File>Save As...
file-answer discard\views.rc
menu File>Open project...
activate-kind 8 0
tbedit-menu 0 insert-button-after
dump-editor discard-toolbar.txt
dump-window discard-edited.txt
answer 7
menu File>Close project
file-answer save\views.rc
menu File>Open project...
activate-kind 11 0
tab-menu 0 42015
dump-editor page-read.txt
dump-grid page-grid.txt
click text:14
type Z
dump-editor page-typed.txt
activate-kind 8 0
tbedit-menu 0 insert-button-after
tbedit-menu 3 remove
activate-kind 1 0
dump-tabs save-tabs.txt
tab-close 2
activate-kind 8 0
dump-editor save-toolbar.txt
keys ctrl+s
dump-window save-left.txt
dump-log log.txt
quit
SCRIPT
(cd "$de_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 90 "${de_display[@]}" \
   "$WINE" Dlgsmith.exe >"$de_dir/script.txt.out" 2>&1)
de_code=$?
for b in "$de_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
if [ $de_code -ne 0 ] || [ ! -f "$de_dir/log.txt" ]; then
  fail "Dlgsmith.exe editors session did not finish (exit $de_code); see $de_dir/script.txt.out"
  return 0
fi
if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$de_dir/log.txt" >"$de_dir/steps.txt"; then
  fail "Dlgsmith.exe editors: hook steps failed"; sed 's/^/    /' "$de_dir/steps.txt"
fi

if grep -qx 'tree-scroll 0' "$de_dir/probe-opened.txt"; then
  ok "a resource opened from the tree: the tree is not scrolled sideways, its labels show from their start"
else
  fail "opening a resource scrolled the tree sideways (see shot-probe.png)"; grep '^tree-scroll' "$de_dir/probe-opened.txt" | sed 's/^/    /'
fi
if grep -qx 'title probe.rc - Dlgsmith' "$de_dir/probe-opened.txt" && grep -q 'IDC_\|1021' "$de_dir/probe-dialog.txt" &&
   [ -s "$de_dir/probe/converted.res" ] && cmp -s "$de_dir/probe/saved.res" "$de_dir/probe/converted.res"; then
  ok "a dialog of self-placing controls only opened in the dialog editor: no \"*\", and its .res is the converter's"
else
  fail "opening the probe dialog changed the document"; grep '^title' "$de_dir/probe-opened.txt" | sed 's/^/    /'
  cmp "$de_dir/probe/saved.res" "$de_dir/probe/converted.res" 2>&1 | sed 's/^/    /'
fi

if cmp -s "$de_dir/discard/tools.bmp" "$de_dir/fixture/tools.bmp" && cmp -s "$de_dir/discard/views.rc" "$de_dir/fixture/views.rc" &&
   [ ! -e "$de_dir/discard/resource.h" ] && grep -q 'IDR_COMMAND1' "$de_dir/discard-toolbar.txt"; then
  ok "toolbar Insert Button, then Close project answered No: every file as it was"
else
  fail "toolbar Insert Button reached the disk before a save"; ls -l "$de_dir/discard" | sed 's/^/    /'
fi

de_page=$(printf '<p>\xe4\xbd\xa0\xe5\xa5\xbd\xe3\x80\x82</p>\n<p>Zend</p>\n' | xxd -p)
if grep -qx 'charset 2' "$de_dir/page-read.txt" && grep -q 'UTF-8' "$de_dir/page-grid.txt" &&
   [ "$(xxd -p "$de_dir/save/page.html")" = "$de_page" ]; then
  ok "Plain Text of a UTF-8 page: Charset UTF-8, a typed character and Ctrl+S change only its bytes"
else
  fail "Plain Text did not keep the page's UTF-8 bytes"; xxd "$de_dir/save/page.html" | sed 's/^/    /'
  sed -n '1,3p' "$de_dir/page-read.txt" | sed 's/^/    /'
fi

# The saved strip: 48 wide again (one slice in, one out), slices red, blank,
# blue; bfSize the file's size, biSizeImage the rows' bytes.
if python3 - "$de_dir/save/tools.bmp" >"$de_dir/strip.log" 2>&1 <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
size, offset = struct.unpack_from("<I", data, 2)[0], struct.unpack_from("<I", data, 10)[0]
w, h = struct.unpack_from("<ii", data, 18)
image = struct.unpack_from("<I", data, 34)[0]
stride = (w * 3 + 3) & ~3
assert size == len(data), (size, len(data))
assert image == stride * abs(h) == len(data) - offset, (image, stride * abs(h), len(data) - offset)
slices = [tuple(data[offset + (k * 16 + 8) * 3: offset + (k * 16 + 8) * 3 + 3]) for k in range(w // 16)]
assert w == 48 and slices == [(0, 0, 255), (0, 0, 0), (255, 0, 0)], (w, slices)
PY
then
  ok "toolbar Insert Button and Remove, then Ctrl+S: the slices moved with their buttons, the bitmap's headers match its pixels"
else
  fail "the saved toolbar bitmap is wrong"; sed 's/^/    /' "$de_dir/strip.log"
fi
