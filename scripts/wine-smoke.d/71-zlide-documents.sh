# ZLIDE's documents as a person meets them, in one program start at
# 1280x1024, through the menus, keys, tree and tabs: a project kept in the
# solution whose folder is missing shows in the tree marked unavailable and
# 移除工程 on it takes it out of the solution; Save As of a file starts in
# that file's folder; Save As onto a file another tab holds (是 to replace)
# asks about that tab's changes, Cancel keeps both, No closes that tab so
# that one tab stands for the file and a later save cannot write its old
# text over; ten documents open: the 窗口 menu lists and checks the active
# tenth as its ninth entry (six of them are then closed from their tabs and
# 文件 > 关闭, so that the form's tab has room in the strip, however wide
# the panes beside it came out); a reopened form's properties pane shows the
# control its handles mark, shows nothing (an empty object selector above
# empty grids) while a code file is active or once the form is closed, and
# the form's selection again when the form is active; a code-page file whose bytes
# happen to be UTF-8 (// 注) is saved with its code-page bytes, a word in
# the status bar and the whole notice in a box; no command of the frame is
# registered twice.
. "$repo/scripts/wine-smoke.d/zlide.common"
zfldll=$build/zml/zfl.dll
if [ ! -f "$zfldll" ] || [ ! -f "$ZT_WS" ]; then
  echo "wine-smoke: SKIPPED: zfl.dll or zt_ws.exe is not built"
  return 0
fi
dc=$work/zlide-documents
zlide_setup "$dc" "the documents check" || return 0
mkdir -p "$dc/app/zml" "$dc/cwd"
cp "$zfldll" "$dc/app/zml/"
w() { winpath "$dc/$1"; }
if ! run "$dc/sln.out" "$ZT_WS" new-solution "$(winpath "$dc/cwd")" T ||
   ! run "$dc/a.out" "$ZT_WS" new-project "$(winpath "$dc/cwd/T/T.zsl")" A 102 ||
   ! run "$dc/c.out" "$ZT_WS" new-project "$(winpath "$dc/cwd/T/T.zsl")" C 102; then
  fail "ZLIDE documents: zt_ws.exe could not make the solution: $(head -n 3 "$dc/sln.out" "$dc/a.out" "$dc/c.out")"
  return 0
fi
mv "$dc/cwd/T/C" "$dc/cwd/C.away"
A=$dc/cwd/T/A
mkdir -p "$A/代码"
for f in a b c d e f g h i j; do printf '// %s\r\n' "$f" >"$A/代码/$f.zmp"; done
printf '<LanguageType = 2>\r\n窗口 窗口1<类型=2/*重叠式窗口*/,标题="窗口1",边框=1,客户区风格=0,背景类型=0,坐标X=20,坐标Y=20,宽度=480,高度=380>\r\n{\r\n    层 第一层\r\n    {\r\n        控件 按钮1<类型=3/*按钮*/,标题="按钮",坐标X=40,坐标Y=30,宽度=60,高度=30>\r\n        控件 按钮2<类型=3/*按钮*/,标题="按钮",坐标X=40,坐标Y=90,宽度=60,高度=30>\r\n    }\r\n}' |
  iconv -f UTF-8 -t GBK >"$A/form.zfl"
printf 'int32 x; // ' >"$dc/cwd/ascii.zmp"
cat >"$dc/docs.script" <<SCRIPT
wait-for tree /A/代码
window-size 1280 1024
dump $(w opened.txt)
tree-rclick /C (不可用)
popup 移除工程
wait 300
dump $(w removed.txt)
tree-dblclick /A/代码
wait 300
tree-dblclick /A/代码/a.zmp
wait 500
menu 文件/另存为
wait 800
file-dialog-folder $(w saveas-folder.txt)
file-dialog copy.zmp
wait 800
tree-dblclick /A/代码/b.zmp
wait 500
key Ctrl+End
type //b-edit
tab-click copy.zmp
wait 300
key Ctrl+End
type //saveas
answer cancel
menu 文件/另存为
wait 800
file-dialog-replace $(winpath "$A/代码/b.zmp")
wait 800
modal-click 6
wait 800
documents-dump $(w cancelled.txt)
answer no
menu 文件/另存为
wait 800
file-dialog-replace $(winpath "$A/代码/b.zmp")
wait 800
modal-click 6
wait 800
documents-dump $(w replaced.txt)
key Ctrl+S
wait 300
tree-dblclick /A/代码/c.zmp
tree-dblclick /A/代码/d.zmp
tree-dblclick /A/代码/e.zmp
tree-dblclick /A/代码/f.zmp
tree-dblclick /A/代码/g.zmp
tree-dblclick /A/代码/h.zmp
tree-dblclick /A/代码/i.zmp
tree-dblclick /A/代码/j.zmp
wait 500
menu-checked 窗口
key Ctrl+O
wait 800
file-dialog $(winpath "$dc/cwd/ascii.zmp")
wait 1000
key Ctrl+End
type 注
key Ctrl+S
wait 500
dump $(w codepage.txt)
menu-checked 窗口
menu 窗口/1 b.zmp
wait 500
dump $(w picked.txt)
tab-click c.zmp
menu 文件/关闭
tab-click d.zmp
menu 文件/关闭
tab-click e.zmp
menu 文件/关闭
tab-click f.zmp
menu 文件/关闭
tab-click g.zmp
menu 文件/关闭
tab-click h.zmp
menu 文件/关闭
wait 300
tree-dblclick /A/form.zfl
wait-for tab form.zfl
wait 500
form-dump $(w form.txt)
form-props-dump $(w form-props.txt)
screenshot $(w form.bmp)
tab-click j.zmp
wait 500
form-props-dump $(w code-props.txt)
screenshot $(w code.bmp)
tab-click form.zfl
wait 500
form-props-dump $(w form-again.txt)
screenshot $(w form-again.bmp)
menu 文件/关闭
wait 500
form-props-dump $(w form-closed.txt)
screenshot $(w form-closed.bmp)
quit
SCRIPT
(cd "$dc/cwd" && ZLIDE_TEST_SCRIPT="$(w docs.script)" timeout 150 "$WINE" "$dc/app/ZLIDE.exe" \
   "$(winpath "$dc/cwd/T/T.zsl")" >"$dc/docs.stdout" 2>&1)
log=$dc/docs.script.log
for b in "$dc"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
dc_has() {  # FILE TEXT CHECK (fixed text)
  if grep -qF -- "$2" "$dc/$1" 2>/dev/null; then ok "ZLIDE documents: $3"; else fail "ZLIDE documents: $3 (no '$2' in $1)"; fi
}
dc_lacks() {  # FILE TEXT CHECK
  if [ -f "$dc/$1" ] && ! grep -qF -- "$2" "$dc/$1"; then ok "ZLIDE documents: $3"; else fail "ZLIDE documents: $3 ('$2' in $1)"; fi
}
if [ ! -f "$dc/form-closed.txt" ]; then
  fail "ZLIDE documents: the session did not finish: $(grep FAIL "$log" 2>/dev/null | head -3) $(tail -3 "$dc/docs.stdout")"
  return 0
fi
if grep -q FAIL "$log"; then
  fail "ZLIDE documents: failed steps: $(grep FAIL "$log" | head -5 | tr '\n' '|')"
else
  ok "ZLIDE documents: every step ran through the menus, keys, tree and tabs"
fi
# 9: the unavailable project.
dc_has opened.txt '  C (不可用) [kind 5' "a project whose folder is missing shows in the tree, marked unavailable"
dc_lacks removed.txt 'C (不可用)' "移除工程 on it takes it out of the tree"
if grep -q 'A.zpr' "$dc/cwd/T/T.zsl" && ! grep -q 'C.zpr' "$dc/cwd/T/T.zsl"; then
  ok "ZLIDE documents: the removed project leaves the solution file"
else
  fail "ZLIDE documents: T.zsl after 移除工程: $(iconv -f GBK -t UTF-8 "$dc/cwd/T/T.zsl" | tr -d '\r\n' | head -c 400)"
fi
dc_has removed.txt '[commands]' "the dump lists the commands registered twice"
if grep -qx 'registered-twice=' "$dc/removed.txt"; then
  ok "ZLIDE documents: no command of the frame or the explorer is registered twice"
else
  fail "ZLIDE documents: commands registered twice: $(grep '^registered-twice=' "$dc/removed.txt")"
fi
# 11: Save As starts in the file's folder.
dc_has saveas-folder.txt "$(winpath "$A/代码")" "Save As of a file starts in that file's folder"
grep -q '// a' "$A/代码/copy.zmp" 2>/dev/null && ok "ZLIDE documents: a bare name in that Save As lands beside the file" ||
  fail "ZLIDE documents: no 代码\\copy.zmp after Save As ($(ls "$A/代码" "$A" | tr '\n' ' '))"
# 1: Save As onto a file another tab holds.
dc_has cancelled.txt 'title=b.zmp modified=1' "Cancel to the other tab's question keeps it open and modified"
dc_has cancelled.txt 'title=copy.zmp modified=1' "and cancels the Save As"
dc_has cancelled.txt "path=$(winpath "$A/代码/copy.zmp") title=copy.zmp" "the document keeps its own file"
dc_has replaced.txt "path=$(winpath "$A/代码/b.zmp") title=b.zmp modified=0" "Save As onto b.zmp takes its place"
if [ "$(grep -c 'title=b.zmp' "$dc/replaced.txt")" = 1 ] && ! grep -q 'title=copy.zmp' "$dc/replaced.txt"; then
  ok "ZLIDE documents: the other tab of b.zmp closed: one tab stands for the file"
else
  fail "ZLIDE documents: documents after the Save As: $(grep '^document' "$dc/replaced.txt" | tr '\n' '|')"
fi
if grep -q '//saveas' "$A/代码/b.zmp" && ! grep -q '//b-edit' "$A/代码/b.zmp"; then
  ok "ZLIDE documents: b.zmp holds the saved text, and a save after it keeps it"
else
  fail "ZLIDE documents: b.zmp after Save As and Ctrl+S: $(head -c 200 "$A/代码/b.zmp")"
fi
# 8: the active tenth document in the 窗口 menu.
if grep -qE '^CHECKED .*\|\*9 j.zmp($|\|)' "$log"; then
  ok "ZLIDE documents: the 窗口 menu checks the active ninth document"
else
  fail "ZLIDE documents: the 窗口 menu with nine documents: $(grep -m1 '^CHECKED' "$log")"
fi
if grep -qE '^CHECKED .*\|\*9 ascii.zmp($|\|)' "$log"; then
  ok "ZLIDE documents: the 窗口 menu lists the active tenth document as its ninth entry, checked"
else
  fail "ZLIDE documents: the 窗口 menu with ten documents: $(grep '^CHECKED' "$log")"
fi
dc_has picked.txt "path=$(winpath "$A/代码/b.zmp")" "choosing 1 b.zmp in that menu activates b.zmp"
if [ "$(grep '^CHECKED' "$log" | tail -n 1 | tr '|' '\n' | grep -cE '^\*?[1-9] ')" = 9 ]; then
  ok "ZLIDE documents: it lists nine documents"
else
  fail "ZLIDE documents: the 窗口 menu lists other than nine documents: $(grep '^CHECKED' "$log")"
fi
# 2: code-page bytes that read as UTF-8 are saved, with a word in the status bar.
if [ "$(od -An -tx1 "$dc/cwd/ascii.zmp" | tr -d ' \n')" = "$(printf 'int32 x; // ' | od -An -tx1 | tr -d ' \n')d7a2" ]; then
  ok "ZLIDE documents: // 注 in a code-page file is saved as its code-page bytes"
else
  fail "ZLIDE documents: ascii.zmp after the save: $(od -c "$dc/cwd/ascii.zmp" | head -n 2)"
fi
dc_has codepage.txt '再打开时会显示为其他字符' "the status bar says the file will show as other characters when reopened"
dc_lacks codepage.txt '没有保存' "no message refuses that save"
if grep -A1 '^MESSAGEBOX ZLIDE|.*ascii.zmp$' "$log" | grep -qF '已按系统代码页保存。其中的字节恰好也是 UTF-8，再打开这个文件时，编辑器会把它们显示为其他字符；编译器读到的仍是保存的文字。'; then
  ok "ZLIDE documents: a box above the frame says it whole, naming the file"
else
  fail "ZLIDE documents: no box about the code-page bytes: $(grep -A1 '^MESSAGEBOX' "$log" | tr '\n' '|')"
fi
# 10: the properties pane follows the selection and the active document.
dc_has form.txt 'control 按钮2 type=3' "the form reopens with its two buttons"
dc_has form.txt 'selected=1' "a reopened form's last control carries the selection handles"
dc_has form-props.txt 'shownKind=2' "the properties pane shows that control, not the window"
dc_has form-props.txt '按钮2' "it shows the selected 按钮2"
dc_has code-props.txt 'shownKind=0' "with a code file active the pane shows no form properties"
dc_has form-again.txt 'shownKind=2' "the form active again shows its selection's properties"
dc_has form-again.txt '按钮2' "the same control as before"
# The object selector reads 窗口属性 only while a form object is shown.
dc_line() {  # FILE LINE CHECK (the whole line)
  if grep -qxF -- "$2" "$dc/$1" 2>/dev/null; then ok "ZLIDE documents: $3"; else
    fail "ZLIDE documents: $3 (no line '$2' in $1: $(grep '^combo' "$dc/$1" 2>/dev/null))"; fi
}
dc_line form-props.txt 'combo=窗口属性' "the reopened form's pane reads 窗口属性 in its object selector"
dc_line code-props.txt 'combo=' "with a code file active the object selector is empty"
dc_line form-again.txt 'combo=窗口属性' "the form active again reads 窗口属性 there"
dc_has form-closed.txt 'shownKind=0' "the form closed, the pane shows nothing of it"
dc_line form-closed.txt 'combo=' "and its object selector is empty"
zlide_windows "$dc" "ZLIDE documents"
