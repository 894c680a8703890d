# Dlgsmith.exe's text fields and its status bar's encoding pane under Xvfb,
# reached as a person reaches them (the tree, the string table's rows, the
# Properties grid, the dialog's Caption rows, Ctrl+S, double clicks on the
# pane), in one program start:
# - a 936 script's string typed with characters 936 lacks (한 ©) is saved
#   as escapes; reopened, the string table and the Properties grid show
#   the characters, not the escapes; so do a dialog's and a control's
#   Caption rows for a script whose texts are escapes;
# - the encoding pane shows the open script's encoding: ANSI for the 936
#   script, UTF-16 and UTF-8 for scripts read so, also right after another
#   choice was made for another script; set from the pane (double clicks),
#   the next Ctrl+S writes that encoding, with the characters as text.
# windres and llvm-rc read the saved scripts.
ws_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$ws_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the window text check needs an X display or xvfb-run"
  return 0
fi
ws_display=()
[ -z "${DISPLAY:-}" ] && ws_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

ws_dir=$work/dlgwindowtext
rm -rf "$ws_dir"
mkdir -p "$ws_dir/a" "$ws_dir/d" "$ws_dir/w"
cp "$ws_exe" "$build/dlgsmith/Dlgsmith.xml" "$ws_dir/"
cp -r "$build/dlgsmith/include" "$ws_dir/"

# The 936 script: 第一 and "tail".
printf '#include <windows.h>\r\n#pragma code_page(936)\r\nLANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\r\nSTRINGTABLE\r\nBEGIN\r\n    1, "\xb5\xda\xd2\xbb"\r\n    2, "tail"\r\nEND\r\n' \
  >"$ws_dir/a/app.rc"
# A dialog whose caption and button text are escapes (确定 한).
printf '%s\r\n' '#include <windows.h>' '#include "resource.h"' '#pragma code_page(936)' 'LANGUAGE 4, 2' 'IDD_T DIALOGEX 0, 0, 160, 80' \
  'STYLE DS_SETFONT | WS_POPUP | WS_CAPTION' 'CAPTION L"\x786E\x5B9A \xD55C"' 'FONT 9, "MS Shell Dlg"' 'BEGIN' \
  '    PUSHBUTTON L"\x786E\x5B9A \xD55C", IDOK, 10, 10, 60, 14' 'END' >"$ws_dir/d/dlg.rc"
printf '%s\r\n' '#define IDD_T 100' >"$ws_dir/d/resource.h"
# A UTF-16 script and a UTF-8 one.
python3 - "$ws_dir/w" <<'PY'
import sys
d = sys.argv[1]
text = 'STRINGTABLE\r\nBEGIN\r\n    1, "é"\r\nEND\r\n'
open(f"{d}/u16.rc", "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
open(f"{d}/u8.rc", "wb").write(("#pragma code_page(65001)\r\n" + text).encode("utf-8"))
PY

cat >"$ws_dir/script.txt" <<'SCRIPT'
resize 900 700
wait 300
open a\app.rc
dump-status st-open.txt
activate-kind 5 0
click table:1,0
click grid:String
grid-type tail 한 © ü
keys ctrl+s
dump-status st-saved.txt
open w\u8.rc
status-dblclick
dump-status st-u8-chosen.txt
open w\u16.rc
dump-status st-u16.txt
open a\app.rc
dump-status st-reopen.txt
activate-kind 5 0
click table:1,0
dump-editor ed-reopen.txt
dump-grid grid-reopen.txt
screenshot shot-strings.bmp
status-dblclick
status-dblclick
dump-status st-chosen.txt
keys ctrl+s
open a\app.rc
dump-status st-after.txt
open d\dlg.rc
dblclick tree:IDD_T
dump-grid grid-dialog.txt
screenshot shot-dialog.bmp
click control:IDOK
dump-grid grid-control.txt
screenshot shot-control.bmp
dump-log log.txt
quit
SCRIPT
cp "$ws_dir/a/app.rc" "$ws_dir/app-before.rc"
(cd "$ws_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 180 "${ws_display[@]}" "$WINE" Dlgsmith.exe >script.out 2>&1)
for b in "$ws_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done

ws_result=$(python3 - "$ws_dir" <<'PY'
import subprocess, sys
d = sys.argv[1]
bad = []
def read(name):
    try:
        return open(f"{d}/{name}", encoding="utf-8").read()
    except OSError:
        return ""
def check(cond, what):
    if not cond:
        bad.append(what)
def status(name):
    return [l[9:] for l in read(name).splitlines() if l.startswith("encoding ")]
check(status("st-open.txt") == ["ANSI"], "the 936 script's pane: " + str(status("st-open.txt")))
check(status("st-saved.txt") == ["ANSI"], "after Ctrl+S: " + str(status("st-saved.txt")))
check(status("st-u8-chosen.txt") == ["ANSI"], "UTF-8 script, one double click: " + str(status("st-u8-chosen.txt")))
check(status("st-u16.txt") == ["UTF-16"], "the UTF-16 script after a choice for another: " + str(status("st-u16.txt")))
check(status("st-reopen.txt") == ["ANSI"], "the 936 script again: " + str(status("st-reopen.txt")))
check(status("st-chosen.txt") == ["UTF-8"], "two double clicks: " + str(status("st-chosen.txt")))
check(status("st-after.txt") == ["UTF-8"], "the script saved in UTF-8, reopened: " + str(status("st-after.txt")))
ed = read("ed-reopen.txt")
check("| tail 한 © ü" in ed and "\\x" not in ed, "the string table after reopening: " + ed)
grid = read("grid-reopen.txt")
check("tail 한 © ü" in grid and "\\xD55C" not in grid, "the String row after reopening: " + grid)
for name in ("grid-dialog.txt", "grid-control.txt"):
    g = read(name)
    check("确定 한" in g and "\\x786E" not in g, name + ": " + g)
saved = open(f"{d}/a/app.rc", "rb").read()
check(saved.startswith(b"\xef\xbb\xbf") or b"code_page(65001)" in saved, "the last save is not UTF-8")
check("tail 한 © ü".encode() in saved and b"\\x" not in saved, "the UTF-8 save writes the characters: " + repr(saved[-200:]))
# The compilers read the UTF-8 save as typed.
for tool in (["i686-w64-mingw32-windres", "-c", "65001", "-I", f"{d}/include", "-O", "res", "a/app.rc", "w.res"],
             ["llvm-rc", "/C", "65001", "/I", f"{d}/include", "/FO", "l.res", "a/app.rc"]):
    r = subprocess.run(tool, cwd=d, capture_output=True)
    if r.returncode != 0:
        bad.append(tool[0] + " refuses the saved script: " + r.stderr.decode(errors="replace")[-300:])
        continue
    res = open(f"{d}/{tool[-2] if tool[0] == 'llvm-rc' else tool[-1]}", "rb").read()
    check("tail 한 © ü".encode("utf-16-le") in res, tool[0] + " reads another string")
    check("第一".encode("utf-16-le") in res, tool[0] + " loses 第一")
print("ok" if not bad else "; ".join(bad))
PY
)
if [ "$ws_result" = ok ]; then
  ok "Dlgsmith.exe: escapes of characters show as the characters in the string table, the Properties grid and the Caption rows; the encoding pane shows and sets the open script's encoding; the UTF-8 save writes the characters"
else
  fail "Dlgsmith.exe: window text or encoding pane: $ws_result (see $ws_dir)"
fi
