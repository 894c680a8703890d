# Dlgsmith.exe's Ctrl+S writes only the files its document owns, under
# Xvfb, driven by the test hook as a person saves, in one program start.
# Two scripts share a folder: app.rc includes the user's resource.h (which
# the C code uses too); version.rc includes its own ver.h. version.rc is
# opened, a string edited and saved with Ctrl+S: after the question on
# several include files (Yes) the save asks about resource.h by name; No
# leaves every file as it was and the document unsaved ("*"), and leaving
# it unsaved (No) writes nothing either. Then a script that includes its header as "./resource.h": Ctrl+S asks
# nothing about it and keeps the user's comment and definitions.
wo_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$wo_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the own files check needs an X display or xvfb-run"
  return 0
fi
wo_display=()
[ -z "${DISPLAY:-}" ] && wo_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

wo_dir=$work/dlgownfiles
rm -rf "$wo_dir"
mkdir -p "$wo_dir/doc" "$wo_dir/dot"
cp "$wo_exe" "$build/dlgsmith/Dlgsmith.xml" "$wo_dir/"
cp -r "$build/dlgsmith/include" "$wo_dir/"
wo_header='// identifiers of app.rc, also included by the C code\r\n#define IDD_MAIN 100\r\n#define IDC_NAME 1001\r\n#define IDS_HELLO 200\r\n#define MY_BUFFER_SIZE 4096\r\n'
printf "$wo_header" >"$wo_dir/doc/resource.h"
printf '#include <windows.h>\r\n#include "resource.h"\r\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\nIDD_MAIN DIALOGEX 0, 0, 160, 60\r\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\r\nCAPTION "Main"\r\nFONT 9, "Segoe UI"\r\nBEGIN\r\n    EDITTEXT IDC_NAME, 7, 7, 140, 14\r\nEND\r\n' >"$wo_dir/doc/app.rc"
printf '#define IDS_VERSION 900\r\n' >"$wo_dir/doc/ver.h"
printf '#include <windows.h>\r\n#include "ver.h"\r\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\nSTRINGTABLE\r\nBEGIN\r\n    IDS_VERSION "1.0"\r\nEND\r\n' >"$wo_dir/doc/version.rc"
printf "$wo_header" >"$wo_dir/dot/resource.h"
printf '#include <windows.h>\r\n#include "./resource.h"\r\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\nSTRINGTABLE\r\nBEGIN\r\n    IDS_HELLO "Hello"\r\nEND\r\n' >"$wo_dir/dot/app.rc"
cp -a "$wo_dir/doc" "$wo_dir/before-doc"

cat >"$wo_dir/script.txt" <<'SCRIPT'
resize 900 700
wait 300
open doc\version.rc
activate-kind 5 0
table-edit 0 2 Changed
answer 6
answer 7
keys ctrl+s
dump-window no.txt
answer 7
open dot\app.rc
activate-kind 5 0
table-edit 0 2 Hi
keys ctrl+s
dump-window dot.txt
dump-log log.txt
quit
SCRIPT
(cd "$wo_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 120 "${wo_display[@]}" \
   "$WINE" Dlgsmith.exe >"$wo_dir/script.txt.out" 2>&1)
wo_code=$?
if [ $wo_code -ne 0 ] || [ ! -f "$wo_dir/log.txt" ]; then
  fail "Dlgsmith.exe own files session did not finish (exit $wo_code); see $wo_dir/script.txt.out"
  return 0
fi
if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$wo_dir/log.txt" >"$wo_dir/steps.txt"; then
  fail "Dlgsmith.exe own files: hook steps failed"; sed 's/^/    /' "$wo_dir/steps.txt"
fi
wo_named="$(winpath "$wo_dir")\\doc\\resource.h"
# The question names resource.h; No keeps every file and the "*".
if grep '^message ' "$wo_dir/log.txt" | grep -qF "$wo_named" &&
   grep -qx 'title version.rc\* - Dlgsmith' "$wo_dir/no.txt" && grep -qx 'status Not saved' "$wo_dir/no.txt" &&
   diff -r "$wo_dir/doc" "$wo_dir/before-doc" >/dev/null; then
  ok "own files: Ctrl+S of version.rc asks about the folder's resource.h (app.rc's) by name; No writes nothing"
else
  fail "own files: Ctrl+S of version.rc did not ask about resource.h, or No wrote files"
  grep '^message \|^log 0 ' "$wo_dir/log.txt" | sed 's/^/    /'; grep -h '^status\|^title' "$wo_dir/no.txt" | sed 's/^/    /'
  diff -r "$wo_dir/doc" "$wo_dir/before-doc" 2>&1 | sed 's/^/    /'
fi
# The header included as "./resource.h" is the document's own: no question,
# the user's comment and MY_BUFFER_SIZE kept.
wo_dot="$(winpath "$wo_dir")\\dot\\resource.h"
if ! grep '^message ' "$wo_dir/log.txt" | grep -qF "$wo_dot" && grep -qx 'title app.rc - Dlgsmith' "$wo_dir/dot.txt" &&
   grep -q 'Hi' "$wo_dir/dot/app.rc" && grep -q '^// identifiers of app.rc' "$wo_dir/dot/resource.h" &&
   grep -q 'MY_BUFFER_SIZE' "$wo_dir/dot/resource.h"; then
  ok "own files: a header included as ./resource.h is kept and asked nothing about"
else
  fail "own files: a header included as ./resource.h was asked about or rewritten"
  grep '^message ' "$wo_dir/log.txt" | sed 's/^/    /'; sed 's/^/    resource.h: /' "$wo_dir/dot/resource.h"
fi
