# Dlgsmith.exe's saves that cannot be written, under Xvfb, driven by the
# test hook as a person saves: one program start. An edited script is saved
# with File > Save As as .rc, .res and .exe (and exported as C code) into a
# read-only file, into a folder that does not exist and over a file another
# program holds open;
# each save shows its error in a box, says "Not saved", keeps the document's
# name and its "*", and leaves every file as it was (nothing beside them).
# Then a .res document whose own file is held open: Ctrl+S fails the same
# way, and once the file is free Ctrl+S writes it (the document kept its
# path). Then a .res document with bitmaps, icons, a cursor, a manifest and
# an HTML page held in memory, saved with Save As .rc into a folder whose
# header cannot be made: nothing lands there and no leftover is named; the
# next Save As .rc into an empty folder writes every file its script names,
# which compiles back to the document. Last, a script whose HTML page has an
# edit open in the Plain Text view (picked from the tab's menu): Ctrl+S
# while another program holds the script fails, leaves the page's file as
# it was and keeps the "*" on the tab and title; once the script is free,
# Ctrl+S writes both and the marks go. And a script that names code page
# 1252 (the system's is 936) with raw bytes: its strings show the 1252
# characters, and Ctrl+S writes them back in that code page; a UTF-16 page
# without a mark whose first character becomes U+4E2D is saved with the
# mark, and a GBK page whose bytes would read as UTF-8 is refused in a box.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
sf_native=$NATIVE/dlgsmith/dlgsmith
if [ ! -f "$dlg_exe" ] || [ ! -x "$sf_native" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe, its include folder or the native dlgsmith is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the failed saves check needs an X display or xvfb-run"
  return 0
fi
sf_display=()
[ -z "${DISPLAY:-}" ] && sf_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

sf_dir=$work/dlgsavefails
rm -rf "$sf_dir"
mkdir -p "$sf_dir/doc" "$sf_dir/ro" "$sf_dir/locked" "$sf_dir/own"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$sf_dir/"
cp -r "$build/dlgsmith/include" "$sf_dir/"
cat >"$sf_dir/doc/app.rc" <<'RC'
#include <windows.h>
#include "resource.h"

LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
IDD_MAIN DIALOGEX 0, 0, 120, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Fails"
FONT 8, "MS Shell Dlg"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 60, 40, 50, 14
END

STRINGTABLE
BEGIN
    IDS_HELLO "Hello"
END
RC
printf '#define IDD_MAIN 100\r\n#define IDS_HELLO 200\r\n' >"$sf_dir/doc/resource.h"
# The targets that exist: what the converter writes for the script.
for ext in rc res exe c; do
  for d in ro locked; do
    if [ $ext = rc ]; then cp "$sf_dir/doc/app.rc" "$sf_dir/$d/app.rc"
    else (cd "$sf_dir/doc" && "$sf_native" -convert app.rc "$sf_dir/$d/app.$ext" >/dev/null 2>&1); fi
  done
done
cp "$sf_dir/locked/app.res" "$sf_dir/own/app.res"
# The payload kinds as a .res document; a folder where resource.h is a folder.
mkdir -p "$sf_dir/kinds" "$sf_dir/resfail/resource.h" "$sf_dir/resgood" "$sf_dir/page"
cp "$repo"/tests/dlgsmith/fixtures/kinds/* "$sf_dir/kinds/"
(cd "$sf_dir/kinds" && "$sf_native" -convert kinds.rc "$sf_dir/kinds.res" >/dev/null 2>&1)
printf '#include "resource.h"\r\nIDR_PAGE HTML "page.html"\r\n' >"$sf_dir/page/page.rc"
printf '#define IDR_PAGE 200\r\n' >"$sf_dir/page/resource.h"
printf '<p>old</p>' >"$sf_dir/page/page.html"
mkdir -p "$sf_dir/enc"
printf '#pragma code_page(1252)\r\n#include "resource.h"\r\nIDR_U16 HTML "u16.html"\r\nIDR_GBK HTML "gbk.html"\r\nSTRINGTABLE\r\nBEGIN\r\n  1, "Copyright \251 2020 caf\351"\r\n  2, "Copyright \\xa9 2020 caf\\xe9"\r\nEND\r\n' >"$sf_dir/enc/enc.rc"
printf '#define IDR_U16 300\r\n#define IDR_GBK 301\r\n' >"$sf_dir/enc/resource.h"
printf 'A\000B\000' >"$sf_dir/enc/u16.html"
printf '\304\343' >"$sf_dir/enc/gbk.html"
chmod a-w "$sf_dir/ro"/app.*
cp -a "$sf_dir/ro" "$sf_dir/before-ro" && cp -a "$sf_dir/locked" "$sf_dir/before-locked"
cp -a "$sf_dir/own" "$sf_dir/before-own"

{
  echo 'file-answer doc\app.rc'
  echo 'menu File>Open project...'
  echo 'activate-kind 5 0'
  echo 'table-edit 0 2 Changed'
  for ext in rc res exe c; do
    echo "file-answer ro\\app.$ext"
    echo 'menu File>Save As...'
    echo "dump-window ro-$ext.txt"
    echo "file-answer missing\\app.$ext"
    echo 'menu File>Save As...'
    echo "dump-window missing-$ext.txt"
    echo "hold-file locked\\app.$ext"
    echo "file-answer locked\\app.$ext"
    echo 'menu File>Save As...'
    echo 'hold-file release'
    echo "dump-window locked-$ext.txt"
  done
  echo 'screenshot shot-failed.bmp'
  echo 'answer 7'
  echo 'file-answer own\app.res'
  echo 'menu File>Open project...'
  echo 'activate-kind 5 0'
  echo 'table-edit 0 2 Own'
  echo 'hold-file own\app.res'
  echo 'keys ctrl+s'
  echo 'hold-file release'
  echo 'dump-window own-held.txt'
  echo 'keys ctrl+s'
  echo 'dump-window own-saved.txt'
  echo 'file-answer kinds.res'
  echo 'menu File>Open project...'
  echo 'file-answer resfail\kinds.rc'
  echo 'menu File>Save As...'
  echo 'dump-window resfail.txt'
  echo 'file-answer resgood\kinds.rc'
  echo 'menu File>Save As...'
  echo 'dump-window resgood.txt'
  echo 'file-answer page\page.rc'
  echo 'menu File>Open project...'
  echo 'activate-kind 11 0'
  echo 'tab-menu 0 42015'
  echo 'text-type <p>new</p>'
  echo 'hold-file page\page.rc'
  echo 'keys ctrl+s'
  echo 'hold-file release'
  echo 'dump-window page-failed.txt'
  echo 'dump-tabs page-failed-tabs.txt'
  echo 'screenshot shot-page-failed.bmp'
  echo 'keys ctrl+s'
  echo 'dump-window page-saved.txt'
  echo 'dump-tabs page-saved-tabs.txt'
  echo 'file-answer enc\enc.rc'
  echo 'menu File>Open project...'
  echo 'activate-kind 5 0'
  echo 'dump-editor enc-strings.txt'
  echo 'activate-kind 11 1'
  echo 'tab-menu 1 42015'
  echo 'text-type 中B'
  echo 'keys ctrl+s'
  echo 'dump-window enc-u16.txt'
  echo 'activate-kind 11 0'
  echo 'tab-menu 2 42015'
  echo 'text-type 茅'
  echo 'keys ctrl+s'
  echo 'dump-window enc-gbk.txt'
  echo 'screenshot shot-enc-gbk.bmp'
  echo 'dump-log log.txt'
  echo 'answer 7'
  echo 'quit'
} >"$sf_dir/script.txt"
(cd "$sf_dir" && DLGSMITH_TEST_SCRIPT=script.txt timeout 90 "${sf_display[@]}" \
   "$WINE" Dlgsmith.exe >"$sf_dir/script.txt.out" 2>&1)
sf_code=$?
for b in "$sf_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
chmod -R u+w "$sf_dir/ro"
if [ $sf_code -ne 0 ] || [ ! -f "$sf_dir/log.txt" ]; then
  fail "Dlgsmith.exe failed saves session did not finish (exit $sf_code); see $sf_dir/script.txt.out"
  return 0
fi
if grep -h '^no \|^unknown command\|^FAIL \|failed$' "$sf_dir/log.txt" >"$sf_dir/steps.txt"; then
  fail "Dlgsmith.exe failed saves: hook steps failed"; sed 's/^/    /' "$sf_dir/steps.txt"
fi

# Each road: a box naming the file, "Not saved", the document's own name
# with its "*", and the folder as it was.
sf_bad=""
for road in ro missing locked; do
  for ext in rc res exe c; do
    name="$(winpath "$sf_dir")\\$road\\app.$ext"
    if ! grep -qF "$name" <(grep '^message ' "$sf_dir/log.txt") ||
       ! grep -qx 'status Not saved' "$sf_dir/$road-$ext.txt" ||
       ! grep -qx 'title app.rc\* - Dlgsmith' "$sf_dir/$road-$ext.txt"; then
      sf_bad="$sf_bad $road/app.$ext"
    fi
  done
done
if [ -z "$sf_bad" ] && [ ! -e "$sf_dir/missing" ] && diff -r "$sf_dir/ro" "$sf_dir/before-ro" >/dev/null &&
   diff -r "$sf_dir/locked" "$sf_dir/before-locked" >/dev/null; then
  ok "failed saves: Save As .rc, .res, .exe and .c into a read-only file, a missing folder and a held file each show the error, stay unsaved and change no file"
else
  fail "failed saves differ:$sf_bad"; grep '^message \|^log 0 ' "$sf_dir/log.txt" | sed 's/^/    /'
  diff -r "$sf_dir/ro" "$sf_dir/before-ro" 2>&1 | sed 's/^/    /'; diff -r "$sf_dir/locked" "$sf_dir/before-locked" 2>&1 | sed 's/^/    /'
  ls "$sf_dir/missing" 2>/dev/null | sed 's/^/    missing: /'
fi

sf_own="$(winpath "$sf_dir")\\own\\app.res"
if grep -qF "$sf_own" <(grep '^message ' "$sf_dir/log.txt") && grep -qx 'status Not saved' "$sf_dir/own-held.txt" &&
   grep -qx 'title app.res\* - Dlgsmith' "$sf_dir/own-held.txt" && grep -qx 'status Saved' "$sf_dir/own-saved.txt" &&
   grep -qx 'title app.res - Dlgsmith' "$sf_dir/own-saved.txt" && ! cmp -s "$sf_dir/own/app.res" "$sf_dir/before-own/app.res" &&
   [ "$(ls "$sf_dir/own")" = "app.res" ]; then
  ok "failed saves: Ctrl+S into a held .res shows the error and keeps the document's path; the next Ctrl+S writes it"
else
  fail "failed saves: Ctrl+S into a held .res differs"; grep -h '^status\|^title' "$sf_dir/own-held.txt" "$sf_dir/own-saved.txt" | sed 's/^/    /'
  ls "$sf_dir/own" | sed 's/^/    own: /'
fi

# Save As .rc from a .res: the failed one leaves only the folder that stood
# in the header's place and names no leftover; the next writes every file
# its script names, and that script compiles to the document's resources.
sf_named=$(grep -o '"[^"<>]*\.[a-zA-Z]*"' "$sf_dir/resgood/kinds.rc" 2>/dev/null | tr -d '"' | grep -vx 'resource.h' | sort -u)
sf_missing=""
for f in $sf_named; do [ -f "$sf_dir/resgood/$f" ] || sf_missing="$sf_missing $f"; done
sf_entries() {  # sf_entries FILE.res: each entry's type, name, language and data, sorted
  python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
p, rows = 0, []
def ident(q):
    if struct.unpack_from("<H", d, q)[0] == 0xFFFF:
        return "#%d" % struct.unpack_from("<H", d, q + 2)[0], q + 4
    e = q
    while struct.unpack_from("<H", d, e)[0]:
        e += 2
    return d[q:e].decode("utf-16-le"), e + 2
while p + 8 <= len(d):
    size, head = struct.unpack_from("<II", d, p)
    t, q = ident(p + 8)
    n, q = ident(q)
    q = (q + 3) & ~3
    lang = struct.unpack_from("<H", d, q + 6)[0]
    if size or t != "#0":
        rows.append("%s %s %04x %s" % (t, n, lang, d[p + head:p + head + size].hex()))
    p = (p + head + size + 3) & ~3
print("\n".join(sorted(rows)))
PY
}
(cd "$sf_dir/resgood" && "$sf_native" -convert kinds.rc "$sf_dir/resgood.res" >/dev/null 2>&1)
if [ "$(ls "$sf_dir/resfail")" = "resource.h" ] && grep -qx 'status Not saved' "$sf_dir/resfail.txt" &&
   ! grep -q 'is left' "$sf_dir/log.txt" && grep -qx 'status Saved' "$sf_dir/resgood.txt" &&
   [ "$(echo "$sf_named" | wc -w)" -ge 8 ] && [ -z "$sf_missing" ] &&
   [ -s "$sf_dir/kinds.res" ] && cmp -s <(sf_entries "$sf_dir/resgood.res") <(sf_entries "$sf_dir/kinds.res"); then
  ok "failed saves: Save As .rc from a .res into a folder without a header writes nothing there; the next Save As writes every file its script names"
else
  fail "failed saves: Save As .rc from a .res differs (missing:$sf_missing)"
  ls "$sf_dir/resfail" | sed 's/^/    resfail: /'; grep -h '^status\|is left' "$sf_dir/resfail.txt" "$sf_dir/resgood.txt" "$sf_dir/log.txt" | sed 's/^/    /'
fi

# The Plain Text edit goes with the save: kept whole while the save fails.
if [ "$(cat "$sf_dir/page/page.html")" = "<p>old</p>" ] 2>/dev/null; then sf_page_old=1; else sf_page_old=0; fi
if grep -qx 'status Not saved' "$sf_dir/page-failed.txt" && grep -qx 'title page.rc\* - Dlgsmith' "$sf_dir/page-failed.txt" &&
   grep -q 'modified$' "$sf_dir/page-failed-tabs.txt" && grep -qx 'status Saved' "$sf_dir/page-saved.txt" &&
   grep -qx 'title page.rc - Dlgsmith' "$sf_dir/page-saved.txt" && ! grep -q 'modified$' "$sf_dir/page-saved-tabs.txt" &&
   [ "$(cat "$sf_dir/page/page.html")" = "<p>new</p>" ] && [ "$(ls "$sf_dir/page" | tr '\n' ' ')" = "page.html page.rc resource.h " ]; then
  ok "failed saves: Ctrl+S with a Plain Text edit open into a held script leaves the page's file and the tab's \"*\"; the next Ctrl+S writes both"
else
  fail "failed saves: the Plain Text edit in a failed save differs"
  grep -h '^status\|^title\|^tab' "$sf_dir/page-failed.txt" "$sf_dir/page-failed-tabs.txt" "$sf_dir/page-saved.txt" \
    "$sf_dir/page-saved-tabs.txt" | sed 's/^/    /'; ls "$sf_dir/page" | sed 's/^/    page: /'
fi

# The code page's raw bytes, read and written back in it; the Plain Text
# saves that would reopen otherwise (the pages are listed by name: IDR_GBK
# first).
if [ "$(grep -c 'Copyright © 2020 café' "$sf_dir/enc-strings.txt" 2>/dev/null)" -ge 1 ] &&
   ! grep -q $'\xef\xbf\xbd' "$sf_dir/enc-strings.txt" && grep -q '^#pragma code_page(1252)' "$sf_dir/enc/enc.rc" &&
   grep -q $'Copyright \xa9 2020 caf\xe9' "$sf_dir/enc/enc.rc"; then
  ok "failed saves: a script naming code page 1252 shows its raw bytes as 1252 characters and Ctrl+S writes them back in 1252"
else
  fail "failed saves: the code page 1252 script was read or written otherwise"
  sed 's/^/    /' "$sf_dir/enc-strings.txt" 2>/dev/null | head -8; grep -a 'Copyright\|pragma' "$sf_dir/enc/enc.rc" | sed 's/^/    /'
fi
if [ "$(od -An -tx1 "$sf_dir/enc/u16.html" | tr -d ' \n')" = "fffe2d4e4200" ] &&
   [ "$(od -An -tx1 "$sf_dir/enc/gbk.html" | tr -d ' \n')" = "c4e3" ] && grep -qx 'status Not saved' "$sf_dir/enc-gbk.txt" &&
   grep -q '^message Error: Saved in the ANSI code page 936, .* read as UTF-8' "$sf_dir/log.txt"; then
  ok "failed saves: Plain Text saves reopen as typed: UTF-16 gets its mark when its first character needs it; GBK that would read as UTF-8 is refused in a box"
else
  fail "failed saves: the Plain Text encodings differ"
  od -An -tx1 "$sf_dir/enc/u16.html" "$sf_dir/enc/gbk.html" | sed 's/^/    /'; grep -h '^status\|^message Error: Saved' "$sf_dir/enc-gbk.txt" "$sf_dir/log.txt" | sed 's/^/    /'
fi
