# ZLIDE.exe driven only as a person drives it: main menu items, the solution
# tree's popup menus, keys and toolbar buttons through the test hook's
# person-like verbs (menu, popup, key, toolbar, tree-rclick, ...). A greyed
# or missing item fails the step, so a command that is disabled or routed
# nowhere cannot pass.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe or SciLexer.dll is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-smoke: SKIPPED: the ZLIDE user checks need an X display"
  return 0
fi
wine_wait
u=$work/zlide-user
rm -rf "$u"
uapp=$u/app
mkdir -p "$uapp/zml/config" "$uapp/zasm/config" "$u/cwd"
cp "$zlide" "$scidll" "$uapp/"
[ -f "$build/zml/zfl.dll" ] && cp "$build/zml/zfl.dll" "$uapp/zml/"
for lang in zasm zml; do
  cp "$repo/ide/scilexer/config/$lang/"*.zhc "$uapp/$lang/config/"
  cp -r "$repo/ide/scilexer/config/$lang/Template" "$uapp/$lang/"
done
# user_run NAME ARGS...: ZLIDE.exe with the script $u/NAME.script; log $u/NAME.script.log.
user_run() {
  local name=$1
  shift
  (cd "$u/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$u/$name.script")" timeout 180 "$WINE" "$uapp/ZLIDE.exe" "$@" \
     >"$u/$name.stdout" 2>&1)
}
uhas() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE user: $3"; else fail "ZLIDE user: $3 (no '$2' in $1)"; fi
}
uhasnt() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then fail "ZLIDE user: $3 ('$2' in $1)"; else ok "ZLIDE user: $3"; fi
}
# no_fail NAME CHECK: every step of the script ran without a FAIL.
no_fail() {
  if [ -f "$u/$1.script.log" ] && ! grep -qF 'FAIL' "$u/$1.script.log"; then ok "ZLIDE user: $2"; else
    fail "ZLIDE user: $2 ($(grep -F FAIL "$u/$1.script.log" 2>/dev/null | head -n 3))"; fi
}
ucwd=$(winpath "$u/cwd")
US=$u/cwd/S
UH=$US/Hello

# 1. The solution tree's popup menus: a solution, a project and a file made
# through them; a folder, rename, properties, build and remove.
cat >"$u/tree.script" <<SCRIPT
wait 1500
menu 文件/新建方案
wait 800
dlg-text 1009 $ucwd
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
tree-rclick /Hello
popup 新建文件
wait 800
dlg-text 1005 main
dlg-ok
wait 800
dump $(winpath "$u/tree1.txt")
tree-rclick /Hello
popup 新建文件夹
wait 500
dump $(winpath "$u/tree2.txt")
tree-rclick /Hello
popup 属性
wait 800
dlg-dump $(winpath "$u/props.txt")
dlg-cancel
wait 500
tree-rclick /Hello
popup 生成
wait 3000
dump $(winpath "$u/tree3.txt")
tree-rclick /Hello
popup 重新生成
wait 3000
tree-rclick /Hello
popup 设为启动项目
wait 300
tree-rclick /Hello
popup 刷新
wait 300
tree-rclick /Hello
popup 移除工程
wait 800
dump $(winpath "$u/tree4.txt")
quit
SCRIPT
user_run tree
no_fail tree "every popup-menu step of the solution tree ran (no item greyed or missing)"
[ -f "$US/S.zsl" ] && ok "ZLIDE user: 文件/新建方案 makes S.zsl" || fail "ZLIDE user: 文件/新建方案 made no S.zsl"
[ -f "$UH/Hello.zpr" ] && ok "ZLIDE user: the solution's 新建工程 makes Hello.zpr" || fail "ZLIDE user: no Hello.zpr"
[ -f "$UH/main.zmp" ] && ok "ZLIDE user: the project's 新建文件 makes main.zmp" || fail "ZLIDE user: no main.zmp ($(ls "$UH" 2>/dev/null | tr '\n' ' '))"
uhas "$u/tree2.txt" '新建文件夹' "the project's 新建文件夹 adds a folder"
uhas "$u/props.txt" 'dialog=' "the project's 属性 opens the properties dialog"
uhasnt "$u/props.txt" 'dialog=none' "the project's 属性 opens the properties dialog"
uhas "$u/props.txt" 'centred=1' "the properties dialog opens centred on the frame"
uhas "$u/tree3.txt" 'Z语言编译报告' "the project's 生成 starts a build"
uhas "$u/tree3.txt" '  Hello [kind' "the project is in the tree before 移除工程"
uhasnt "$u/tree4.txt" '  Hello [kind' "the project's 移除工程 removes it from the tree"

# 2. Documents of every kind: a new form by Ctrl+N, saved by Ctrl+S (which
# asks for a name), closed by 文件/关闭, opened again by 文件/打开 (not
# modified), saved by 文件/保存 and 文件/另存为; a new code file likewise.
if [ -f "$uapp/zml/zfl.dll" ]; then
cat >"$u/docs.script" <<SCRIPT
wait 1500
key Ctrl+N
wait 500
modal-pick 100 Z界面描述编辑
modal-click 1
wait 800
dump $(winpath "$u/docs_new.txt")
menu 添加窗口/重叠式窗口
wait 500
key Ctrl+S
wait 800
file-dialog $(winpath "$u/cwd/f1.zfl")
wait 800
dump $(winpath "$u/docs_saved.txt")
menu 文件/关闭
wait 500
dump $(winpath "$u/docs_closed.txt")
menu 文件/打开
wait 800
file-dialog $(winpath "$u/cwd/f1.zfl")
wait 1500
dump $(winpath "$u/docs_reopened.txt")
menu 添加窗口/重叠式窗口
wait 300
menu 文件/保存
wait 500
dump $(winpath "$u/docs_saved2.txt")
menu 文件/另存为
wait 800
file-dialog $(winpath "$u/cwd/f2.zfl")
wait 800
dump $(winpath "$u/docs_saveas.txt")
menu 添加窗口/重叠式窗口
wait 300
answer no
menu 文件/关闭
wait 500
dump $(winpath "$u/docs_closed2.txt")
key Ctrl+N
wait 500
modal-pick 100 Z语言代码
modal-click 1
wait 800
type int a;
menu 文件/另存为
wait 800
file-dialog $(winpath "$u/cwd/c1.zmp")
wait 800
dump $(winpath "$u/docs_code.txt")
menu 文件/关闭
wait 500
dump $(winpath "$u/docs_code_closed.txt")
quit
SCRIPT
user_run docs
no_fail docs "every document step ran through menus and keys"
uhas "$u/docs_new.txt" 'tabs=Z界面描述编辑1 ' "Ctrl+N makes a new form"
uhas "$u/docs_new.txt" 'menu=document' "the new form brings the document menu"
grep -qF '<LanguageType = 2>' "$u/cwd/f1.zfl" 2>/dev/null && ok "ZLIDE user: Ctrl+S saves the new form through the save dialog" \
  || fail "ZLIDE user: Ctrl+S did not write f1.zfl"
uhas "$u/docs_saved.txt" 'tabs=f1.zfl ' "the saved form is named f1.zfl and not modified"
uhas "$u/docs_closed.txt" 'documents=0' "文件/关闭 closes the form"
uhas "$u/docs_reopened.txt" 'tabs=f1.zfl ' "a just-opened form is not modified"
[ "$(iconv -f GBK -t UTF-8 "$u/cwd/f1.zfl" 2>/dev/null | grep -o '窗口 窗口[0-9]' | sort -u | wc -l)" = 2 ] \
  && ok "ZLIDE user: 文件/保存 writes the form's second window" || fail "ZLIDE user: 文件/保存 did not write the second window"
uhas "$u/docs_saved2.txt" 'tabs=f1.zfl ' "文件/保存 clears the modified mark"
[ -f "$u/cwd/f2.zfl" ] && ok "ZLIDE user: 文件/另存为 writes f2.zfl" || fail "ZLIDE user: 文件/另存为 wrote no f2.zfl"
uhas "$u/docs_saveas.txt" 'tabs=f2.zfl ' "文件/另存为 renames the document"
uhas "$u/docs_closed2.txt" 'documents=0' "文件/关闭 of a modified form asks and closes"
uhas "$u/docs_closed2.txt" '保存对 f2.zfl' "文件/关闭 of a modified form asks about saving"
[ -f "$u/cwd/c1.zmp" ] && ok "ZLIDE user: 文件/另存为 writes a new code file" || fail "ZLIDE user: no c1.zmp"
uhas "$u/docs_code.txt" 'lexer=90' "a new code file saved as .zmp takes the language's colours"
uhas "$u/docs_code_closed.txt" 'documents=0' "文件/关闭 closes the code file"
else
  echo "wine-smoke: SKIPPED: zfl.dll is not built (document checks)"
fi

# 3. 文件/退出 with a modified document asks the one close-all question
# (answered No: nothing is written) and no question per document.
printf 'int a;\n' >"$u/cwd/exit.zmp"
cat >"$u/exit.script" <<SCRIPT
wait 1500
menu 文件/打开
wait 800
file-dialog $(winpath "$u/cwd/exit.zmp")
wait 800
type b
answer no
menu 文件/退出
SCRIPT
user_run exit
uhas "$u/exit.script.log" '关闭所有文档,保存所有修改过的文件?' "文件/退出 asks the close-all question"
uhasnt "$u/exit.script.log" '保存对' "文件/退出 asks no question per document after it"
[ "$(cat "$u/cwd/exit.zmp")" = "int a;" ] && ok "ZLIDE user: answering No writes nothing" \
  || fail "ZLIDE user: the document was written after No"
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$u" "ZLIDE user"
