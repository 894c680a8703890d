# Dlgsmith.exe's image editor under Xvfb, driven by the test hook on a small
# script with an icon made by icotool (32x32x32 and 16x16x8) and a 24-bit
# bitmap made by ImageMagick: pen strokes and fills in palette colours, a
# 48x48x32 format added through "Add new Image Format", one image made PNG,
# the bitmap filled, undone and redone, and widened in the Properties
# panel. The files the editor writes are read back by independent tools:
# icotool lists and extracts the icon's images, ImageMagick decodes them and
# the bitmap, and their pixels must equal the editor's dumps. The image
# editor's Options page is set and the settings file holds the choice.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v icotool >/dev/null ||
   ! command -v convert >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith image editor checks need an X display or xvfb-run, icotool and ImageMagick (scripts/install-deps)"
  return 0
fi
im_display=()
[ -z "${DISPLAY:-}" ] && im_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

im_dir=$work/dlgimage
rm -rf "$im_dir"
mkdir -p "$im_dir/src"
cp "$dlg_exe" "$im_dir/"
im_gui() {  # im_gui SCRIPT: runs Dlgsmith.exe in im_dir with the hook script
  (cd "$im_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 150 "${im_display[@]}" \
     "$WINE" Dlgsmith.exe >"$im_dir/$1.out" 2>&1)
}
im_png() {
  for b in "$im_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
}
# An image file's pixels in the dump's form: the size line is left out,
# each row's pixels as RRGGBBAA. Fully transparent pixels compare as
# 00000000 on both sides (their colour is not shown).
im_pixels() {  # im_pixels FILE [24]: 24 = opaque (bitmap) form
  local w h
  read -r w h < <(identify -format '%w %h\n' "$1" | head -1)
  convert "$1" -depth 8 rgba:- | python3 -c '
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
opaque = len(sys.argv) > 3
data = sys.stdin.buffer.read()
for y in range(h):
    row = []
    for x in range(w):
        r, g, b, a = data[4 * (y * w + x):4 * (y * w + x) + 4]
        if opaque: a = 255
        row.append("00000000" if a == 0 else "%02X%02X%02X%02X" % (r, g, b, a))
    print(" ".join(row))
' "$w" "$h" ${2:+opaque}
}
im_dumped() {  # the dump's rows with transparent pixels as 00000000
  sed 1d "$1" | sed -E 's/[0-9A-F]{6}00/00000000/g'
}

# The icon: a 32x32 gradient with half-transparent pixels, and a 16x16
# square on a transparent field that icotool stores with 8 bits and a mask.
convert -size 32x32 gradient:'#3366CC-#CC9933' -alpha set -channel A -fx 'i<4?0.5:1' +channel PNG32:"$im_dir/src/a.png"
convert -size 16x16 xc:none -fill '#CC3333' -draw 'rectangle 2,2 13,13' PNG32:"$im_dir/src/b.png"
icotool -c -o "$im_dir/icon.ico" -b 32 "$im_dir/src/a.png" -b 8 "$im_dir/src/b.png"
convert -size 20x12 xc:'#204060' -type TrueColor BMP3:"$im_dir/pic.bmp"
printf '1 ICON "icon.ico"\r\n2 BITMAP "pic.bmp"\r\n' >"$im_dir/image.rc"

cat >"$im_dir/session.txt" <<'SCRIPT'
open image.rc
activate-kind 2 0
image-state state-0.txt
dump-pixels icon32-0.txt
image-colour 40
image-drag 2 6 12 6 12 12
image-tool fill
image-colour 100
image-click 20 20
dump-pixels icon32-1.txt
screenshot shot-icon.bmp
image-select 1
dump-pixels icon8-0.txt
image-tool pen
image-colour 30
image-drag 0 0 15 15
image-tool fill
image-colour 200
image-click 10 4
dump-pixels icon8-1.txt
image-format 0 add
dlg-check 1001
dlg-check 1011
wait 100
screenshot shot-addformat.bmp
dlg-button 1
image-state state-1.txt
image-format 0 compressed
image-select 2
image-tool pen
image-colour 60
image-opacity 128
image-drag 5 5 40 5
image-opacity 255
dump-pixels icon48-1.txt
image-select 0
dump-pixels icon32-2.txt
image-wheel 120
image-wheel -120
image-wheel -120
image-state state-2.txt
screenshot shot-elements.bmp
activate-kind 1 0
dump-pixels bmp-0.txt
image-tool fill
image-colour 50
image-click 3 3
dump-pixels bmp-1.txt
command 40004
dump-pixels bmp-undone.txt
command 40003
image-tool pen
image-colour 2
image-drag 0 0 19 11
dump-pixels bmp-2.txt
grid-search Width
grid-click Width value
grid-type 30
grid-search
dump-pixels bmp-3.txt
screenshot shot-bitmap.bmp
command 40132
wait 300
options-page 141
dlg-check 1003
wait 100
screenshot shot-options.bmp
dlg-button 1
wait 200
saveas saved.rc
dump-log log.txt
quit
dlg-button 1
SCRIPT
im_gui session.txt
im_code=$?
im_png
if [ $im_code -ne 0 ] || [ ! -f "$im_dir/saved.rc" ] || [ ! -f "$im_dir/bmp-3.txt" ]; then
  fail "Dlgsmith.exe image session did not finish and save (exit $im_code); see $im_dir/session.txt.out"
  return 0
fi

# Icon: the strokes and fills show in the dumps.
im_row() { sed -n "$(($2 + 2))p" "$1" | cut -d' ' -f"$(($3 + 1))"; }
im_stroke=$(im_row "$im_dir/icon32-1.txt" 6 2)
im_good=1
for p in "6 2" "6 7" "6 12" "9 12" "12 12"; do
  [ "$(im_row "$im_dir/icon32-1.txt" $p)" = "$im_stroke" ] || im_good=0
done
[ "$(im_row "$im_dir/icon32-0.txt" 6 2)" != "$im_stroke" ] || im_good=0
im_fill=$(im_row "$im_dir/icon32-1.txt" 20 20)
if [ $im_good -eq 1 ] && [ "$im_fill" = "$(im_row "$im_dir/icon32-1.txt" 20 31)" ] &&
   [ "$im_fill" != "$(im_row "$im_dir/icon32-0.txt" 20 20)" ] && [ "$im_fill" != "$(im_row "$im_dir/icon32-1.txt" 21 20)" ]; then
  ok "icon: a pen stroke along two lines and a fill of one row show in the 32-bit image's pixels"
else
  fail "icon: the stroke or the fill is missing from the dump"
fi
if [ "$(im_row "$im_dir/icon8-1.txt" 7 7)" != "$(im_row "$im_dir/icon8-0.txt" 7 7)" ] &&
   [ "$(im_row "$im_dir/icon8-1.txt" 4 10)" = "$(im_row "$im_dir/icon8-1.txt" 2 13)" ] &&
   [ "$(im_row "$im_dir/icon8-1.txt" 4 10)" != "$(im_row "$im_dir/icon8-1.txt" 10 4)" ]; then
  ok "icon: on the 8-bit image a diagonal stroke splits the square and the fill stays on its side"
else
  fail "icon: the 8-bit image's stroke or fill is not as expected"
fi
if grep -qx 'element Size: 48x48 Windows XP (32-bit)' "$im_dir/state-1.txt" &&
   grep -qx 'element Size: 32x32 PNG-Windows XP (32-bit) <current>' "$im_dir/state-2.txt" &&
   grep -qx 'zoom 8' "$im_dir/state-0.txt" && grep -qx 'zoom 6' "$im_dir/state-2.txt"; then
  ok "icon: a 48x48x32 format added through the dialog, the first image made PNG; wheel zoom 8 -> 16 -> 8 -> 6"
else
  fail "icon: the Elements rows or the zoom are not as expected"; sed 's/^/    /' "$im_dir/state-0.txt" "$im_dir/state-1.txt" "$im_dir/state-2.txt"
fi
icotool -l "$im_dir/icon.ico" >"$im_dir/icotool-l.txt" 2>&1
if grep -q -- '--index=1 --width=32 --height=32 --bit-depth=32' "$im_dir/icotool-l.txt" &&
   grep -q -- '--index=2 --width=16 --height=16 --bit-depth=8' "$im_dir/icotool-l.txt" &&
   grep -q -- '--index=3 --width=48 --height=48 --bit-depth=32' "$im_dir/icotool-l.txt" &&
   [ "$(grep -c -- '--icon' "$im_dir/icotool-l.txt")" -eq 3 ] &&
   python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
kinds = []
for i in range(struct.unpack_from("<H", data, 4)[0]):
    size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
    kinds.append(data[offset:offset + 8] == b"\x89PNG\r\n\x1a\n")
sys.exit(0 if kinds == [True, False, False] else 1)
' "$im_dir/icon.ico"; then
  ok "icotool -l lists the saved icon's three formats (32x32x32 PNG, 16x16x8, 48x48x32)"
else
  fail "icotool -l does not list the three formats"; sed 's/^/    /' "$im_dir/icotool-l.txt"
fi
mkdir -p "$im_dir/x"
icotool -x -o "$im_dir/x" "$im_dir/icon.ico" >/dev/null 2>&1
im_good=1
for pair in "1:icon32-2.txt" "2:icon8-1.txt" "3:icon48-1.txt"; do
  f=$(ls "$im_dir"/x/*_"${pair%%:*}"_*.png 2>/dev/null | head -1)
  if [ -z "$f" ] || ! diff <(im_pixels "$f") <(im_dumped "$im_dir/${pair#*:}") >"$im_dir/x/${pair%%:*}.diff"; then
    im_good=0
    echo "    image ${pair%%:*}: $(head -c 300 "$im_dir/x/${pair%%:*}.diff" 2>/dev/null)"
  fi
done
if [ $im_good -eq 1 ]; then
  ok "the pixels of icotool -x's images equal the dumped ones (32-bit PNG, 8-bit with mask, half-opaque stroke)"
else
  fail "icotool -x's pixels differ from the editor's dumps"
fi

# Bitmap: the fill, its undo and redo, a stroke, then Width 30 in the grid.
if [ "$(head -1 "$im_dir/bmp-3.txt")" = "30 12 24" ] && cmp -s "$im_dir/bmp-0.txt" "$im_dir/bmp-undone.txt" &&
   ! cmp -s "$im_dir/bmp-0.txt" "$im_dir/bmp-1.txt" && [ "$(im_row "$im_dir/bmp-1.txt" 0 19)" = "$(im_row "$im_dir/bmp-1.txt" 3 3)" ]; then
  ok "bitmap: a fill, its undo, redo and a stroke; Width 30 in the grid widens it"
else
  fail "bitmap: the dumps after the fill, undo and the resize are not as expected"; head -1 "$im_dir/bmp-3.txt"
fi
if diff <(im_pixels "$im_dir/pic.bmp" 24) <(im_dumped "$im_dir/bmp-3.txt") >"$im_dir/bmp.diff"; then
  ok "ImageMagick reads the written bitmap with the dumped pixels"
else
  fail "ImageMagick's pixels of the bitmap differ from the dump"; head -5 "$im_dir/bmp.diff" | cut -c1-200
fi

# Options page: "Transparent Color" chosen and applied reaches the settings file.
if grep -q '<textureGrid value="false"' "$im_dir/Dlgsmith.xml" 2>/dev/null; then
  ok "the Image Editor options page writes its choice into the settings"
else
  fail "the Image Editor options page did not store the texture-grid choice"
fi

# --- A cursor: the hotspot rows (32 refused, 31 taken) and an 8-bit format,
# always 32x32 ------------------------------------------------------------
convert -size 32x32 xc:none -fill '#208040' -draw 'circle 16,16 16,4' PNG32:"$im_dir/src/c.png"
icotool -c --cursor -X 3 -Y 4 -b 32 -o "$im_dir/arrow.cur" "$im_dir/src/c.png"
printf '1 CURSOR "arrow.cur"\r\n' >"$im_dir/cursor.rc"
cat >"$im_dir/cursor.txt" <<'SCRIPT'
open cursor.rc
activate-kind 10 0
grid-search Hotspot
grid-click X Hotspot value
grid-type 32
grid-click X Hotspot value
grid-type 31
grid-click Y Hotspot value
grid-type 7
grid-search
image-format 0 add
dlg-check 1003
dlg-check 1011
dlg-button 1
image-state cursor-state.txt
image-tool pen
image-colour 9
image-drag 4 4 27 27
dump-pixels cursor-1.txt
screenshot shot-cursor.bmp
saveas cursor-saved.rc
dump-log cursor-log.txt
quit
dlg-button 1
SCRIPT
im_gui cursor.txt
im_code=$?
im_png
icotool -l "$im_dir/arrow.cur" >"$im_dir/icotool-cur.txt" 2>&1
if [ $im_code -eq 0 ] && grep -q 'message Dlgsmith: Hotspot should be located between 0 and 31' "$im_dir/cursor-log.txt" &&
   grep -q -- '--cursor --index=1 --width=32 --height=32 --bit-depth=32 .*--hotspot-x=31 --hotspot-y=7' "$im_dir/icotool-cur.txt" &&
   grep -q -- '--cursor --index=2 --width=32 --height=32 --bit-depth=8' "$im_dir/icotool-cur.txt" &&
   grep -qx 'element Size: 32x32 256 Colors (8-bit)' "$im_dir/cursor-state.txt"; then
  ok "cursor: hotspot 32 refused with the message, 31 and 7 taken; an 8-bit format added at 32x32; icotool lists both"
else
  fail "cursor: the hotspot rows or the added format are not as expected"; sed 's/^/    /' "$im_dir/icotool-cur.txt" "$im_dir/cursor-state.txt"
fi
mkdir -p "$im_dir/xc"
icotool -x -o "$im_dir/xc" "$im_dir/arrow.cur" >/dev/null 2>&1
f=$(ls "$im_dir"/xc/*_1_*.png 2>/dev/null | head -1)
if [ -n "$f" ] && diff <(im_pixels "$f") <(im_dumped "$im_dir/cursor-1.txt") >"$im_dir/cursor.diff"; then
  ok "the pixels of the cursor's stroked image as icotool -x gives them equal the dump"
else
  fail "icotool -x's cursor pixels differ from the dump"; head -3 "$im_dir/cursor.diff" | cut -c1-200
fi

# --- Edits stay off the external file until the document is saved ----------
# An icon edited, its editor closed with No and the project closed with No:
# the .ico is byte for byte what it was, and the editor opened again shows
# the file's pixels. Edited again and saved: the .ico holds the edit.
icotool -c -o "$im_dir/held.ico" -b 32 "$im_dir/src/a.png" -b 8 "$im_dir/src/b.png"
cp "$im_dir/held.ico" "$im_dir/held-original.ico"
printf '1 ICON "held.ico"\r\n' >"$im_dir/held.rc"
cat >"$im_dir/held.txt" <<'SCRIPT'
open held.rc
activate-kind 2 0
dump-pixels held-0.txt
image-tool pen
image-colour 40
image-drag 2 6 12 6
dump-pixels held-1.txt
answer 7
tab-close 0
activate-kind 2 0
dump-pixels held-2.txt
image-tool pen
image-colour 40
image-drag 2 8 12 8
answer 7
answer 7
command 40122
dump-log held-log.txt
quit
SCRIPT
im_gui held.txt
im_code=$?
if [ $im_code -eq 0 ] && [ -f "$im_dir/held-2.txt" ] && cmp -s "$im_dir/held.ico" "$im_dir/held-original.ico" &&
   ! cmp -s "$im_dir/held-0.txt" "$im_dir/held-1.txt" && cmp -s "$im_dir/held-0.txt" "$im_dir/held-2.txt"; then
  ok "icon: edits closed without saving (editor and project) leave the .ico byte-identical; reopened it shows the file"
else
  fail "icon: closing without saving changed the .ico or kept the edit (exit $im_code)"
fi
cat >"$im_dir/held-save.txt" <<'SCRIPT'
open held.rc
activate-kind 2 0
image-tool pen
image-colour 40
image-drag 2 6 12 6
dump-pixels held-saved.txt
command 40125
dump-log held-save-log.txt
quit
SCRIPT
im_gui held-save.txt
im_code=$?
rm -rf "$im_dir/xh" && mkdir -p "$im_dir/xh"
icotool -x -o "$im_dir/xh" "$im_dir/held.ico" >/dev/null 2>&1
f=$(ls "$im_dir"/xh/*_1_*.png 2>/dev/null | head -1)
if [ $im_code -eq 0 ] && ! cmp -s "$im_dir/held.ico" "$im_dir/held-original.ico" && [ -n "$f" ] &&
   diff <(im_pixels "$f") <(im_dumped "$im_dir/held-saved.txt") >"$im_dir/held.diff"; then
  ok "icon: an edit then Save writes the .ico, whose pixels (icotool -x) equal the dump"
else
  fail "icon: Save did not write the edit into the .ico (exit $im_code)"; head -3 "$im_dir/held.diff" 2>/dev/null | cut -c1-200
fi
