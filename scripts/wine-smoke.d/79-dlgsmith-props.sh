# Dlgsmith.exe's Properties pane under Xvfb, driven as a person uses it: a
# click on the row, the value selected with Home and Shift+End, the number
# typed through the system's input, Enter.
# - A control's X Position takes "-47" (the minus sign gets through the
#   field) and the dialog's X Position "-5"; a control's Y Position
#   "-40000" is refused once with the range, and the row keeps its value.
# - After each edit the pane keeps its current row and its scroll position
#   (the rows lie below the small pane's first view).
# - Ctrl+S writes the dialog at (-5) and the control at -47: windres and
#   llvm-rc both compile the saved script to those positions.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
pp_windres=$(command -v i686-w64-mingw32-windres || command -v x86_64-w64-mingw32-windres || true)
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || [ -z "$pp_windres" ] || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: the Properties pane check needs an X display or xvfb-run, mingw-w64's windres and llvm-rc"
  return 0
fi
pp_display=()
[ -z "${DISPLAY:-}" ] && pp_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

pp_dir=$work/dlgprops
rm -rf "$pp_dir"
mkdir -p "$pp_dir/d"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$pp_dir/"
cp -r "$build/dlgsmith/include" "$pp_dir/"
printf '%s\r\n' '#include <windows.h>' '#include "resource.h"' 'LANGUAGE 9, 1' 'IDD_PROPS DIALOGEX 0, 0, 220, 120' \
  'STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU' 'CAPTION "Props"' \
  'FONT 8, "MS Shell Dlg", 400, 0, 1' 'BEGIN' '    EDITTEXT        IDC_NAME, 45, 10, 100, 14, ES_AUTOHSCROLL' \
  '    DEFPUSHBUTTON   "OK", IDOK, 100, 100, 50, 14' 'END' >"$pp_dir/d/props.rc"
printf '%s\r\n' '#define IDD_PROPS 101' '#define IDC_NAME  1001' >"$pp_dir/d/resource.h"

cat >"$pp_dir/props.txt" <<'SCRIPT'
open d\props.rc
dblclick tree:IDD_PROPS
click control:IDC_NAME
wait 600
click grid:X_Position
dump-grid grid-x-before.txt
keys home shift+end
type -47
keys return
dump-grid grid-x-after.txt
form-dump form-x.txt
wait 600
click grid:Y_Position
dump-grid grid-y-before.txt
keys home shift+end
type -40000
keys return
dump-grid grid-y-after.txt
form-dump form-y.txt
screenshot shot-props-control.bmp
click canvas:20,60
wait 600
click grid:X_Position
dump-grid grid-dx-before.txt
keys home shift+end
type -5
keys return
dump-grid grid-dx-after.txt
form-dump form-dx.txt
screenshot shot-props-dialog.bmp
keys ctrl+s
dump-window window.txt
dump-log props-log.txt
quit
SCRIPT
(cd "$pp_dir" && DLGSMITH_TEST_SCRIPT=props.txt timeout 120 "${pp_display[@]}" "$WINE" Dlgsmith.exe >props.out 2>&1)
for b in "$pp_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
if [ ! -f "$pp_dir/props-log.txt" ]; then
  fail "Properties pane: the session did not finish; see $pp_dir/props.out"
  return 0
fi
if grep -q '^FAIL' "$pp_dir/props-log.txt"; then
  fail "Properties pane: a step failed"; grep '^FAIL' "$pp_dir/props-log.txt" | head -5 | sed 's/^/    /'
fi

# pp_row FILE NAME: the row's value; pp_current FILE: the current row's name;
# pp_top FILE: the grid's top row.
pp_row() { sed -n "s/^[* ] *$2 = //p" "$pp_dir/$1" | head -1; }
pp_current() { sed -n 's/^\*  *\([^=]*[^ =]\) = .*/\1/p' "$pp_dir/$1" | head -1; }
pp_top() { sed -n 's/^divider [0-9]* top \([0-9]*\) .*/\1/p' "$pp_dir/$1"; }
pp_end() { sed -n 's/^divider [0-9]* top [0-9]* slots \([0-9]*\) shown \([0-9]*\)$/\2 - \1/p' "$pp_dir/$1"; }
# pp_kept BEFORE AFTER ROW: the row stays current and the top row stays; a
# click on a row cut off at the pane's bottom brings it up by a line, past
# the end of the rows, and the pane then rests at its end.
pp_kept() {
  [ "$(pp_current "$1")" = "$3" ] && [ "$(pp_current "$2")" = "$3" ] && [ -n "$(pp_top "$1")" ] &&
    { [ "$(pp_top "$1")" = "$(pp_top "$2")" ] ||
      { [ "$(pp_top "$1")" -gt "$(($(pp_end "$2")))" ] && [ "$(pp_top "$2")" = "$(($(pp_end "$2")))" ]; }; }
}

if [ "$(pp_row grid-x-after.txt 'X Position')" = -47 ] && grep -q 'id=IDC_NAME .* du=-47,10,100,14 ' "$pp_dir/form-x.txt" &&
   [ "$(pp_row grid-dx-after.txt 'X Position')" = -5 ] && grep -q '^dialog du=-5,0,220,120 ' "$pp_dir/form-dx.txt"; then
  ok "Properties pane: a control's X Position takes -47 and the dialog's -5, typed as a person types them"
else
  fail "Properties pane: the minus sign did not get through (control X $(pp_row grid-x-after.txt 'X Position'), dialog X $(pp_row grid-dx-after.txt 'X Position'))"
  grep -h '^dialog du\|IDC_NAME' "$pp_dir/form-x.txt" "$pp_dir/form-dx.txt" 2>/dev/null | sed 's/^/    /'
fi
pp_ranged=$(grep -c '^message Error: Enter a whole number from -32768 to 32767\.$' "$pp_dir/props-log.txt")
if [ "$pp_ranged" = 1 ] && [ "$(grep -c '^message ' "$pp_dir/props-log.txt")" = 1 ] &&
   [ "$(pp_row grid-y-after.txt 'Y Position')" = 10 ] && grep -q 'id=IDC_NAME .* du=-47,10,100,14 ' "$pp_dir/form-y.txt"; then
  ok "Properties pane: Y Position -40000 is refused once with the range; the row keeps 10"
else
  fail "Properties pane: -40000 told $pp_ranged times with the range (1 expected), or the row changed"
  grep '^message ' "$pp_dir/props-log.txt" | sed 's/^/    /'
fi
if pp_kept grid-x-before.txt grid-x-after.txt 'X Position' && pp_kept grid-y-before.txt grid-y-after.txt 'Y Position' &&
   pp_kept grid-dx-before.txt grid-dx-after.txt 'X Position' && [ "$(pp_top grid-x-before.txt)" != 0 ]; then
  ok "Properties pane: after each edit (taken or refused) the edited row stays current and the pane keeps its scroll position"
else
  fail "Properties pane: an edit moved the current row or the scroll position"
  for f in grid-x-before grid-x-after grid-y-before grid-y-after grid-dx-before grid-dx-after; do
    printf '    %s: current %s, top %s\n' $f "$(pp_current $f.txt)" "$(pp_top $f.txt)"
  done
fi
# The saved script, as both compilers read it.
pp_judge() {  # pp_judge RES: "dialog X,Y control X,Y" of the first DIALOGEX
  python3 - "$1" <<'PY'
import struct, sys
data, at = open(sys.argv[1], "rb").read(), 0
while at + 8 <= len(data):
    size, header = struct.unpack_from("<II", data, at)
    payload = data[at + header:at + header + size]
    at = (at + header + size + 3) & ~3
    if size < 26 or struct.unpack_from("<HH", payload, 0) != (1, 0xFFFF):
        continue
    x, y = struct.unpack_from("<hh", payload, 18)
    # skip menu, class, title, then the font (size, weight, italic, charset, face)
    p = 26
    for _ in range(3):
        if struct.unpack_from("<H", payload, p)[0] == 0xFFFF:
            p += 4
        else:
            while struct.unpack_from("<H", payload, p)[0]:
                p += 2
            p += 2
    p += 6
    while struct.unpack_from("<H", payload, p)[0]:
        p += 2
    p = (p + 2 + 3) & ~3
    cx_, cy_ = struct.unpack_from("<hh", payload, p + 12)
    print("dialog %d,%d control %d,%d" % (x, y, cx_, cy_))
    break
PY
}
if grep -qx 'title props.rc - Dlgsmith' "$pp_dir/window.txt" &&
   (cd "$pp_dir/d" && "$pp_windres" -I ../include -O res -o ../w.res props.rc) >"$pp_dir/windres.log" 2>&1 &&
   (cd "$pp_dir/d" && llvm-rc /I ../include /FO ../l.res props.rc) >"$pp_dir/llvm-rc.log" 2>&1 &&
   [ "$(pp_judge "$pp_dir/w.res")" = "dialog -5,0 control -47,10" ] && [ "$(pp_judge "$pp_dir/l.res")" = "dialog -5,0 control -47,10" ]; then
  ok "Properties pane: the saved script holds the dialog at -5 and the control at -47 for windres and llvm-rc"
else
  fail "Properties pane: the saved positions read otherwise (windres: $(pp_judge "$pp_dir/w.res" 2>/dev/null), llvm-rc: $(pp_judge "$pp_dir/l.res" 2>/dev/null)); see $pp_dir/windres.log, llvm-rc.log"
  grep -a 'DIALOGEX\|IDC_NAME' "$pp_dir/d/props.rc" | sed 's/^/    /'
fi
