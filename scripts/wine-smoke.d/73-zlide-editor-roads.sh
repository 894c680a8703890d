# ZLIDE.exe's code editor on the roads between two features, as a person
# takes them with keys, menus and the replace dialog: 全部替换 with an empty
# replacement removes every match (also one right after a removed one);
# 增加缩进 and 增加注释 (their toolbar buttons) over the whole of a file
# whose lines end in a lone CR change every line; Ctrl+O of nul.zmp (a
# device, not a file) is refused with the reason and opens no document.
# One program start.
. "$repo/scripts/wine-smoke.d/zlide.common"
er=$work/zlide-editor-roads
zlide_setup "$er" "the ZLIDE editor roads check" || return 0
mkdir -p "$er/docs"
w() { winpath "$er/$1"; }
ehas() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE editor roads: $3"; else fail "ZLIDE editor roads: $3 (no '$2' in $1)"; fi
}
printf 'aYYa\r\n////\r\nY\r\n' >"$er/docs/replace.zmp"
printf 'a\rb\rc' >"$er/docs/indent.zmp"
printf 'a\rb\rc' >"$er/docs/comment.zmp"
cat >"$er/roads.script" <<SCRIPT
wait 1500
key Ctrl+O
wait 800
file-dialog $(w docs/replace.zmp)
wait 1200
find-dialog replace
wait 500
dialog-text 1152 Y
dialog-click 1025
wait 300
dialog-text 1152 /
dialog-click 1025
wait 300
dialog-click 2
wait 300
key Ctrl+S
wait 500
key Ctrl+O
wait 800
file-dialog $(w docs/indent.zmp)
wait 1200
key Ctrl+A
toolbar 33131
key Ctrl+S
wait 500
key Ctrl+O
wait 800
file-dialog $(w docs/comment.zmp)
wait 1200
key Ctrl+A
toolbar 33133
key Ctrl+S
wait 500
key Ctrl+O
wait 800
file-dialog $(w docs/nul.zmp)
wait 1200
documents-dump $(w documents.txt)
answer no
quit
SCRIPT
(cd "$er" && ZLIDE_TEST_SCRIPT="$(winpath "$er/roads.script")" timeout 180 "$WINE" "$er/app/ZLIDE.exe" \
   >"$er/roads.stdout" 2>&1)
if [ -f "$er/roads.script.log" ] && ! grep -q FAIL "$er/roads.script.log" && grep -q '^STEP quit' "$er/roads.script.log"; then
  ok "ZLIDE editor roads: every step ran"
else
  fail "ZLIDE editor roads: $(grep FAIL "$er/roads.script.log" 2>/dev/null | head -n 3) (last: $(tail -n 1 "$er/roads.script.log" 2>/dev/null))"
fi
if [ "$(cat "$er/docs/replace.zmp")" = "$(printf 'aa\r\n\r\n\r\n')" ]; then
  ok "ZLIDE editor roads: 全部替换 with nothing removed every match (aYYa gave aa, //// gave nothing)"
else
  fail "ZLIDE editor roads: 全部替换 with nothing left: $(od -An -c "$er/docs/replace.zmp" | tr -d '\n')"
fi
if [ "$(cat "$er/docs/indent.zmp")" = "$(printf '    a\r    b\r    c')" ]; then
  ok "ZLIDE editor roads: 增加缩进 indented every line of a lone-CR file"
else
  fail "ZLIDE editor roads: 增加缩进 on a lone-CR file gave: $(od -An -c "$er/docs/indent.zmp" | tr -d '\n')"
fi
if [ "$(cat "$er/docs/comment.zmp")" = "$(printf '//a\r//b\r//c')" ]; then
  ok "ZLIDE editor roads: 增加注释 commented every line of a lone-CR file"
else
  fail "ZLIDE editor roads: 增加注释 on a lone-CR file gave: $(od -An -c "$er/docs/comment.zmp" | tr -d '\n')"
fi
ehas "$er/roads.script.log" '设备名 NUL' "Ctrl+O of nul.zmp is refused with the reason"
# Three documents and nothing named nul (the device's document was "nul").
if [ "$(grep -c '^document path=' "$er/documents.txt" 2>/dev/null)" != 3 ] ||
   grep -qi 'docs\\nul' "$er/documents.txt" 2>/dev/null; then
  fail "ZLIDE editor roads: nul.zmp was opened as a document"
else
  ok "ZLIDE editor roads: no document was opened for nul.zmp"
fi
zlide_windows "$er" "ZLIDE editor roads"
