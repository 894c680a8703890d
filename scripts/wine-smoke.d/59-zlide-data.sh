# ZLIDE.exe keeps what the user wrote, by menus, popup menus, keys and the
# mouse: a UTF-8 file opened with Ctrl+O, a blank typed and deleted, saved
# with Ctrl+S comes back byte for byte; an open, modified file renamed in
# the tree (F2) takes its document with it (path, tab, title) and Ctrl+S
# writes the renamed file; the compile after the rename writes new debug
# data and the link takes only the objects of the project's sources; F7
# after the debug data was deleted writes it again; a failing link shows the
# linker's own output and exit code; 关闭所有 with Yes saves the modified
# documents (the new one through Save As); a new form window's properties
# show the place and size it has, and Enter commits a value typed there;
# the frame's title names the document. A third start covers F5 without a
# start-up project, dragging and deleting open files, Cancel in the Save As
# dialog of 关闭所有, a long name in the new-file dialog, a project whose
# folder is missing and Save As with a bare name.
. "$repo/scripts/wine-smoke.d/zlide.common"
zfldll=$build/zml/zfl.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ] || [ ! -f "$zfldll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe, SciLexer.dll or zfl.dll is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-smoke: SKIPPED: the ZLIDE data checks need an X display"
  return 0
fi
wine_wait
d=$work/zlide-data
rm -rf "$d"
app=$d/app
mkdir -p "$app" "$d/cwd"
cp "$zlide" "$scidll" "$app/"
zlide_tools "$app"
dhas() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE data: $3"; else fail "ZLIDE data: $3 (no '$2' in $1)"; fi
}
dlacks() {  # FILE TEXT CHECK
  if [ -f "$1" ] && ! grep -qF -- "$2" "$1"; then ok "ZLIDE data: $3"; else fail "ZLIDE data: $3 ('$2' in $1)"; fi
}
dran() {  # NAME CHECK: every step ran, none failed
  if [ -f "$d/$1.script.log" ] && ! grep -q FAIL "$d/$1.script.log" && grep -q '^STEP quit' "$d/$1.script.log"; then
    ok "ZLIDE data: $2"
  else
    fail "ZLIDE data: $2: $(grep FAIL "$d/$1.script.log" 2>/dev/null | head -n 3) (last: $(tail -n 1 "$d/$1.script.log" 2>/dev/null))"
  fi
}
drun() {  # NAME: ZLIDE.exe with the script $d/NAME.script and the solution
  (cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/$1.script")" timeout 240 "$WINE" "$app/ZLIDE.exe" \
     "$(winpath "$S/S.zsl")" >"$d/$1.stdout" 2>&1)
}
if ! run "$d/sln.out" "$ZT_WS" new-solution "$(winpath "$d/cwd")" S ||
   ! run "$d/proj.out" "$ZT_WS" new-project "$(winpath "$d/cwd/S/S.zsl")" Hello 102; then
  fail "ZLIDE data: zt_ws.exe could not make the solution: $(head -n 3 "$d/sln.out" "$d/proj.out")"
  return 0
fi
S=$d/cwd/S
H=$S/Hello
mkdir -p "$H/代码"
printf '.包含文本 <*kernel32.zmh>\r\n主函数 入口()\r\n{\r\n    ExitProcess(0);\r\n}\r\n' | iconv -f UTF-8 -t GBK >"$H/代码/main.zmp"
# UTF-8 without a signature: arrows before line feeds, a CR LF, no end line feed.
printf 'a \xe2\x86\x92\nb \xe2\x86\x92\r\n\xe2\x86\x92\nend \xe2\x86\x92' >"$d/cwd/readme.txt"
cp "$d/cwd/readme.txt" "$d/readme.orig"
obj=$H/输出/调试
zdb=$obj/Hello.zdb

cat >"$d/edit.script" <<SCRIPT
wait-for tree /Hello/代码/main.zmp
key Ctrl+O
file-dialog $(winpath "$d/cwd/readme.txt")
wait 500
key Space Back
wait 300
key Ctrl+S
wait 500
documents-dump $(winpath "$d/utf8.txt")
screenshot $(winpath "$d/utf8.bmp")
tree-click /Hello
menu 生成/生成
wait 800
dump $(winpath "$d/built.txt")
tree-dblclick /Hello/代码
wait 300
tree-dblclick /Hello/代码/main.zmp
wait 500
key Ctrl+End
type //edited
tree-click /Hello/代码/main.zmp
key F2
wait 300
type-focus 主程序.zmp
key Enter
wait 500
documents-dump $(winpath "$d/renamed.txt")
dump $(winpath "$d/renamed-view.txt")
screenshot $(winpath "$d/renamed.bmp")
key Ctrl+S
wait 300
tree-click /Hello
key F7
wait 1000
dump $(winpath "$d/compiled.txt")
menu 生成/链接
wait 800
dump $(winpath "$d/linked.txt")
quit
SCRIPT
drun edit
dran edit "the edit, rename and build steps ran"
if cmp -s "$d/readme.orig" "$d/cwd/readme.txt"; then
  ok "ZLIDE data: a UTF-8 file typed in and saved unchanged keeps every byte"
else
  fail "ZLIDE data: the UTF-8 file changed on save: $(od -c "$d/cwd/readme.txt" | head -n 3)"
fi
dhas "$d/utf8.txt" 'readme.txt modified=0 encoding=1 exact=1' "the UTF-8 file is read as UTF-8, saved and not modified"
dhas "$d/utf8.txt" 'title=ZLIDE - [readme.txt]' "the frame's title names the active document"
dhas "$d/built.txt" '正在链接...' "生成 compiles and links"
dhas "$d/renamed.txt" "path=$(winpath "$H/代码/主程序.zmp") title=主程序.zmp modified=1" \
  "the renamed open file's document has the new path and keeps its edits"
dhas "$d/renamed.txt" 'title=ZLIDE - [主程序.zmp]' "the frame's title follows the rename"
dhas "$d/renamed-view.txt" 'tabs=readme.txt,主程序.zmp*' "the tab shows the new name"
if [ -f "$H/代码/主程序.zmp" ] && [ ! -e "$H/代码/main.zmp" ] && grep -q '//edited' "$H/代码/主程序.zmp"; then
  ok "ZLIDE data: Ctrl+S after the rename writes the edits into the renamed file"
else
  fail "ZLIDE data: the edits did not reach 主程序.zmp ($(ls "$H/代码"))"
fi
dhas "$d/compiled.txt" '与源文件不符' "F7 after the rename compiles every source into new debug data"
[ ! -e "$obj/main.obj" ] && [ -f "$obj/主程序.obj" ] &&
  ok "ZLIDE data: the renamed source's old object is gone" || fail "ZLIDE data: objects after the rename: $(ls "$obj")"
if iconv -f GBK -t UTF-8 "$zdb" 2>/dev/null | grep -aq '主程序.zmp' && ! grep -aq 'main.zmp' "$zdb"; then
  ok "ZLIDE data: the debug data names the renamed source only"
else
  fail "ZLIDE data: the debug data does not match the sources"
fi
dhas "$app/zasm/link_record.txt" 'arg 主程序.obj' "the link takes the renamed source's object"
dlacks "$app/zasm/link_record.txt" 'main.obj' "the link does not take the old object"

# Second start: F7 with the debug data deleted, a failing link, 关闭所有
# with Yes, a new form window's properties.
rm -f "$zdb"
printf 'lld-link: error: duplicate symbol: _start@0\n' >"$app/zasm/link_fails.txt"
cat >"$d/close.script" <<SCRIPT
wait-for tree /Hello/代码/主程序.zmp
tree-dblclick /Hello/代码
wait 300
tree-click /Hello
key F7
wait 1000
dump $(winpath "$d/zdb.txt")
menu 生成/链接
wait 800
dump $(winpath "$d/linkfail.txt")
screenshot $(winpath "$d/linkfail.bmp")
tree-dblclick /Hello/代码/主程序.zmp
wait 500
key Ctrl+End
type //closed
key Ctrl+N
wait 500
modal-pick 100 Z语言代码
modal-click 1
wait 500
type //new
answer yes
tab-rclick 0
popup 关闭所有
wait 800
file-dialog new.zmp
wait 800
documents-dump $(winpath "$d/closed.txt")
key Ctrl+N
wait 500
modal-pick 100 Z界面描述编辑
modal-click 1
wait 800
menu 添加窗口/重叠式窗口
wait 500
form-props-dump $(winpath "$d/form.txt")
form-prop-click 外观/标题
wait 300
key End Back
type-focus 9
key Enter
wait 300
form-props-dump $(winpath "$d/form-enter.txt")
screenshot $(winpath "$d/form.bmp")
quit
SCRIPT
drun close
dran close "the debug data, link and close-all steps ran"
[ -f "$zdb" ] && ok "ZLIDE data: F7 after the debug data was deleted writes it again" ||
  fail "ZLIDE data: F7 wrote no $zdb"
dhas "$d/linkfail.txt" 'duplicate symbol: _start@0' "a failed link shows the linker's own output"
dhas "$d/linkfail.txt" '程序链接失败 (链接器退出码 3)' "a failed link shows the linker's exit code"
dhas "$d/close.script.log" '关闭所有文档,保存所有修改过的文件?' "关闭所有 asks once"
grep -q '//closed' "$H/代码/主程序.zmp" 2>/dev/null &&
  ok "ZLIDE data: 关闭所有 with Yes saves the modified file" || fail "ZLIDE data: 主程序.zmp lost its edit"
# The bare name went into the folder the dialog started in: the project's.
grep -q '//new' "$H/new.zmp" 2>/dev/null &&
  ok "ZLIDE data: 关闭所有 with Yes saves the new document through Save As, which starts in the project's folder" ||
  fail "ZLIDE data: no Hello\\new.zmp with the new text ($(ls "$H" "$d/cwd"))"
dlacks "$d/closed.txt" 'document path' "every saved document is closed"
dhas "$d/form.txt" '3.0 坐标X | number -10000..10000 | 20 |' "a new form window's properties show X 20"
dhas "$d/form.txt" '3.1 坐标Y | number -10000..10000 | 20 |' "a new form window's properties show Y 20"
dhas "$d/form.txt" '3.2 宽度 | number 123..10000 | 480 |' "a new form window's properties show the width 480"
dhas "$d/form.txt" '3.3 高度 | number 34..10000 | 380 |' "a new form window's properties show the height 380"
dhas "$d/form-enter.txt" '1.0 标题 | text | 窗口9 |' "Enter commits a value typed into the properties grid"

# Third start, another solution with two projects and a stored start-up
# index that names neither: F5 says why nothing starts; an open, modified
# file dragged onto a folder keeps its document; an open file deleted from
# the tree closes its document; a file with bytes that cannot be read back
# is not saved over, while text whose GBK bytes happen to be UTF-8 is
# saved; 关闭所有 with Yes keeps that document open, and Cancel
# in its Save As dialog keeps the new document open with its text; a
# project whose folder is missing is named when the solution opens and
# stays in the solution file; Save As with a bare name adds the chosen
# filter's extension (a code file and a form).
if ! run "$d/sln2.out" "$ZT_WS" new-solution "$(winpath "$d/cwd")" T ||
   ! run "$d/a.out" "$ZT_WS" new-project "$(winpath "$d/cwd/T/T.zsl")" A 102 ||
   ! run "$d/b.out" "$ZT_WS" new-project "$(winpath "$d/cwd/T/T.zsl")" B 102 ||
   ! run "$d/c.out" "$ZT_WS" new-project "$(winpath "$d/cwd/T/T.zsl")" C 102; then
  fail "ZLIDE data: zt_ws.exe could not make the second solution"
  return 0
fi
# Project C's folder is missing while the solution is open: the opening says
# so, and C stays in the solution file.
mv "$d/cwd/T/C" "$d/cwd/C.away"
if ! python3 - "$d/cwd/T/T.zsl" <<'PY'
import re, sys
path = sys.argv[1]
tag = "启动工程序号".encode("gbk")
data = open(path, "rb").read()
data, n = re.subn(b"(<" + tag + b">)[^<]*(</" + tag + b">)", lambda m: m.group(1) + b"7" + m.group(2), data)
open(path, "wb").write(data)
sys.exit(0 if n else 1)
PY
then
  fail "ZLIDE data: T.zsl has no start-up index to change"
  return 0
fi
A=$d/cwd/T/A
mkdir -p "$A/代码/sub"
printf '//a\r\n' >"$A/代码/a.zmp"
printf '//b\r\n' >"$A/代码/b.zmp"
# An ASCII file: 茅台's GBK bytes (C3 A9 CC A8) would read back as UTF-8.
printf 'int32 x; // ' >"$d/cwd/ascii.zmp"
# Bytes that are neither UTF-8 nor GBK: the file is not saved over.
printf 'ok\x80\xff\x92\nend\n' >"$d/cwd/bad.txt"
cp "$d/cwd/bad.txt" "$d/bad.orig"
cat >"$d/more.script" <<SCRIPT
wait-for tree /A/代码/a.zmp
key Ctrl+O
file-dialog $(winpath "$d/cwd/bad.txt")
wait 500
type x
key Ctrl+S
wait 500
key F5
wait 500
dump $(winpath "$d/f5.txt")
tree-dblclick /A/代码
wait 300
tree-dblclick /A/代码/a.zmp
wait 500
key Ctrl+End
type //moved
tree-press /A/代码/a.zmp
wait 250
tree-move-to /A/代码/sub
tree-move-to /A/代码/sub
tree-release
wait-for tree /A/代码/sub/a.zmp
documents-dump $(winpath "$d/moved.txt")
key Ctrl+S
wait 300
tree-dblclick /A/代码/b.zmp
wait 500
answer yes
tree-rclick /A/代码/b.zmp
popup 删除
wait 500
documents-dump $(winpath "$d/deleted.txt")
key Ctrl+N
wait 500
modal-pick 100 Z语言代码
modal-click 1
wait 500
type //unsaved
answer yes
tab-rclick 0
popup 关闭所有
wait 800
modal-click 2
wait 500
documents-dump $(winpath "$d/cancelled.txt")
screenshot $(winpath "$d/cancelled.bmp")
tree-rclick /A/代码
popup 新建文件
wait 800
dlg-text 1005 这是一个名字很长很长很长很长很长很长很长很长很长很长很长很长的代码文件
dlg-ok
wait 800
dump $(winpath "$d/longname.txt")
key Ctrl+N
wait 500
modal-pick 100 Z语言代码
modal-click 1
wait 500
type //bare
key Ctrl+S
wait 500
file-dialog $(winpath "$A/代码/bare")
wait 500
key Ctrl+N
wait 500
modal-pick 100 Z界面描述编辑
modal-click 1
wait 800
key Ctrl+S
wait 500
file-dialog $(winpath "$A/代码/主窗体")
wait 500
documents-dump $(winpath "$d/bare.txt")
key Ctrl+O
file-dialog $(winpath "$d/cwd/ascii.zmp")
wait 500
key Ctrl+End
type 茅台
key Ctrl+S
wait 500
quit
SCRIPT
(cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/more.script")" timeout 240 "$WINE" "$app/ZLIDE.exe" \
   "$(winpath "$d/cwd/T/T.zsl")" >"$d/more.stdout" 2>&1)
dran more "the start-up, drag, delete and cancel steps ran"
dhas "$d/f5.txt" '没有启动工程' "F5 without a start-up project says so in the output"
dhas "$d/moved.txt" "path=$(winpath "$A/代码/sub/a.zmp") title=a.zmp modified=1" \
  "a dragged open file's document follows it with its edits"
grep -q '//moved' "$A/代码/sub/a.zmp" 2>/dev/null && [ ! -e "$A/代码/a.zmp" ] &&
  ok "ZLIDE data: Ctrl+S after the drag writes the moved file" || fail "ZLIDE data: the edits did not reach sub\\a.zmp"
[ ! -e "$A/代码/b.zmp" ] && ok "ZLIDE data: 删除 deleted b.zmp" || fail "ZLIDE data: b.zmp is still there"
dlacks "$d/deleted.txt" 'b.zmp' "deleting an open file closes its document"
dhas "$d/cancelled.txt" 'title=Z语言代码1 modified=1' "Cancel in 关闭所有's Save As keeps the new document open and modified"
dhas "$d/more.script.log" '文件中有按其编码不能读出的字节' "saving a file with unreadable bytes is refused with a message"
cmp -s "$d/bad.orig" "$d/cwd/bad.txt" && ok "ZLIDE data: the file with unreadable bytes keeps every byte" ||
  fail "ZLIDE data: the file with unreadable bytes was changed"
dhas "$d/cancelled.txt" 'title=bad.txt modified=1' "关闭所有 with Yes keeps a document whose save failed open and modified"
dhas "$d/longname.txt" '      这是一个名字很长很长很长很长很长很长很长很长很长很长很长很长的代码文件.zmp [kind 4' \
  "a long new file name keeps its extension"
dhas "$d/more.script.log" "以下工程无法读取" "opening a solution whose project folder is missing says so"
dhas "$d/more.script.log" "$(winpath "$d/cwd/T/C/C.zpr")" "the message names the project that could not be read"
grep -q 'C.zpr' "$d/cwd/T/T.zsl" 2>/dev/null && grep -q 'B.zpr' "$d/cwd/T/T.zsl" &&
  ok "ZLIDE data: closing keeps the unread project in the solution file" ||
  fail "ZLIDE data: T.zsl lost a project: $(iconv -f GBK -t UTF-8 "$d/cwd/T/T.zsl" | tr -d '\r\n' | head -c 600)"
dlacks "$d/more.script.log" '不能用系统代码页表示' "text whose GBK bytes read back as UTF-8 is not refused"
[ "$(od -An -tx1 "$d/cwd/ascii.zmp" | tr -d ' \n')" = "$(printf 'int32 x; // ' | od -An -tx1 | tr -d ' \n')c3a9cca8" ] &&
  ok "ZLIDE data: 茅台 typed into the ASCII file is saved as its GBK bytes" ||
  fail "ZLIDE data: the ASCII file after the save: $(od -c "$d/cwd/ascii.zmp" | head -n 2)"
grep -q '//bare' "$A/代码/bare.zmp" 2>/dev/null && [ ! -e "$A/代码/bare" ] &&
  ok "ZLIDE data: Save As with a bare name adds the code filter's extension" ||
  fail "ZLIDE data: no bare.zmp after Save As with a bare name ($(ls "$A/代码"))"
[ -f "$A/代码/主窗体.zfl" ] && [ ! -e "$A/代码/主窗体" ] &&
  ok "ZLIDE data: Save As of a form with a bare name adds .zfl" ||
  fail "ZLIDE data: no 主窗体.zfl after the form's Save As ($(ls "$A/代码"))"
for shot in utf8 renamed linkfail form cancelled; do
  [ -f "$d/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$d/$shot.bmp" "$d/$shot.png" 2>/dev/null
done
zlide_windows "$d" "ZLIDE data"
