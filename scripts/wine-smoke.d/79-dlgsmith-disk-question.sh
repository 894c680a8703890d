# Dlgsmith.exe's Ctrl+S on a script that another program changed, and on
# one whose header it deleted, since Dlgsmith opened them, under Xvfb and
# driven by the test hook as a person saves. Once the script is open and a
# string edited, this check rewrites app.rc as another program would; Ctrl+S
# asks in a real box, answered No: app.rc stays the other program's, byte for
# byte, and resource.h as it was. The header deleted next: Ctrl+S asks
# again, No leaves no header; Yes writes both files.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the disk question check needs an X display or xvfb-run"
  return 0
fi
dd_display=()
[ -z "${DISPLAY:-}" ] && dd_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
dd=$work/dlgdiskquestion
rm -rf "$dd"
mkdir -p "$dd/doc"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$dd/"
cp -r "$build/dlgsmith/include" "$dd/"
cat >"$dd/doc/app.rc" <<'RC'
#include <windows.h>
#include "resource.h"

LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
IDD_MAIN DIALOGEX 0, 0, 120, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Disk"
FONT 8, "MS Shell Dlg"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 60, 40, 50, 14
END

STRINGTABLE
BEGIN
    IDS_HELLO "Hello"
END
RC
printf '#define IDD_MAIN 100\r\n#define IDS_HELLO 200\r\n' >"$dd/doc/resource.h"
cp "$dd/doc/resource.h" "$dd/header-before.h"
cat >"$dd/changed.txt" <<'SCRIPT'
file-answer doc\app.rc
menu File>Open project...
activate-kind 5 0
table-edit 0 2 Changed
dump-window opened.txt
wait 5000
boxes real
keys ctrl+s
dump-dialog changed-box.txt
screenshot shot-changed-box.bmp
click dialog:7
boxes answered
dump-window changed-no.txt
screenshot shot-changed-no.bmp
dump-log changed-log.txt
answer 7
quit
SCRIPT
cat >"$dd/gone.txt" <<'SCRIPT'
file-answer doc\app.rc
menu File>Open project...
activate-kind 5 0
table-edit 0 2 Changed
remove-file doc\resource.h
answer 7
keys ctrl+s
dump-log gone-no-log.txt
answer 6
keys ctrl+s
dump-window gone-yes.txt
screenshot shot-gone-yes.bmp
dump-log gone-log.txt
answer 7
quit
SCRIPT
dd_start() {  # SCRIPT LOG: one program start; false when it did not finish
  (cd "$dd" && DLGSMITH_TEST_SCRIPT=$1 timeout 90 "${dd_display[@]}" "$WINE" Dlgsmith.exe >"$dd/$1.out" 2>&1)
  local code=$?
  if [ $code -ne 0 ] || [ ! -f "$dd/$2" ]; then
    fail "Dlgsmith.exe disk question: the $1 start did not finish (exit $code); see $dd/$1.out"
    return 1
  fi
  if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$dd/$2" >"$dd/steps.txt"; then
    fail "Dlgsmith.exe disk question: hook steps of $1 failed"; sed 's/^/    /' "$dd/steps.txt"
  fi
  return 0
}
dd_has() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "Dlgsmith disk question: $3"; else fail "Dlgsmith disk question: $3 (no '$2' in $1)"; fi
}
# The other program: app.rc rewritten once the document is open.
(for i in $(seq 1 900); do [ -f "$dd/opened.txt" ] && break; sleep 0.1; done
 sed 's/"Hello"/"Another program'"'"'s text"/' "$dd/doc/app.rc" >"$dd/other.rc" && cp "$dd/other.rc" "$dd/doc/app.rc") &
dd_other=$!
dd_start changed.txt changed-log.txt; dd_changed=$?
wait "$dd_other"
if [ $dd_changed -eq 0 ]; then
  dd_has "$dd/changed-box.txt" "has been changed by another program since it was opened" \
    "Ctrl+S on a script another program changed asks in a box"
  cmp -s "$dd/doc/app.rc" "$dd/other.rc" && cmp -s "$dd/doc/resource.h" "$dd/header-before.h" &&
    ok "Dlgsmith disk question: answered No, app.rc is the other program's byte for byte and resource.h as it was" ||
    fail "Dlgsmith disk question: after No app.rc or resource.h changed: $(grep -n 'IDS_HELLO' "$dd/doc/app.rc" | head -n 2)"
  dd_has "$dd/changed-log.txt" "Not saved: $(winpath "$dd")\\doc\\app.rc was changed by another program." \
    "the No is logged as not saved"
fi
if dd_start gone.txt gone-log.txt; then
  # The box's text: the header's path on the message line, the question below it.
  n=$(grep -c 'has been deleted or renamed by another program since it was opened' "$dd/gone-no-log.txt")
  [ "${n:-0}" -eq 1 ] && grep -q '^message Dlgsmith: .*doc\\resource.h' "$dd/gone-no-log.txt" &&
    ok "Dlgsmith disk question: Ctrl+S with the header deleted asks once" ||
    fail "Dlgsmith disk question: the header's question was asked ${n:-0} times before No"
  grep -q 'Not saved: .*resource.h was deleted or renamed' "$dd/gone-no-log.txt" &&
    ok "Dlgsmith disk question: answered No, the header is not made again" ||
    fail "Dlgsmith disk question: no 'Not saved' for the deleted header"
  [ -f "$dd/doc/resource.h" ] && grep -q IDS_HELLO "$dd/doc/resource.h" && grep -q 'Changed' "$dd/doc/app.rc" &&
    ok "Dlgsmith disk question: answered Yes, the header is written again and the script holds the edit" ||
    fail "Dlgsmith disk question: after Yes: header $(ls "$dd/doc")"
fi
for b in "$dd"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
