# A new user's first hour with ZLIDE.exe, by menus, popup menus and keys
# only: a new solution, a project and a file from the tree's popup menus,
# a program typed with a mistake, F7, a double click on the error line, the
# mistake mended, F7 again; then a new form (Ctrl+N), a window, a button
# placed, its caption set in the properties grid, Ctrl+S, closed and opened
# again. The button is placed by handing the canvas the toolbox item's drop
# data, since a real OLE drag does not run under wine.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
zfldll=$build/zml/zfl.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ] || [ ! -f "$zfldll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe, SciLexer.dll or zfl.dll is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-smoke: SKIPPED: the first-hour check needs an X display"
  return 0
fi
wine_wait
fh=$work/zlide-first-hour
rm -rf "$fh"
fapp=$fh/app
mkdir -p "$fapp/zml/language" "$fapp/zml/config" "$fapp/zasm/config" "$fh/cwd"
cp "$zlide" "$scidll" "$fapp/"
cp "$ZML" "$ZMOUNT_DIR/ZMount.dll" "$zfldll" "$fapp/zml/"
cp "$repo/zml/language/default.zic" "$fapp/zml/language/"
cp -r "$build/zml/Include" "$fapp/zml/"
for lang in zasm zml; do
  cp "$repo/ide/scilexer/config/$lang/"*.zhc "$fapp/$lang/config/"
  cp -r "$repo/ide/scilexer/config/$lang/Template" "$fapp/$lang/"
done
cp "$LINK_RECORDER" "$fapp/zasm/link.exe"
fh_has() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE first hour: $3"; else fail "ZLIDE first hour: $3 (no '$2' in $1)"; fi
}
fcwd=$(winpath "$fh/cwd")
cat >"$fh/hour.script" <<SCRIPT
wait 1500
menu 文件/新建方案
wait 800
dlg-text 1009 $fcwd
dlg-text 1005 S
dlg-ok
wait 800
tree-rclick
popup 新建工程
wait 800
dlg-select 1
dlg-text 1005 Hello
dlg-ok
wait 800
tree-rclick /Hello/代码
popup 新建文件
wait 800
dlg-text 1005 main
dlg-ok
wait 800
key Ctrl+End Enter
type .包含文本 <*kernel32.zmh>
key Enter
type 主函数 入口()
key Enter
type {
key Enter
type ExitProcess(0);@@@
key Enter
type }
key Enter
key Ctrl+S
wait 300
tree-click /Hello
key F7
wait 500
dump $(winpath "$fh/built1.txt")
output-dblclick 错误
wait 300
dump $(winpath "$fh/jumped.txt")
key End Back Back Back
key Ctrl+S
wait 300
key F7
wait 500
dump $(winpath "$fh/built2.txt")
screenshot $(winpath "$fh/built2.bmp")
key Ctrl+N
wait 500
modal-pick 100 Z界面描述编辑
modal-click 1
wait 800
menu 添加窗口/重叠式窗口
wait 500
form-drop 502 40 30
form-click 45 35
wait 200
form-prop-type 外观/标题 确定
wait 300
screenshot $(winpath "$fh/form.bmp")
key Ctrl+S
wait 800
file-dialog $(winpath "$fh/cwd/S/Hello/form.zfl")
wait 800
menu 文件/关闭
wait 500
menu 文件/打开
wait 800
file-dialog $(winpath "$fh/cwd/S/Hello/form.zfl")
wait 1500
dump $(winpath "$fh/reopened.txt")
form-dump $(winpath "$fh/form.txt")
screenshot $(winpath "$fh/reopened.bmp")
quit
SCRIPT
(cd "$fh/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$fh/hour.script")" timeout 240 "$WINE" "$fapp/ZLIDE.exe" \
   >"$fh/hour.stdout" 2>&1)
if [ -f "$fh/hour.script.log" ] && ! grep -q FAIL "$fh/hour.script.log"; then
  ok "ZLIDE first hour: every step ran through menus, popup menus and keys"
else
  fail "ZLIDE first hour: $(grep FAIL "$fh/hour.script.log" 2>/dev/null | head -n 3)"
fi
[ -f "$fh/cwd/S/Hello/Hello.zpr" ] && ok "ZLIDE first hour: the project is made" || fail "ZLIDE first hour: no Hello.zpr"
fh_has "$fh/built1.txt" '正在编译工程 Hello' "F7 compiles the new project"
fh_has "$fh/built1.txt" '错误' "the mistake is reported in the output"
fh_has "$fh/jumped.txt" 'caret=5,19' "a double click on the error line puts the caret on the mistake's line"
fh_has "$fh/built2.txt" '---------完成---------' "the second F7 runs to its end"
if sed -n '/^\[output\]/,/^\[messages\]/p' "$fh/built2.txt" 2>/dev/null | grep -q '错误'; then
  fail "ZLIDE first hour: the mended program still has errors: $(sed -n '/^\[output\]/,/^\[messages\]/p' "$fh/built2.txt" | head -n 8)"
else
  ok "ZLIDE first hour: the mended program compiles without errors"
fi
if iconv -f GBK -t UTF-8 "$fh/cwd/S/Hello/form.zfl" 2>/dev/null | grep -q '确定'; then
  ok "ZLIDE first hour: the saved form holds the button's caption"
else
  fail "ZLIDE first hour: the saved form lacks the caption 确定"
fi
fh_has "$fh/reopened.txt" ',form.zfl active=' "the form opens again, not modified"
fh_has "$fh/form.txt" '确定' "the opened form shows the button with its caption"
for shot in built2 form reopened; do
  [ -f "$fh/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$fh/$shot.bmp" "$fh/$shot.png" 2>/dev/null
done
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$fh" "ZLIDE first hour"
