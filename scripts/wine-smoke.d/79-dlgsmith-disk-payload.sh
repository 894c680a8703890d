# Dlgsmith.exe's Ctrl+S on a bitmap that another program rewrote while it
# was open in the image editor, under Xvfb and driven by the test hook as a
# person draws and saves. The bitmap is shown in the editor; then this
# check rewrites pic.bmp as another program would, and only then the pen
# draws a stroke on the canvas. Ctrl+S asks in a real box, answered No:
# pic.bmp stays the other program's byte for byte, and the script and
# header as they were. A second start answers Yes: pic.bmp holds the
# stroke (a bitmap the check reads back), and the next Ctrl+S after
# another stroke asks nothing. A third start deletes pic.bmp while it is
# shown: the stroke writes nothing, Ctrl+S asks whether to create it
# again, and No leaves it deleted.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the payload disk question check needs an X display or xvfb-run"
  return 0
fi
dp_display=()
[ -z "${DISPLAY:-}" ] && dp_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
dp=$work/dlgdiskpayload
rm -rf "$dp"
mkdir -p "$dp"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$dp/"
cp -r "$build/dlgsmith/include" "$dp/"
# A 24-bit bitmap of 20 x 12 pixels filled with one colour.
dp_bmp() {  # FILE R G B
  python3 - "$@" <<'PY'
import struct, sys
path, r, g, b = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
w, h = 20, 12
stride = (w * 3 + 3) // 4 * 4
row = bytes([b, g, r]) * w + b"\0" * (stride - w * 3)
pixels = row * h
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
head = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 54)
open(path, "wb").write(head + info + pixels)
PY
}
dp_lay() {  # a fresh doc folder: the script, its header and the bitmap
  rm -rf "$dp/doc"
  mkdir -p "$dp/doc"
  printf '#include "resource.h"\r\n\r\nIDB_PIC BITMAP "pic.bmp"\r\n' >"$dp/doc/app.rc"
  printf '#define IDB_PIC 100\r\n' >"$dp/doc/resource.h"
  dp_bmp "$dp/doc/pic.bmp" 255 255 255
  cp "$dp/doc/app.rc" "$dp/app-before.rc"
  cp "$dp/doc/resource.h" "$dp/header-before.h"
}
# The other program's bitmap: another colour, another size of file.
python3 - "$dp/other.bmp" <<'PY'
import struct, sys
w, h = 8, 8
stride = (w * 3 + 3) // 4 * 4
pixels = (bytes([0, 0, 255]) * w + b"\0" * (stride - w * 3)) * h
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + info + pixels)
PY
cat >"$dp/no.txt" <<'SCRIPT'
file-answer doc\app.rc
menu File>Open project...
activate-kind 1 0
dump-window opened.txt
wait 5000
image-tool pen
image-colour 2
image-drag 0 0 19 11
boxes real
keys ctrl+s
dump-dialog no-box.txt
screenshot shot-payload-box.bmp
click dialog:7
boxes answered
dump-window no-after.txt
dump-log no-log.txt
answer 7
quit
SCRIPT
cat >"$dp/yes.txt" <<'SCRIPT'
file-answer doc\app.rc
menu File>Open project...
activate-kind 1 0
dump-window opened.txt
wait 5000
image-tool pen
image-colour 2
image-drag 0 0 19 11
answer 6
keys ctrl+s
dump-pixels yes-pixels.txt
dump-log yes-log.txt
image-drag 0 11 19 0
keys ctrl+s
dump-log yes-again-log.txt
answer 7
quit
SCRIPT
cat >"$dp/gone.txt" <<'SCRIPT'
file-answer doc\app.rc
menu File>Open project...
activate-kind 1 0
dump-window opened.txt
wait 5000
image-tool pen
image-colour 2
image-drag 0 0 19 11
dump-log stroke-log.txt
wait 3000
boxes real
keys ctrl+s
dump-dialog gone-box.txt
click dialog:7
boxes answered
dump-log gone-log.txt
answer 7
quit
SCRIPT
dp_start() {  # SCRIPT LOG: one program start; false when it did not finish
  (cd "$dp" && DLGSMITH_TEST_SCRIPT=$1 timeout 90 "${dp_display[@]}" "$WINE" Dlgsmith.exe >"$dp/$1.out" 2>&1)
  local code=$?
  if [ $code -ne 0 ] || [ ! -f "$dp/$2" ]; then
    fail "Dlgsmith.exe payload disk question: the $1 start did not finish (exit $code); see $dp/$1.out"
    return 1
  fi
  if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$dp/$2" >"$dp/steps.txt"; then
    fail "Dlgsmith.exe payload disk question: hook steps of $1 failed"; sed 's/^/    /' "$dp/steps.txt"
  fi
  return 0
}
dp_other() {  # the other program: pic.bmp rewritten once the editor shows it
  (for i in $(seq 1 900); do [ -f "$dp/opened.txt" ] && break; sleep 0.1; done
   cp "$dp/other.bmp" "$dp/doc/pic.bmp") &
  dp_other_pid=$!
}
dp_lay
rm -f "$dp/opened.txt"
dp_other
dp_start no.txt no-log.txt; dp_no=$?
wait "$dp_other_pid"
if [ $dp_no -eq 0 ]; then
  grep -qF "has been changed by another program since it was opened" "$dp/no-box.txt" &&
    grep -qF 'pic.bmp' "$dp/no-box.txt" &&
    ok "Dlgsmith payload disk question: Ctrl+S after a stroke on a bitmap another program rewrote asks in a box naming pic.bmp" ||
    fail "Dlgsmith payload disk question: no question box naming pic.bmp (see $dp/no-box.txt)"
  cmp -s "$dp/doc/pic.bmp" "$dp/other.bmp" && cmp -s "$dp/doc/app.rc" "$dp/app-before.rc" &&
    cmp -s "$dp/doc/resource.h" "$dp/header-before.h" &&
    ok "Dlgsmith payload disk question: answered No, pic.bmp is the other program's byte for byte, app.rc and resource.h as they were" ||
    fail "Dlgsmith payload disk question: after No a file changed: $(ls -l "$dp/doc")"
  [ "$(ls "$dp/doc" | wc -l)" -eq 3 ] &&
    ok "Dlgsmith payload disk question: answered No, nothing is left beside the files" ||
    fail "Dlgsmith payload disk question: after No the folder holds $(ls "$dp/doc" | tr '\n' ' ')"
  grep -qF "Not saved: " "$dp/no-log.txt" && grep -qF 'pic.bmp was changed by another program.' "$dp/no-log.txt" &&
    ok "Dlgsmith payload disk question: the No is logged as not saved" ||
    fail "Dlgsmith payload disk question: no 'Not saved' line for pic.bmp in $dp/no-log.txt"
fi
dp_lay
rm -f "$dp/opened.txt"
dp_other
dp_start yes.txt yes-again-log.txt; dp_yes=$?
wait "$dp_other_pid"
if [ $dp_yes -eq 0 ]; then
  n=$(grep -c 'pic.bmp.*has been changed by another program\|has been changed by another program' "$dp/yes-log.txt")
  [ "${n:-0}" -eq 1 ] &&
    ok "Dlgsmith payload disk question: the first Ctrl+S asks once" ||
    fail "Dlgsmith payload disk question: the question was asked ${n:-0} times at the first Ctrl+S"
  m=$(grep -c 'has been changed by another program' "$dp/yes-again-log.txt")
  [ "${m:-0}" -eq 1 ] &&
    ok "Dlgsmith payload disk question: after Yes, the next stroke's Ctrl+S asks nothing" ||
    fail "Dlgsmith payload disk question: the question was asked ${m:-0} times in both saves (once expected)"
  # pic.bmp as written: a 20 x 12 bitmap (the editor's, not the other
  # program's 8 x 8) whose pixels are not all the first white.
  python3 - "$dp/doc/pic.bmp" >"$dp/yes-bmp.txt" 2>&1 <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:2] == b"BM", "no BM"
size, = struct.unpack_from("<I", data, 2)
assert size == len(data), "size field %d, file %d" % (size, len(data))
w, h, planes, bits = struct.unpack_from("<iiHH", data, 18)
assert (w, abs(h)) == (20, 12), "size %dx%d" % (w, h)
off, = struct.unpack_from("<I", data, 10)
pixels = data[off:]
assert any(b != 255 for b in pixels[: len(pixels)]), "all white"
print("ok", w, h, bits)
PY
  grep -q '^ok 20 12' "$dp/yes-bmp.txt" && grep -qF 'IDB_PIC' "$dp/doc/app.rc" &&
    ok "Dlgsmith payload disk question: answered Yes, pic.bmp is the edited 20 x 12 bitmap with the stroke" ||
    fail "Dlgsmith payload disk question: after Yes pic.bmp is not the edited bitmap: $(cat "$dp/yes-bmp.txt")"
fi
# The other program deletes pic.bmp once the editor shows it, and the
# check notes what the folder holds right after the stroke.
dp_lay
rm -f "$dp/opened.txt" "$dp/stroke-log.txt" "$dp/after-stroke.txt"
(for i in $(seq 1 900); do [ -f "$dp/opened.txt" ] && break; sleep 0.1; done
 rm -f "$dp/doc/pic.bmp"
 for i in $(seq 1 900); do [ -f "$dp/stroke-log.txt" ] && break; sleep 0.1; done
 ls "$dp/doc" >"$dp/after-stroke.txt") &
dp_other_pid=$!
dp_start gone.txt gone-log.txt; dp_gone=$?
wait "$dp_other_pid"
if [ $dp_gone -eq 0 ]; then
  [ -f "$dp/after-stroke.txt" ] && ! grep -qx 'pic.bmp' "$dp/after-stroke.txt" &&
    ok "Dlgsmith payload disk question: a stroke on a bitmap another program deleted writes no file" ||
    fail "Dlgsmith payload disk question: after the stroke the folder holds $(tr '\n' ' ' <"$dp/after-stroke.txt" 2>/dev/null)"
  grep -qF "has been deleted or renamed by another program since it was opened" "$dp/gone-box.txt" &&
    grep -qF 'pic.bmp' "$dp/gone-box.txt" &&
    ok "Dlgsmith payload disk question: Ctrl+S asks whether to create the deleted pic.bmp again" ||
    fail "Dlgsmith payload disk question: no question about the deleted pic.bmp (see $dp/gone-box.txt)"
  [ ! -e "$dp/doc/pic.bmp" ] && cmp -s "$dp/doc/app.rc" "$dp/app-before.rc" &&
    cmp -s "$dp/doc/resource.h" "$dp/header-before.h" && [ "$(ls "$dp/doc" | wc -l)" -eq 2 ] &&
    ok "Dlgsmith payload disk question: answered No, pic.bmp stays deleted and the script and header are as they were" ||
    fail "Dlgsmith payload disk question: after No about the deleted bitmap the folder holds $(ls "$dp/doc" | tr '\n' ' ')"
fi
for b in "$dp"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
