# ZLIDE's one file, one document, whatever the spelling of its path, taken
# by every road a person has, in one program start: the tree and Ctrl+O
# with the name in capitals or with "." and ".." find the open tab; Save
# As onto the file's own name in capitals, then the tree, leave one tab,
# and the file holds what was saved; a Save As in capitals of a file whose
# bytes would not read back is refused and leaves the file as it was; F7
# saves a modified document opened under a ".." spelling before the build;
# a rename in the tree (F2) takes that tab with it and Ctrl+S writes the
# renamed file; a move in the tree takes a tab opened as U.ZMP with it;
# 删除 in the tree closes the file's tab; a character the code page lacks
# is named with its line when F7 cannot save it, and the build says it
# stopped. Then the quit: answered 取消, every document stays open, the
# unmodified ones before the modified ones too; answered 否, the program
# ends. A failed debug start (F5, the program not built) shows its box
# above the frame, owned by it, and the run-control commands greyed once
# it is answered. After every step the test hook checks that every window
# the frame owns stands above it and that no top-level window but the
# frame is without an owner.
. "$repo/scripts/wine-smoke.d/zlide.common"
if [ ! -f "$ZT_WS" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe is not built"
  return 0
fi
pt=$work/zlide-paths
zlide_setup "$pt" "the paths check" || return 0
mkdir -p "$pt/cwd"
w() { winpath "$pt/$1"; }
if ! run "$pt/sln.out" "$ZT_WS" new-solution "$(winpath "$pt/cwd")" T ||
   ! run "$pt/a.out" "$ZT_WS" new-project "$(winpath "$pt/cwd/T/T.zsl")" A 102; then
  fail "ZLIDE paths: zt_ws.exe could not make the solution: $(head -n 3 "$pt/sln.out" "$pt/a.out")"
  return 0
fi
A=$pt/cwd/T/A
mkdir -p "$A/代码"
for f in a b c u v; do printf '// %s\r\n' "$f" >"$A/代码/$f.zmp"; done
# Bytes that do not read back in the code page: the file cannot be
# written back unchanged.
printf '// \x80\xff\x92 bad\r\n' >"$A/代码/bad.zmp"
cp "$A/代码/bad.zmp" "$pt/bad.orig"
wa=$(winpath "$A")
wq=$(winpath "$pt/cwd/T")
cat >"$pt/paths.script" <<SCRIPT
wait-for tree /A/代码
window-size 1280 1024
tree-dblclick /A/代码
wait 300
key Ctrl+O
wait 800
file-dialog $wa\\代码\\U.ZMP
wait 800
tree-dblclick /A/代码/u.zmp
wait 500
tree-dblclick /A/代码/a.zmp
wait 500
key Ctrl+O
wait 800
file-dialog $wa\\代码\\A.ZMP
wait 800
key Ctrl+O
wait 800
file-dialog $wq\\a\\.\\代码\\..\\代码\\a.zmp
wait 800
documents-dump $(w open.txt)
tree-dblclick /A/代码/b.zmp
wait 500
key Ctrl+End
type //saved-in-capitals
menu 文件/另存为
wait 800
file-dialog-replace $wa\\代码\\B.ZMP
wait 800
modal-click 6
wait 800
tree-dblclick /A/代码/b.zmp
wait 500
documents-dump $(w saveas.txt)
key Ctrl+O
wait 800
file-dialog $wa\\代码\\bad.zmp
wait 800
key Ctrl+End
type //edit
menu 文件/另存为
wait 800
file-dialog-replace $wa\\代码\\BAD.ZMP
wait 800
modal-click 6
wait 800
documents-dump $(w guard.txt)
key Ctrl+O
wait 800
file-dialog $wa\\代码\\..\\..\\A\\代码\\C.ZMP
wait 800
key Ctrl+End
type //before-build
tree-click /A
key F7
wait 1000
documents-dump $(w built.txt)
tree-click /A/代码/c.zmp
key F2
wait 300
type-focus d.zmp
key Enter
wait 500
documents-dump $(w renamed.txt)
tab-click d.zmp
wait 300
key Ctrl+End
type //after-rename
key Ctrl+S
wait 300
tree-drop /A/代码/u.zmp /A/包含
wait 800
documents-dump $(w moved.txt)
tree-dblclick /A/代码/v.zmp
wait 500
tree-rclick /A/代码/v.zmp
answer yes
popup 删除
wait 800
documents-dump $(w deleted.txt)
tab-click d.zmp
wait 300
key Ctrl+End
type 가
tree-click /A
key F7
wait 1000
dump $(w unsaved-build.txt)
tab-click a.zmp
wait 300
key Ctrl+End
type //quit
real-boxes on
quit
wait 800
screenshot-dialog $(w quit-question.bmp)
modal-click 2
wait 800
documents-dump $(w quit-cancelled.txt)
key F5
wait 1500
screenshot $(w debug-box.bmp)
modal-click 1
wait 1500
menu-checked 调试
screenshot $(w debug-ended.bmp)
debug-dump $(w debug-ended.txt)
real-boxes off
answer no
quit
SCRIPT
(cd "$pt/cwd" && ZLIDE_TEST_SCRIPT="$(w paths.script)" timeout 150 "$WINE" "$pt/app/ZLIDE.exe" \
   "$(winpath "$pt/cwd/T/T.zsl")" >"$pt/paths.stdout" 2>&1)
code=$?
log=$pt/paths.script.log
for b in "$pt"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
pt_has() {  # FILE TEXT CHECK (fixed text)
  if grep -qF -- "$2" "$pt/$1" 2>/dev/null; then ok "ZLIDE paths: $3"; else fail "ZLIDE paths: $3 (no '$2' in $1)"; fi
}
pt_count() {  # FILE TEXT N CHECK: N lines of FILE hold TEXT
  local n
  n=$(grep -cF -- "$2" "$pt/$1" 2>/dev/null)
  if [ "$n" = "$3" ]; then ok "ZLIDE paths: $4"; else fail "ZLIDE paths: $4 ($n lines with '$2' in $1: $(grep '^document' "$pt/$1" 2>/dev/null | tr '\n' '|'))"; fi
}
if [ ! -f "$pt/debug-ended.txt" ]; then
  fail "ZLIDE paths: the session did not finish: $(grep FAIL "$log" 2>/dev/null | head -3) $(tail -3 "$pt/paths.stdout")"
  return 0
fi
if grep -q FAIL "$log"; then
  fail "ZLIDE paths: failed steps: $(grep FAIL "$log" | head -5 | tr '\n' '|')"
else
  ok "ZLIDE paths: every step ran through the menus, keys, tree and tabs; after each no window stood behind the frame or without an owner"
fi
[ $code -eq 0 ] && ok "ZLIDE paths: the quit answered 否 ended the program" || fail "ZLIDE paths: the program ended with $code"
# Open: the tree, then Ctrl+O in capitals and with '/', ".." and "//".
pt_count open.txt 'title=a.zmp ' 1 "Ctrl+O of an open file in capitals, or spelt with '.' and '..', activates its one tab"
pt_has open.txt "document path=$(winpath "$A/代码/a.zmp") title=a.zmp" "that document keeps the path the tree gave it"
pt_count open.txt 'title=U.ZMP ' 1 "a double click in the tree on u.zmp, opened by Ctrl+O as U.ZMP, activates that tab"
pt_count open.txt 'title=u.zmp ' 0 "and opens no second one"
# Save As onto the file's own name in capitals, then the tree.
pt_count saveas.txt 'title=b.zmp ' 1 "Save As onto B.ZMP, then a double click in the tree, leave one tab for b.zmp"
pt_has saveas.txt "document path=$(winpath "$A/代码/b.zmp") title=b.zmp modified=0" "the document keeps its path and is saved"
grep -q '//saved-in-capitals' "$A/代码/b.zmp" && ok "ZLIDE paths: b.zmp holds the text saved as B.ZMP" ||
  fail "ZLIDE paths: b.zmp after the Save As: $(head -c 200 "$A/代码/b.zmp")"
# The guard: bytes that would not read back are not written, whatever the spelling.
if grep -A1 "^MESSAGEBOX ZLIDE|.*BAD.ZMP\$" "$log" | grep -q '文件中有按其编码不能读出的字节'; then
  ok "ZLIDE paths: Save As of bad.zmp onto BAD.ZMP says that its bytes would change"
else
  fail "ZLIDE paths: no refusal of the Save As onto BAD.ZMP: $(grep '^MESSAGEBOX' "$log" | tr '\n' '|')"
fi
cmp -s "$A/代码/bad.zmp" "$pt/bad.orig" && ok "ZLIDE paths: bad.zmp is as it was" ||
  fail "ZLIDE paths: bad.zmp changed: $(od -c "$A/代码/bad.zmp" | head -n 2)"
pt_count guard.txt 'title=bad.zmp modified=1' 1 "and its document stays open and modified"
# F7 saves the document opened as ..\..\A\代码\C.ZMP.
pt_has built.txt "document path=$(winpath "$A/代码/C.ZMP") title=C.ZMP modified=0" "F7 saves a document opened under a '..' spelling (kept in full form)"
# A rename in the tree takes the tab with it; Ctrl+S writes the renamed file.
pt_has renamed.txt "document path=$(winpath "$A/代码/d.zmp") title=d.zmp" "a rename in the tree takes the tab of C.ZMP with it"
if grep -q '//before-build//after-rename' "$A/代码/d.zmp" 2>/dev/null && [ ! -e "$A/代码/c.zmp" ] && [ ! -e "$A/代码/C.ZMP" ]; then
  ok "ZLIDE paths: Ctrl+S after the rename writes d.zmp, with both edits, and makes no other file"
else
  fail "ZLIDE paths: after the rename and Ctrl+S: $(ls "$A/代码" | tr '\n' ' ')"
fi
# A move in the tree takes the tab of U.ZMP with it.
pt_has moved.txt "document path=$(winpath "$A/包含/u.zmp") title=u.zmp" "a move of u.zmp in the tree takes the tab of U.ZMP with it"
pt_count moved.txt '代码\U.ZMP' 0 "and leaves no tab on the old path"
# 删除 in the tree closes the file's tab.
if [ ! -e "$A/代码/v.zmp" ] && ! grep -q 'title=v.zmp' "$pt/deleted.txt"; then
  ok "ZLIDE paths: 删除 in the tree removes the file and closes its tab"
else
  fail "ZLIDE paths: after 删除 of v.zmp: $(ls "$A/代码" | tr '\n' ' ') $(grep '^document' "$pt/deleted.txt" | tr '\n' '|')"
fi
# A character the code page lacks: the box names it and its line, and F7
# says that the build stopped.
if grep -A1 -F '代码\d.zmp' "$log" | grep -q '第 2 行的字符“가”(U+AC00)不能用系统代码页表示，文件没有保存。'; then
  ok "ZLIDE paths: F7 with 가 in a code-page file names the character and its line"
else
  fail "ZLIDE paths: the box about 가: $(grep -A1 -F '代码\d.zmp' "$log" | tr '\n' '|')"
fi
pt_has unsaved-build.txt '工程 A 中有修改过的文件没有保存，编译停止' "and the build output says that the build stopped"
if grep -qx 'registered-twice=' "$pt/unsaved-build.txt"; then
  ok "ZLIDE paths: no command of the frame, the explorer or an open document or code view is registered twice"
else
  fail "ZLIDE paths: commands registered twice: $(grep '^registered-twice=' "$pt/unsaved-build.txt")"
fi
# The quit answered 取消 closes nothing, the unmodified documents before the
# first modified one included.
for t in u.zmp a.zmp b.zmp bad.zmp d.zmp; do
  pt_count quit-cancelled.txt "title=$t " 1 "after 取消 to the quit's question, $t is still open"
done
pt_has quit-cancelled.txt 'title=a.zmp modified=1' "and a.zmp keeps its edit"
# The failed debug start.
if grep -q '^MESSAGEBOX 调试警告|' "$log"; then
  ok "ZLIDE paths: F5 without a built program says why in the box 调试警告"
else
  fail "ZLIDE paths: no box after F5: $(grep '^MESSAGEBOX' "$log" | tail -n 2 | tr '\n' '|')"
fi
runctl=$(grep '^CHECKED ' "$log" | tail -n 1 | sed 's/^CHECKED //' | tr '|' '\n' | grep -E '^(停止调试|逐行调试|进入调试|跳出函数)')
if [ "$(echo "$runctl" | grep -c .)" = 4 ] && [ "$(echo "$runctl" | grep -c '(greyed)$')" = 4 ]; then
  ok "ZLIDE paths: once the box is answered, 停止调试, 逐行调试, 进入调试 and 跳出函数 are greyed"
else
  fail "ZLIDE paths: the 调试 menu after the failed start: $(grep '^CHECKED' "$log" | tail -n 1)"
fi
pt_has debug-ended.txt 'thread=0' "and no debug run is left"
zlide_windows "$pt" "ZLIDE paths"
