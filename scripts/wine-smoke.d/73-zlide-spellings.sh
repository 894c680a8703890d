# ZLIDE's one file under every spelling Windows resolves, and one name rule
# for every field that names a file, driven as a person drives them (the
# tree, its popup menu, F2, Ctrl+O, 文件/另存为, the dialogs' buttons), each
# step waiting for the window, box or tab it needs:
# - Ctrl+O of an open file spelt with a trailing dot or blanks, with a
#   folder's trailing dot, and by its short (8.3) name activates its
#   one tab; 文件/另存为 onto "bad.zmp." of a file whose bytes would not read
#   back is refused; F7 saves a document opened as "C.ZMP.", whose tab the
#   tree's rename and move then take along; 添加工程 with the open project's
#   .zpr in capitals adds no second project;
# - 删除 of a modified open file asks as a close asks: 取消 keeps the file
#   and its tab, 否 deletes it and then closes the tab; a read-only file's
#   failed delete is told with its reason and its tab stays;
# - 新建文件 refuses, with the reason, device names, "..\..\逃出", reserved
#   characters, blanks, a character outside GBK and a 260-byte path (259
#   is taken), and makes nothing; F2 of a folder to ".." and "CON" is
#   refused; an empty 生成文件名 in 属性 is refused; a refusal holding a long
#   path is a box that fits the screen (photographed);
# - 文件/打开方案 of a solution cut short, of the envelope alone, and of one in
#   a folder named Nuñez says why and opens nothing.
. "$repo/scripts/wine-smoke.d/zlide.common"
if [ ! -f "$ZT_WS" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe is not built"
  return 0
fi
sp=$work/zlide-spellings
zlide_setup "$sp" "the spellings check" || return 0
mkdir -p "$sp/cwd" "$sp/app/zml/config"
cp "$repo/ide/scilexer/config/zml/"*.zhc "$sp/app/zml/config/"
cp -r "$repo/ide/scilexer/config/zml/Template" "$sp/app/zml/"
w() { winpath "$sp/$1"; }
if ! run "$sp/sln.out" "$ZT_WS" new-solution "$(winpath "$sp/cwd")" T ||
   ! run "$sp/a.out" "$ZT_WS" new-project "$(winpath "$sp/cwd/T/T.zsl")" A 102; then
  fail "ZLIDE spellings: zt_ws.exe could not make the solution: $(head -n 3 "$sp/sln.out" "$sp/a.out")"
  return 0
fi
A=$sp/cwd/T/A
mkdir -p "$A/代码" "$A/包含"
for f in a b c keep del ro longfilename-spelling; do printf '// %s\r\n' "$f" >"$A/代码/$f.zmp"; done
printf '// \x80\xff\x92 bad\r\n' >"$A/代码/bad.zmp"
cp "$A/代码/bad.zmp" "$sp/bad.orig"
chmod a-w "$A/代码/ro.zmp"
cp "$A/A.zpr" "$sp/A.zpr.orig"
wa=$(winpath "$A")
wt=$(winpath "$sp/cwd/T")
# The new file's folder and a name that makes its path 259 bytes in GBK.
folder_bytes=$(printf '%s' "$wa\\代码" | iconv -f utf-8 -t gbk | wc -c)
fit=$(printf 'n%.0s' $(seq $((259 - folder_bytes - 1 - 4))))
cat >"$sp/spell.script" <<SCRIPT
wait-for tree /A/代码/a.zmp
window-size 1280 1024
tree-dblclick /A/代码/a.zmp
wait-for active a.zmp
tree-dblclick /A/代码/longfilename-spelling.zmp
wait-for active longfilename-spelling.zmp
tree-dblclick /A/代码/b.zmp
wait-for active b.zmp
key Ctrl+O
wait-for box
file-dialog $wa\\代码\\a.zmp.
wait-for active a.zmp
tab-click b.zmp
wait-for active b.zmp
key Ctrl+O
wait-for box
file-dialog $wa\\代码\\A.ZMP . .
wait-for active a.zmp
tab-click b.zmp
wait-for active b.zmp
key Ctrl+O
wait-for box
file-dialog $wa\\代码.\\a.zmp
wait-for active a.zmp
tab-click b.zmp
wait-for active b.zmp
key Ctrl+O
wait-for box
file-dialog-short $wa\\代码\\longfilename-spelling.zmp
wait-for active longfilename-spelling.zmp
documents-dump $(w open.txt)
key Ctrl+O
wait-for box
file-dialog $wa\\代码\\C.ZMP.
wait-for active C.ZMP
key Ctrl+End
type //f7
tree-click /A
key F7
documents-dump $(w f7.txt)
tree-click /A/代码/c.zmp
key F2
wait-for label-edit
type-focus e.zmp
key Enter
wait-for tab e.zmp
tree-drop /A/代码/e.zmp /A/包含
wait-for tree /A/包含/e.zmp
documents-dump $(w moved.txt)
tree-dblclick /A/代码/bad.zmp
wait-for active bad.zmp
key Ctrl+End
type //edit
menu 文件/另存为
wait-for box
file-dialog-replace $wa\\代码\\bad.zmp.
wait-for button 6
modal-click 6
wait-for no-box
documents-dump $(w guard.txt)
file-answer $wt\\A\\A.ZPR
tree-rclick
popup 添加工程
wait-for tree /A
dump $(w added.txt)
tree-dblclick /A/代码/keep.zmp
wait-for active keep.zmp
key Ctrl+End
type //kept
real-boxes on
tree-rclick /A/代码/keep.zmp
popup 删除
wait-for box 删除到回收站
modal-click 7
wait-for box 保存对 keep.zmp 的更改吗
screenshot-dialog $(w delete-ask.bmp)
modal-click 2
wait-for no-box
documents-dump $(w delete-cancelled.txt)
tree-dblclick /A/代码/del.zmp
wait-for active del.zmp
key Ctrl+End
type //gone
tree-rclick /A/代码/del.zmp
popup 删除
wait-for box 删除到回收站
modal-click 7
wait-for box 保存对 del.zmp 的更改吗
modal-click 7
wait-for no-tab del.zmp
documents-dump $(w deleted.txt)
tree-dblclick /A/代码/ro.zmp
wait-for active ro.zmp
tree-rclick /A/代码/ro.zmp
popup 删除
wait-for box 删除到回收站
modal-click 6
wait-for box 失败：
screenshot-dialog $(w delete-failed.bmp)
modal-click 1
wait-for no-box
documents-dump $(w delete-failed.txt)
real-boxes off
tree-rclick /A/代码
popup 新建文件
wait-for dialog
dlg-text 1009 $wa\\代码
SCRIPT
for name in CON nul COM1 LPT9.txt 'CONIN$' '..\..\逃出' 'a?b' '　　' 'Nuñez' "${fit}x"; do
  printf 'dlg-text 1005 %s\nmodal-press 1\nwait-for dialog\n' "$name" >>"$sp/spell.script"
done
cat >>"$sp/spell.script" <<SCRIPT
real-boxes on
dlg-text 1005 ${fit}x
modal-press 1
wait-for box 260 字节
screenshot-dialog $(w name-long.bmp)
modal-press 1
wait-for dialog
real-boxes off
dlg-text 1005 $fit
modal-press 1
wait-for no-dialog
wait-for active $fit.zmp
tree-click /A/包含
key F2
wait-for label-edit
type-focus ..
key Enter
wait-for label-edit
key Escape
tree-click /A/包含
key F2
wait-for label-edit
type-focus CON
key Enter
wait-for label-edit
key Escape
tree-rclick /A
popup 属性
wait-for dialog
grid-set 3 1
modal-press 1
wait-for dialog
dlg-dump $(w props.txt)
dlg-cancel
wait-for no-dialog
dump $(w end.txt)
answer no
quit
SCRIPT
(cd "$sp/cwd" && ZLIDE_TEST_SCRIPT="$(w spell.script)" timeout 240 "$WINE" "$sp/app/ZLIDE.exe" \
   "$(winpath "$sp/cwd/T/T.zsl")" >"$sp/spell.stdout" 2>&1)
log=$sp/spell.script.log
for b in "$sp"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
sp_has() {  # FILE TEXT CHECK (fixed text)
  if grep -qF -- "$2" "$sp/$1" 2>/dev/null; then ok "ZLIDE spellings: $3"; else fail "ZLIDE spellings: $3 (no '$2' in $1)"; fi
}
sp_count() {  # FILE TEXT N CHECK: N lines of FILE hold TEXT
  local n
  n=$(grep -cF -- "$2" "$sp/$1" 2>/dev/null)
  if [ "$n" = "$3" ]; then ok "ZLIDE spellings: $4"; else fail "ZLIDE spellings: $4 ($n lines with '$2' in $1: $(grep '^document' "$sp/$1" 2>/dev/null | tr '\n' '|'))"; fi
}
if ! grep -q '^STEP quit' "$log" 2>/dev/null; then
  fail "ZLIDE spellings: the session did not finish: $(grep FAIL "$log" 2>/dev/null | head -3 | tr '\n' '|') (last: $(tail -n 1 "$log" 2>/dev/null))"
elif grep -q FAIL "$log"; then
  fail "ZLIDE spellings: failed steps: $(grep FAIL "$log" | head -5 | tr '\n' '|')"
else
  ok "ZLIDE spellings: every step ran through the tree, keys, menus and dialogs, each after what it waited for"
fi
# Open under every spelling: one tab.
sp_count open.txt 'title=a.zmp ' 1 "Ctrl+O of a.zmp as 'a.zmp.', 'A.ZMP . .' and as '代码.\\a.zmp' activates its one tab"
sp_has open.txt "document path=$(winpath "$A/代码/a.zmp") title=a.zmp" "that document keeps the path the tree gave it"
sp_count open.txt 'title=longfilename-spelling.zmp ' 1 "Ctrl+O by the short name $(sed -n 's/^SHORT //p' "$log" | head -n 1) activates the long name's tab"
sp_count open.txt '~' 0 "and no document is named by a short name"
# F7, the tree's rename and move of a document opened as 'C.ZMP.'.
sp_has f7.txt "document path=$(winpath "$A/代码/C.ZMP") title=C.ZMP modified=0" "F7 saves a document opened as 'C.ZMP.' into c.zmp"
grep -q '//f7' "$A/包含/e.zmp" 2>/dev/null && [ ! -e "$A/代码/c.zmp" ] &&
  ok "ZLIDE spellings: its edit is in the file, renamed to e.zmp and moved to 包含" ||
  fail "ZLIDE spellings: after F7, rename and move: $(ls "$A/代码" "$A/包含" | tr '\n' ' ')"
sp_count moved.txt "document path=$(winpath "$A/包含/e.zmp") title=e.zmp" 1 "the rename and the move in the tree take its tab with them"
sp_count moved.txt 'C.ZMP' 0 "and no tab keeps the old name"
# The bytes guard under a trailing dot.
if grep -q '文件中有按其编码不能读出的字节' "$log"; then
  ok "ZLIDE spellings: Save As of bad.zmp onto 'bad.zmp.' says that its bytes would change"
else
  fail "ZLIDE spellings: no refusal of the Save As onto 'bad.zmp.': $(grep '^MESSAGEBOX' "$log" | head -n 3 | tr '\n' '|')"
fi
cmp -s "$A/代码/bad.zmp" "$sp/bad.orig" && ok "ZLIDE spellings: bad.zmp is as it was" ||
  fail "ZLIDE spellings: bad.zmp changed: $(od -c "$A/代码/bad.zmp" | head -n 2)"
sp_count guard.txt 'title=bad.zmp modified=1' 1 "and its document stays open and modified"
# Add Existing Project in capitals.
sp_count added.txt 'A [kind 2' 1 "添加工程 with A.ZPR in capitals leaves one project A in the tree"
# Delete of a modified open file.
sp_has delete-cancelled.txt 'title=keep.zmp modified=1' "删除 of a modified file answered 取消 at the save question keeps its tab and edit"
if [ -f "$A/代码/keep.zmp" ] && ! grep -q '//kept' "$A/代码/keep.zmp"; then
  ok "ZLIDE spellings: and keep.zmp is on disk as it was"
else
  fail "ZLIDE spellings: keep.zmp after 取消: $(ls "$A/代码" | tr '\n' ' ')"
fi
if [ ! -e "$A/代码/del.zmp" ] && ! grep -q 'title=del.zmp' "$sp/deleted.txt"; then
  ok "ZLIDE spellings: answered 否 (do not save), the delete goes and then its tab closes"
else
  fail "ZLIDE spellings: after the delete of del.zmp: $(ls "$A/代码" | tr '\n' ' ') $(grep '^document' "$sp/deleted.txt" | tr '\n' '|')"
fi
if grep -A1 "^MESSAGEBOX ZLIDE|删除 .*ro.zmp 失败：" "$log" | grep -q '只读'; then
  ok "ZLIDE spellings: a read-only file's failed delete is told with its reason"
else
  fail "ZLIDE spellings: no failure told for ro.zmp: $(grep '^MESSAGEBOX' "$log" | grep -F ro.zmp | tr '\n' '|')"
fi
sp_has delete-failed.txt 'title=ro.zmp ' "and its tab stays open"
[ -f "$A/代码/ro.zmp" ] && ok "ZLIDE spellings: and ro.zmp is still there" || fail "ZLIDE spellings: ro.zmp went"
# 新建文件: every refused name says why; nothing is made.
for pair in 'CON|保留的设备名 CON' 'nul|保留的设备名 NUL' 'COM1|保留的设备名 COM1' 'LPT9.txt|保留的设备名 LPT9' \
            'CONIN$|保留的设备名 CONIN$' '逃出|路径分隔符' 'a?b|不能包含' '　　|空格' 'Nuñez|U+00F1' "${fit}x|260 字节"; do
  name=${pair%%|*}
  says=${pair#*|}
  # The character outside GBK is named two lines below the box's first.
  if grep -A2 '^MESSAGEBOX ZLIDE|文件' "$log" | grep -qF -- "$says"; then
    ok "ZLIDE spellings: 新建文件 '$name' is refused: …$says…"
  else
    fail "ZLIDE spellings: 新建文件 '$name' not refused with '$says': $(grep '^MESSAGEBOX' "$log" | tail -n 3 | tr '\n' '|')"
  fi
done
if [ -f "$A/代码/$fit.zmp" ] && [ "$(ls "$A/代码" | grep -c "^n")" = 1 ] && [ ! -e "$sp/cwd/逃出.zmp" ] &&
   [ ! -e "$sp/cwd/T/逃出.zmp" ] && [ -z "$(find "$sp/cwd" -iname 'con*' -o -iname 'nul*' -o -iname 'lpt9*')" ]; then
  ok "ZLIDE spellings: a 259-byte path is taken, and no refused name made a file"
else
  fail "ZLIDE spellings: after 新建文件: $(ls "$A/代码" | tr '\n' ' ')"
fi
# F2 of a folder, and the project's 生成文件名.
sp_has spell.script.log 'MESSAGEBOX ZLIDE|文件夹名称不能只由点组成' "F2 of a folder to '..' is refused with its reason"
sp_has spell.script.log 'MESSAGEBOX ZLIDE|文件夹名称不能是 Windows 保留的设备名 CON' "F2 of a folder to 'CON' is refused with its reason"
[ -d "$A/包含" ] && ok "ZLIDE spellings: and the folder keeps its name" || fail "ZLIDE spellings: 包含 was renamed"
sp_has spell.script.log '调试版输出的生成文件名不能为空' "an empty 生成文件名 in 属性 is refused where it is typed"
sp_has props.txt 'dialog=' "and the properties dialog stays open"
cmp -s "$A/A.zpr" "$sp/A.zpr.orig" && ok "ZLIDE spellings: A.zpr is as it was" || fail "ZLIDE spellings: A.zpr changed"
chmod u+w "$A/代码/ro.zmp" 2>/dev/null

# Solutions that cannot be opened, through 文件/打开方案: one cut short,
# one holding the envelope alone, one in a folder whose name GBK cannot
# spell. Each says why; the tree stays empty.
mkdir -p "$sp/bad" "$sp/bad/Nuñez"
bytes=$(wc -c <"$sp/cwd/T/T.zsl")
head -c $((bytes / 2)) "$sp/cwd/T/T.zsl" >"$sp/bad/cut.zsl"
printf '<?xml version="1.0" encoding="GB2312" ?>\n<Z\xd3\xef\xd1\xd4\xce\xc4\xbc\xfe TYPE="1" />\n' >"$sp/bad/envelope.zsl"
cp "$sp/cwd/T/T.zsl" "$sp/bad/Nuñez/N.zsl"
{
  for f in cut.zsl envelope.zsl 'Nuñez\N.zsl'; do
    printf 'menu 文件/打开方案\nwait-for box\nfile-dialog %s\\%s\nwait-for no-box\n' "$(w bad)" "$f"
  done
  printf 'dump %s\nquit\n' "$(w damaged.txt)"
} >"$sp/damaged.script"
(cd "$sp/cwd" && ZLIDE_TEST_SCRIPT="$(w damaged.script)" timeout 120 "$WINE" "$sp/app/ZLIDE.exe" \
   >"$sp/damaged.stdout" 2>&1)
dlog=$sp/damaged.script.log
if grep -q '^STEP quit' "$dlog" 2>/dev/null && ! grep -q FAIL "$dlog"; then
  ok "ZLIDE spellings: 文件/打开方案 of three damaged solutions ran"
else
  fail "ZLIDE spellings: the damaged solutions' steps: $(grep FAIL "$dlog" 2>/dev/null | head -3 | tr '\n' '|') (last: $(tail -n 1 "$dlog" 2>/dev/null))"
fi
for pair in 'cut.zsl：文件不是完整的 XML|a solution cut short' 'envelope.zsl：文件中没有“工程文件”一节|the envelope alone' \
            'U+00F1|a solution in the folder Nuñez'; do
  says=${pair%%|*}
  what=${pair#*|}
  if grep -A2 '^MESSAGEBOX ZLIDE|无法打开方案' "$dlog" | grep -qF -- "$says"; then
    ok "ZLIDE spellings: $what does not open and says why (…$says…)"
  else
    fail "ZLIDE spellings: $what: no reason '$says': $(grep -A2 '^MESSAGEBOX' "$dlog" | tr '\n' '|')"
  fi
done
if [ -f "$sp/damaged.txt" ] && ! grep -q '解决方案' "$sp/damaged.txt"; then
  ok "ZLIDE spellings: and the explorer stays without a solution"
else
  fail "ZLIDE spellings: the tree after the damaged solutions: $(head -n 3 "$sp/damaged.txt" 2>/dev/null | tr '\n' '|')"
fi
zlide_windows "$sp" "ZLIDE spellings"
