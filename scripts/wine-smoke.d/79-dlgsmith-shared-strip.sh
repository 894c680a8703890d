# Dlgsmith.exe's toolbar editor on a translated project, under Xvfb, driven
# by the test hook as a person works: an English and a German toolbar
# IDR_TB whose bitmaps name one strip file (tb.bmp: four 16 x 16 cells, red,
# green, blue, yellow). The tree's Bitmap folder is closed and the first
# toolbar IDR_TB (the German one) opened from the tree (windres below tells
# which one it was); its first button's
# context menu gives Insert Button after, and Ctrl+S saves. The strip the
# English toolbar shares is not rewritten: the edited toolbar's bitmap is
# written under a file name of its own, tb.bmp stays byte for byte, and the
# English toolbar and bitmap read as before, in a second start that opens
# the saved script and for windres, which compiles the saved script (the
# English BITMAP is tb.bmp's picture, 64 x 16 for its 4 buttons; the German
# one 80 x 16 for 5).
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
ss_windres=$(command -v i686-w64-mingw32-windres || command -v x86_64-w64-mingw32-windres || true)
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || [ -z "$ss_windres" ]; then
  echo "wine-smoke: SKIPPED: the shared strip check needs an X display or xvfb-run, and mingw-w64's windres"
  return 0
fi
ss_display=()
[ -z "${DISPLAY:-}" ] && ss_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

ss_dir=$work/dlgsharedstrip
rm -rf "$ss_dir"
mkdir -p "$ss_dir/p"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$ss_dir/"
cp -r "$build/dlgsmith/include" "$ss_dir/"
# A 64 x 16, 24-bit strip of four cells: red, green, blue, yellow.
python3 - "$ss_dir/p/tb.bmp" <<'PY'
import struct, sys
w, h = 64, 16
colours = [(0, 0, 255), (0, 255, 0), (255, 0, 0), (0, 255, 255)]  # B, G, R
rows = b"".join(bytes(sum((list(colours[x // 16]) for x in range(w)), [])) for y in range(h))
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0)
open(sys.argv[1], "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + info + rows)
PY
cp "$ss_dir/p/tb.bmp" "$ss_dir/tb-original.bmp"
printf '%s\r\n' '#include <windows.h>' '#define IDR_TB   100' '#define IDM_A    40001' '#define IDM_B    40002' \
  '#define IDM_C    40003' '#define IDM_D    40004' '' 'LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US' \
  'IDR_TB BITMAP "tb.bmp"' 'IDR_TB TOOLBAR 16, 16' 'BEGIN' '    BUTTON IDM_A' '    BUTTON IDM_B' '    SEPARATOR' \
  '    BUTTON IDM_C' '    BUTTON IDM_D' 'END' '' 'LANGUAGE LANG_GERMAN, SUBLANG_GERMAN' 'IDR_TB BITMAP "tb.bmp"' \
  'IDR_TB TOOLBAR 16, 16' 'BEGIN' '    BUTTON IDM_A' '    BUTTON IDM_B' '    SEPARATOR' '    BUTTON IDM_C' \
  '    BUTTON IDM_D' 'END' >"$ss_dir/p/two.rc"
# The original as windres reads it: what the German resources must stay.
(cd "$ss_dir/p" && "$ss_windres" -I ../include -O res -o ../before.res two.rc) >"$ss_dir/windres-before.log" 2>&1

ss_run() {  # ss_run NAME: plays NAME.txt; false when the session did not reach its end
  (cd "$ss_dir" && DLGSMITH_TEST_SCRIPT=$1.txt timeout 120 "${ss_display[@]}" "$WINE" Dlgsmith.exe >"$1.out" 2>&1)
  for b in "$ss_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
  [ -f "$ss_dir/$1-log.txt" ]
}

cat >"$ss_dir/edit.txt" <<'SCRIPT'
open p\two.rc
activate-kind 8 0
dump-editor tb0-before.txt
activate-kind 8 1
dump-editor tb1-before.txt
dblclick tree:Bitmap
dump-tree edit-tree.txt
dblclick tree:IDR_TB
dump-window edit-opened.txt
tbedit-menu 0 insert-button-after
dump-editor edited.txt
screenshot shot-strip-edited.bmp
keys ctrl+s
dump-window edit-window.txt
activate-kind 8 0
dump-editor tb0-after.txt
activate-kind 8 1
dump-editor tb1-after.txt
screenshot shot-strip-other.bmp
dump-log edit-log.txt
quit
SCRIPT
cat >"$ss_dir/reopen.txt" <<'SCRIPT'
open p\two.rc
activate-kind 8 0
dump-editor tb0-reopened.txt
activate-kind 8 1
dump-editor tb1-reopened.txt
screenshot shot-strip-reopened.bmp
dump-log reopen-log.txt
quit
SCRIPT
if ! ss_run edit; then
  fail "shared strip: the editing session did not finish; see $ss_dir/edit.out"
  return 0
fi
ss_run reopen || fail "shared strip: the reopening session did not finish; see $ss_dir/reopen.out"

ss_buttons() { grep -c '^button ' "$ss_dir/$1" 2>/dev/null; }
# The toolbars in the document's order; the edited one is the one with 5
# buttons after the edit, the other must read as before throughout.
ss_edited=-1
for i in 0 1; do cmp -s "$ss_dir/edited.txt" "$ss_dir/tb$i-after.txt" && ss_edited=$i; done
ss_other=$((1 - ss_edited))
if [ "$ss_edited" -ge 0 ] && [ "$(ss_buttons tb0-before.txt)" = 4 ] && [ "$(ss_buttons edited.txt)" = 5 ] &&
   grep -qx 'bitmap 64x16' "$ss_dir/tb0-before.txt" && grep -qx 'bitmap 80x16' "$ss_dir/edited.txt" &&
   grep -qx 'title two.rc - Dlgsmith' "$ss_dir/edit-window.txt"; then
  ok "shared strip: the first toolbar IDR_TB opened from the tree takes Insert Button after: 5 buttons, an 80 x 16 bitmap; Ctrl+S saved"
else
  fail "shared strip: the insert from the tree's toolbar or the save is not as expected"
  cat "$ss_dir/edit-tree.txt" "$ss_dir/edited.txt" "$ss_dir/edit-window.txt" 2>/dev/null | sed 's/^/    /'
fi
if [ "$ss_edited" -ge 0 ] && cmp -s "$ss_dir/tb$ss_other-before.txt" "$ss_dir/tb$ss_other-after.txt" &&
   cmp -s "$ss_dir/tb$ss_other-before.txt" "$ss_dir/tb$ss_other-reopened.txt" &&
   grep -qx 'bitmap 64x16' "$ss_dir/tb$ss_other-reopened.txt" && [ "$(ss_buttons tb$ss_other-reopened.txt)" = 4 ] &&
   cmp -s "$ss_dir/edited.txt" "$ss_dir/tb$ss_edited-reopened.txt"; then
  ok "shared strip: the other language's toolbar reads as before, after the save and reopened; the edited one as edited"
else
  fail "shared strip: the untouched toolbar changed, or the edited one did not come back as saved"
  for i in 0 1; do diff "$ss_dir/tb$i-before.txt" "$ss_dir/tb$i-reopened.txt" | sed "s/^/    toolbar $i: /"; done
fi
# The files: tb.bmp as it was; the English BITMAP names a file of its own.
ss_files=$(grep -a 'BITMAP' "$ss_dir/p/two.rc" | tr -d '\r' | sed 's/^ *//' | tr '\n' ';')
ss_en_file=$(grep -a 'BITMAP' "$ss_dir/p/two.rc" | tr -d '\r' | grep -o '"[^"]*"' | tr -d '"' | grep -vx 'tb.bmp' | head -1)
if cmp -s "$ss_dir/tb-original.bmp" "$ss_dir/p/tb.bmp" && [ -n "$ss_en_file" ] && [ -f "$ss_dir/p/$ss_en_file" ] &&
   [ "$(grep -ac 'BITMAP.*"tb\.bmp"' "$ss_dir/p/two.rc")" = 1 ]; then
  ok "shared strip: tb.bmp is left byte for byte; the edited toolbar's bitmap is written as $ss_en_file"
else
  fail "shared strip: tb.bmp was rewritten, or the edited bitmap has no file of its own (BITMAP lines: $ss_files)"
fi
# windres on the saved script: the German bitmap is tb.bmp's picture and
# the German toolbar its 4 buttons; the English bitmap 80 x 16 with 5.
if ! (cd "$ss_dir/p" && "$ss_windres" -I ../include -O res -o ../after.res two.rc) >"$ss_dir/windres-after.log" 2>&1; then
  fail "shared strip: windres refuses the saved script; see $ss_dir/windres-after.log"
else
  ss_judge=$(python3 - "$ss_dir/before.res" "$ss_dir/after.res" "$ss_dir/tb-original.bmp" <<'PY'
import struct, sys

def entries(path):
    data, at, out = open(path, "rb").read(), 0, {}
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        fields = data[at + 8:at + header]
        def name(o):
            if struct.unpack_from("<H", fields, o)[0] == 0xFFFF:
                return struct.unpack_from("<H", fields, o + 2)[0], o + 4
            e = o
            while struct.unpack_from("<H", fields, e)[0]:
                e += 2
            return fields[o:e].decode("utf-16-le"), e + 2
        rtype, o = name(0)
        rname, o = name(o)
        o = (o + 3) & ~3
        language = struct.unpack_from("<H", fields, o + 6)[0]
        out[(rtype, rname, language)] = data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3
    return out

def toolbar(p):
    width, height, count = struct.unpack_from("<3I", p, 0)
    return "%dx%d %s" % (width, height, ",".join(map(str, struct.unpack_from("<%dI" % count, p, 12))))

before, after = entries(sys.argv[1]), entries(sys.argv[2])
strip = open(sys.argv[3], "rb").read()[14:]
de, en = 0x407, 0x409
words = []
words.append("en-bitmap-same" if after.get((2, 100, en)) == before.get((2, 100, en)) == strip else "en-bitmap-changed")
words.append("en-toolbar-same" if after.get((241, 100, en)) == before.get((241, 100, en)) else "en-toolbar-changed")
b = after.get((2, 100, de), b"")
words.append("de-bitmap-%dx%d" % struct.unpack_from("<ii", b, 4) if len(b) >= 12 else "de-bitmap-missing")
words.append("de-toolbar-" + (toolbar(after[(241, 100, de)]) if (241, 100, de) in after else "missing"))
print(" ".join(words))
PY
)
  if case "$ss_judge" in "en-bitmap-same en-toolbar-same de-bitmap-80x16 de-toolbar-16x16 40001,"*",40002,0,40003,40004") true ;; *) false ;; esac; then
    ok "shared strip: windres reads the saved script's English bitmap and toolbar as the original's, the edited German ones as edited"
  else
    fail "shared strip: windres reads the saved script otherwise: $ss_judge"
  fi
fi
