# Dlgsmith.exe's toolbar editor under Xvfb, driven by the test hook: a script
# whose toolbar keeps the items it was read with although a bitmap of 100 x 15
# exists; renamed to the bitmap's ID it gets one button per 16-pixel slice (6);
# a seventh button from the context menu widens the bitmap to 112; a prompt
# typed in the Properties panel lands in the string table; a separator
# inserted and undone. Saved as a script and as a .res: GNU windres compiles
# the script's TOOLBAR (llvm-rc has no TOOLBAR statement) into type 241, and
# an independent reader (tests/dlgsmith/res_toolbar.py) must find the dumped
# size and IDs there; llvm-rc, given the script without the toolbar, agrees
# with our .res on the widened bitmap and the prompt, and our .res holds the
# toolbar as type 241 too.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
tb_windres=$(command -v i686-w64-mingw32-windres || command -v x86_64-w64-mingw32-windres || true)
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null || [ -z "$tb_windres" ]; then
  echo "wine-smoke: SKIPPED: the toolbar editor check needs an X display or xvfb-run, llvm-rc and mingw-w64's windres"
  return 0
fi
tb_display=()
[ -z "${DISPLAY:-}" ] && tb_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

tb_dir=$work/dlgtoolbar
rm -rf "$tb_dir"
mkdir -p "$tb_dir"
cp "$dlg_exe" "$tb_dir/"
tb_reader=$repo/tests/dlgsmith/res_toolbar.py
# A 100 x 15, 24-bit strip: each 16-pixel slice in its own colour.
python3 - "$tb_dir/strip.bmp" <<'PY'
import struct, sys
w, h = 100, 15
stride = (w * 3 + 3) & ~3
rows = b"".join(bytes(sum(([(x // 16) * 40, 255 - (x // 16) * 40, (y * 17) & 255] for x in range(w)), []))
                + bytes(stride - w * 3) for y in range(h))
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0)
open(sys.argv[1], "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + info + rows)
PY
cat >"$tb_dir/toolbar.rc" <<'RC'
#define ID_FIRST 1001
#define ID_SECOND 1002
LANGUAGE 9, 1
300 BITMAP "strip.bmp"
301 TOOLBAR 16, 15
BEGIN
    BUTTON      ID_FIRST
    SEPARATOR
    BUTTON      ID_SECOND
END
STRINGTABLE
BEGIN
    ID_FIRST "First"
END
400 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", ID_FIRST, CHECKED
        MENUITEM SEPARATOR
        POPUP "&Recent"
        BEGIN
            MENUITEM "One", 1003
        END
        MENUITEM "E&xit", ID_SECOND
    END
END
RC
tb_gui() {  # tb_gui SCRIPT: runs Dlgsmith.exe in tb_dir with the hook script
  (cd "$tb_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 120 "${tb_display[@]}" \
     "$WINE" Dlgsmith.exe >"$tb_dir/$1.out" 2>&1)
}

cat >"$tb_dir/toolbar.txt" <<'SCRIPT'
open toolbar.rc
activate-kind 8 0
dump-editor tb-loaded.txt
dump-tree tree.txt
select 301 [English (United States)]
command 42010
dlg-text 1000 300
dlg-button 1
activate-kind 8 0
dump-editor tb-synced.txt
screenshot shot-toolbar.bmp
answer 1
grid-search Width
grid-click Width value
grid-type 2x
dump-editor tb-badwidth.txt
grid-click Width value
grid-type 20
grid-search
dump-editor tb-width.txt
screenshot shot-toolbar-width.bmp
command 40004
dump-editor tb-width-undone.txt
tbedit-menu -1 insert-button
dump-editor tb-seven.txt
tbedit-click 6
grid-search Prompt
grid-click Prompt value
grid-type Opens the seventh
grid-search
dump-editor tb-prompt.txt
dump-grid grid-prompt.txt
screenshot shot-toolbar-prompt.bmp
tbedit-menu 0 insert-separator-after
dump-editor tb-separator.txt
command 40004
dump-editor tb-undone.txt
command 40003
dump-editor tb-redone.txt
command 40004
saveas tb.rc
saveas tb.res
dump-log log.txt
quit
SCRIPT
tb_gui toolbar.txt
tb_code=$?
for b in "$tb_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
if [ $tb_code -ne 0 ] || [ ! -f "$tb_dir/tb.rc" ] || [ ! -f "$tb_dir/tb.res" ]; then
  fail "Dlgsmith.exe toolbar session did not finish and save (exit $tb_code); see $tb_dir/toolbar.txt.out"
  return 0
fi
tb_ids() { sed -n 's/^ids //p' "$1"; }
tb_buttons() { grep -c '^button ' "$1"; }

if grep -qx 'button ID_FIRST' "$tb_dir/tb-loaded.txt" && grep -qx 'separator' "$tb_dir/tb-loaded.txt" &&
   [ "$(tb_ids "$tb_dir/tb-loaded.txt")" = "1001,0,1002" ]; then
  ok "toolbar: read from a script it keeps its items, a bitmap of another ID aside"
else
  fail "toolbar: the script's items did not stay"; sed 's/^/    /' "$tb_dir/tb-loaded.txt"
fi
if [ "$(tb_buttons "$tb_dir/tb-synced.txt")" -eq 6 ] && grep -qx 'button ID_BUTTON6' "$tb_dir/tb-synced.txt" &&
   ! grep -qx 'separator' "$tb_dir/tb-synced.txt" && grep -qx 'size 16x15' "$tb_dir/tb-synced.txt" &&
   grep -qx 'bitmap 100x15' "$tb_dir/tb-synced.txt"; then
  ok "toolbar: renamed to the 100 x 15 bitmap's ID it has 6 buttons (4 pixels left over)"
else
  fail "toolbar: the rename did not give 6 buttons from the bitmap"; sed 's/^/    /' "$tb_dir/tb-synced.txt"
fi
if cmp -s "$tb_dir/tb-synced.txt" "$tb_dir/tb-badwidth.txt" && grep -q 'Integer value expected\.' "$tb_dir/log.txt" &&
   grep -qx 'size 20x15' "$tb_dir/tb-width.txt" && cmp -s "$tb_dir/tb-synced.txt" "$tb_dir/tb-width-undone.txt"; then
  ok "toolbar: Width \"2x\" refused with \"Integer value expected.\"; Width 20 taken and undone"
else
  fail "toolbar: the Width row's check, edit or undo is not as expected"; sed 's/^/    /' "$tb_dir/tb-width.txt"
fi
if [ "$(tb_buttons "$tb_dir/tb-seven.txt")" -eq 7 ] && grep -qx 'button IDR_COMMAND1' "$tb_dir/tb-seven.txt" &&
   grep -qx 'bitmap 112x15' "$tb_dir/tb-seven.txt"; then
  ok "toolbar: a seventh button from the context menu widens the bitmap to 112"
else
  fail "toolbar: the seventh button or the widening is missing"; sed 's/^/    /' "$tb_dir/tb-seven.txt"
fi
if grep -qx 'button IDR_COMMAND1 <selected>' "$tb_dir/tb-prompt.txt" && grep -qx 'prompt Opens the seventh' "$tb_dir/tb-prompt.txt"; then
  ok "toolbar: a click selects the seventh button and its prompt is typed in the Properties panel"
else
  fail "toolbar: selecting or prompting the seventh button failed"; sed 's/^/    /' "$tb_dir/tb-prompt.txt"
fi
if [ "$(grep -c '^separator' "$tb_dir/tb-separator.txt")" -eq 1 ] && sed -n 3p "$tb_dir/tb-separator.txt" | grep -qx separator &&
   cmp -s "$tb_dir/tb-prompt.txt" "$tb_dir/tb-undone.txt" && cmp -s "$tb_dir/tb-separator.txt" "$tb_dir/tb-redone.txt"; then
  ok "toolbar: a separator inserted after the first button, undone and redone"
else
  fail "toolbar: separator, undo or redo not as expected"; sed 's/^/    /' "$tb_dir/tb-separator.txt" "$tb_dir/tb-undone.txt"
fi

# GNU windres compiles the saved script's TOOLBAR statement.
tb_value=$(tb_ids "$tb_dir/tb-prompt.txt" | cut -d, -f7)
if ! (cd "$tb_dir" && "$tb_windres" -I /usr/share/mingw-w64/include -O res -o tb-windres.res tb.rc >tb-windres.log 2>&1); then
  fail "windres refuses the saved script; see $tb_dir/tb-windres.log"
elif [ "$(python3 "$tb_reader" "$tb_dir/tb-windres.res" toolbars)" = "300 16x15 $(tb_ids "$tb_dir/tb-prompt.txt")" ]; then
  ok "windres's type-241 toolbar (300, 16 x 15, the seven IDs) equals the dump"
else
  fail "windres's toolbar differs from the dump"; python3 "$tb_reader" "$tb_dir/tb-windres.res" toolbars | sed 's/^/    /'
fi
# llvm-rc on the script without the toolbar; our .res keeps the toolbar (type 241).
awk '/ TOOLBAR / { skip = 1 } skip && /^(}|END)\r?$/ { skip = 0; next } !skip' "$tb_dir/tb.rc" >"$tb_dir/tb-notoolbar.rc"
if ! (cd "$tb_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo tb-llvm.res -- tb-notoolbar.rc >tb-llvm.log 2>&1); then
  fail "llvm-rc refuses the saved script without its toolbar; see $tb_dir/tb-llvm.log"
elif [ "$(python3 "$tb_reader" "$tb_dir/tb.res" bitmap 300)" = "112x15" ] &&
     [ "$(python3 "$tb_reader" "$tb_dir/tb-llvm.res" bitmap 300)" = "112x15" ] &&
     python3 "$tb_reader" "$tb_dir/tb.res" strings 0x409 | grep -qx "$tb_value | Opens the seventh" &&
     diff <(python3 "$tb_reader" "$tb_dir/tb.res" strings 0x409) <(python3 "$tb_reader" "$tb_dir/tb-llvm.res" strings 0x409) >/dev/null &&
     python3 "$tb_reader" "$tb_dir/tb.res" types | grep -qx 241; then
  ok "saved .res: bitmap 112 x 15 and the prompt under the button's ID, as llvm-rc compiles them; the toolbar as type 241"
else
  fail "saved .res and llvm-rc's differ, or the prompt or the widened bitmap is missing"
  python3 "$tb_reader" "$tb_dir/tb.res" strings 0x409 | sed 's/^/    ours: /'
  python3 "$tb_reader" "$tb_dir/tb-llvm.res" strings 0x409 | sed 's/^/    llvm-rc: /'
fi

# --- The menu editor's glyphs (bitmap 124) -----------------------------------
cat >"$tb_dir/glyphs.txt" <<'SCRIPT'
open toolbar.rc
activate-kind 3 0
menu-click 0
menu-click 0.2
menu-hover 0.0 0.3
screenshot shot-menu-glyphs.bmp
dump-editor menu-hover.txt
menu-key ESCAPE
menu-hover 0 1
screenshot shot-menu-barmark.bmp
menu-key ESCAPE
dump-editor menu-after.txt
quit
SCRIPT
tb_gui glyphs.txt
tb_code=$?
for b in "$tb_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
# The check mark's 7 x 7 glyph, as the bitmap holds it, next to "&Open".
if [ $tb_code -eq 0 ] && [ -f "$tb_dir/shot-menu-glyphs.png" ] && grep -q '"&Open" id=ID_FIRST([0-9]*) checked' "$tb_dir/menu-hover.txt" &&
   grep -q ' dragging$' "$tb_dir/menu-hover.txt" && ! grep -q ' dragging$' "$tb_dir/menu-after.txt"; then
  ok "menu editor: a checked item, a popup's arrow and a drag's insertion mark drawn from bitmap 124 (shot-menu-glyphs.png, shot-menu-barmark.png); Escape ends the drag"
else
  fail "menu editor glyph session failed (exit $tb_code); see $tb_dir/glyphs.txt.out"
fi

# --- The menu editor's flag rows -----------------------------------------------
# Default on "&Open", Break (Column) and Help on "E&xit" in the Properties
# panel: Default makes the menu MENUEX, which llvm-rc does not compile, so
# GNU windres compiles the saved script (the toolbar's TOOLBAR too) and an
# independent MENUEX reader (tests/dlgsmith/res_menuex.py) must agree with the
# dump. The extended form has no Help option: the dump's "help" is left out.
cat >"$tb_dir/menurows.txt" <<'SCRIPT'
open toolbar.rc
activate-kind 3 0
menu-click 0
menu-click 0.0
dump-editor menu-rows-0.txt
grid-search Default
grid-dblclick Default value
grid-search
menu-click 0.3
grid-search Break
grid-dblclick Break value
grid-search Help
grid-dblclick Help value
grid-search
dump-grid grid-exit.txt
screenshot shot-menu-rows.bmp
dump-editor menu-rows.txt
saveas menurows.rc
quit
SCRIPT
tb_gui menurows.txt
tb_code=$?
for b in "$tb_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
tb_menu() { sed -E '1d; /^current /d; /^ *placeholder$/d; s/ <current>//; s/ id=[^ ]*\(([-0-9]+)\)/ id=\1/; s/ help//' "$1"; }
if [ $tb_code -ne 0 ] || [ ! -f "$tb_dir/menurows.rc" ]; then
  fail "Dlgsmith.exe menu rows session did not finish and save (exit $tb_code); see $tb_dir/menurows.txt.out"
elif ! (cd "$tb_dir" && "$tb_windres" -I /usr/share/mingw-w64/include -O res -o menurows.res menurows.rc >menurows.log 2>&1); then
  fail "windres refuses the script saved after the menu row edits; see $tb_dir/menurows.log"
elif [ "$(head -1 "$tb_dir/menu-rows-0.txt")" = MENU ] && [ "$(head -1 "$tb_dir/menu-rows.txt")" = MENUEX ] &&
     grep -q '"&Open" id=ID_FIRST(1001) checked default$' "$tb_dir/menu-rows.txt" &&
     grep -q '"E&xit" id=ID_SECOND(1002) help break <current>$' "$tb_dir/menu-rows.txt" &&
     grep -qx '   Break = Column' "$tb_dir/grid-exit.txt" &&
     diff <(tb_menu "$tb_dir/menu-rows.txt") <(python3 "$repo/tests/dlgsmith/res_menuex.py" "$tb_dir/menurows.res" 400 0x409) >"$tb_dir/menurows.diff"; then
  ok "menu editor: Default, Break and Help set in the grid; the menu becomes MENUEX and windres's menu equals the dump"
else
  fail "menu rows: the dump, the grid or windres's MENUEX differ"; sed 's/^/    /' "$tb_dir/menu-rows.txt" "$tb_dir/menurows.diff" 2>/dev/null
fi
