# Dlgsmith.exe's File > Save As of a script whose header includes another
# header (which includes a third from a subfolder), into folders that
# already hold a file of one of those names, under Xvfb and driven by the
# test hook as a person saves. The set a Save As writes takes those headers
# along. Into a folder holding the user's own ids2.h, the save asks about
# it; answered No, nothing is written and the user's file stays. Into one
# holding ids2.h as the save would write it, nothing is asked and the set
# is written (windres reads it). Into one holding the user's own
# sub/ids3.h, answered Yes, the header is replaced by the script's.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the Save As set check needs an X display or xvfb-run"
  return 0
fi
ss_display=()
[ -z "${DISPLAY:-}" ] && ss_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
ss=$work/dlgsaveasset
rm -rf "$ss"
mkdir -p "$ss/doc/sub" "$ss/out" "$ss/out2" "$ss/out3/sub"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$ss/"
cp -r "$build/dlgsmith/include" "$ss/"
cat >"$ss/doc/app.rc" <<'RC'
#include <windows.h>
#include "resource.h"

LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
STRINGTABLE
BEGIN
    IDS_HELLO "Hello"
    IDS_TWO "Two"
    IDS_THREE "Three"
END
RC
printf '#define IDS_HELLO 200\r\n#include "ids2.h"\r\n' >"$ss/doc/resource.h"
printf '#define IDS_TWO 201\r\n#include "sub/ids3.h"\r\n' >"$ss/doc/ids2.h"
printf '#define IDS_THREE 202\r\n' >"$ss/doc/sub/ids3.h"
printf '#define IDS_TWO 999\r\n' >"$ss/out/ids2.h"
cp "$ss/out/ids2.h" "$ss/own-ids2.h"
cp "$ss/doc/ids2.h" "$ss/out2/ids2.h"
printf '#define IDS_THREE 999\r\n' >"$ss/out3/sub/ids3.h"
# The boxes in the order they come: the several include files of the
# project (Yes), then the user's ids2.h (No); none for out2; the user's
# sub/ids3.h in out3 (Yes).
cat >"$ss/roads.txt" <<'SCRIPT'
file-answer doc\app.rc
menu File>Open project...
answer 6
answer 7
file-answer out\app.rc
menu File>Save As...
dump-log no-log.txt
file-answer out2\app.rc
menu File>Save As...
dump-log same-log.txt
answer 6
file-answer out3\app.rc
menu File>Save As...
dump-log yes-log.txt
quit
SCRIPT
(cd "$ss" && DLGSMITH_TEST_SCRIPT=roads.txt timeout 90 "${ss_display[@]}" "$WINE" Dlgsmith.exe >"$ss/roads.out" 2>&1)
ss_code=$?
if [ $ss_code -ne 0 ] || [ ! -f "$ss/yes-log.txt" ]; then
  fail "Dlgsmith.exe Save As set: the start did not finish (exit $ss_code); see $ss/roads.out"
  return 0
fi
if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$ss/yes-log.txt" >"$ss/steps.txt"; then
  fail "Dlgsmith.exe Save As set: hook steps failed"; sed 's/^/    /' "$ss/steps.txt"
fi
ss_asked() {  # LOG FOLDER-AND-NAME: the number of questions naming the file
  grep -c "^message Dlgsmith: .*\\\\$2 file already exists" "$ss/$1"
}
if [ "$(ss_asked no-log.txt 'out\\ids2.h')" = 1 ] && cmp -s "$ss/out/ids2.h" "$ss/own-ids2.h" &&
   [ "$(cd "$ss/out" && find . -type f | sort | tr '\n' ' ')" = "./ids2.h " ]; then
  ok "Dlgsmith Save As set: the user's own ids2.h is asked about; No keeps it and writes nothing"
else
  fail "Dlgsmith Save As set: the user's ids2.h: asked $(ss_asked no-log.txt 'out\\ids2.h') times; out holds $(cd "$ss/out" && find . -type f | sort | tr '\n' ' ')"
fi
if [ "$(ss_asked same-log.txt 'out2\\ids2.h')" = 0 ] && [ -f "$ss/out2/app.rc" ] && cmp -s "$ss/out2/ids2.h" "$ss/doc/ids2.h" &&
   cmp -s "$ss/out2/sub/ids3.h" "$ss/doc/sub/ids3.h" &&
   (cd "$ss/out2" && i686-w64-mingw32-windres -I "$ss/include" -O res -o w.res app.rc >"$ss/windres.txt" 2>&1) &&
   python3 -c "import sys; sys.exit('Three'.encode('utf-16-le') not in open(sys.argv[1], 'rb').read())" "$ss/out2/w.res"; then
  ok "Dlgsmith Save As set: ids2.h as the save writes it is no question; the set is written beside it and windres reads it"
else
  fail "Dlgsmith Save As set: into out2 (ids2.h the same): asked $(ss_asked same-log.txt 'out2\\ids2.h') times; $(head -c 300 "$ss/windres.txt" 2>/dev/null)"
fi
if [ "$(ss_asked yes-log.txt 'out3\\sub\\ids3.h')" = 1 ] && cmp -s "$ss/out3/sub/ids3.h" "$ss/doc/sub/ids3.h" && [ -f "$ss/out3/app.rc" ]; then
  ok "Dlgsmith Save As set: the user's own sub/ids3.h is asked about; Yes replaces it with the script's"
else
  fail "Dlgsmith Save As set: into out3: asked $(ss_asked yes-log.txt 'out3\\sub\\ids3.h') times about sub/ids3.h; it holds $(cat "$ss/out3/sub/ids3.h")"
fi
