# The form designer and its companion .zmh in ZLIDE.exe under Xvfb, as a
# person uses them: a form whose companion writes its handler with a calling
# convention is opened from the command line and its companion in the code
# editor; in the event grid a keyword (返回) is refused as a handler's name,
# the existing handler is given to a second event and a name with '$' to a
# third; Ctrl+S on the form is refused while the open companion has unsaved
# edits, and after the editor's own Ctrl+S the form's Ctrl+S merges the
# companion (the handler kept once, with its calling convention; one new
# function; one registration per name) and the open editor takes the merged
# text, so that its next Ctrl+S keeps the merge; a menu's items stay in its
# page (deselected, reopened) and numbers beyond a row's range are refused
# where typed; a form whose handler its companion already declares says so
# as it opens, such a name is refused where typed, and 文件/另存为 carries
# the user's handler code to the new companion. Screenshots in
# $work/companion/.
. "$repo/scripts/wine-smoke.d/zlide.common"
zfldll=$build/zml/zfl.dll
if [ ! -f "$zfldll" ]; then
  echo "wine-smoke: SKIPPED: zfl.dll is not built"
  return 0
fi
cz=$work/companion
zlide_setup "$cz" "the companion check" || return 0
mkdir -p "$cz/app/zml/language" "$cz/cwd"
cp "$zfldll" "$cz/app/zml/"
cp "$repo/zml/language/default.zic" "$cz/app/zml/language/"
cp -r "$build/zml/Include" "$cz/app/zml/"
form=$cz/cwd/界面.zfl
zmh=$cz/cwd/界面.zmh
cp "$repo/tests/forms/companions/stdcall-handler.zfl" "$form"
cp "$repo/tests/forms/companions/stdcall-handler.zmh" "$zmh"
chmod u+w "$form" "$zmh"
cat >"$cz/edit.script" <<SCRIPT
wait-for tab 界面.zfl
window-size 1280 1024
open $(winpath "$zmh")
wait-for tab 界面.zmh
key Ctrl+End
type //x
menu 窗口/1 界面.zfl
wait 300
form-activate 窗口1
form-pane 153
form-event 事件_窗口_移动 返回
form-event 事件_窗口_移动 窗口1_创建
form-event 事件_窗口_尺寸改变 a\$b
form-pane 152
key Ctrl+S
wait 300
documents-dump $(winpath "$cz/refused.txt")
menu 窗口/2 界面.zmh
wait 300
key Ctrl+S
wait 300
menu 窗口/1 界面.zfl
wait 300
key Ctrl+S
wait 300
documents-dump $(winpath "$cz/saved.txt")
screenshot $(winpath "$cz/form.bmp")
menu 窗口/2 界面.zmh
wait 300
dump $(winpath "$cz/editor.txt")
screenshot $(winpath "$cz/editor.bmp")
key Ctrl+End
type //y
key Ctrl+S
wait 300
quit
SCRIPT
(cd "$cz/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$cz/edit.script")" timeout 180 "$WINE" "$cz/app/ZLIDE.exe" \
   "$(winpath "$form")" >"$cz/edit.stdout" 2>&1)
log=$cz/edit.script.log
ccheck() {  # FILE PATTERN TEXT
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "companion: $3"; else fail "companion: $3 (no '$2' in $1)"; fi
}
count() { grep -oF -- "$2" "$1" 2>/dev/null | wc -l; }
ccheck "$log" '事件处理函数名“返回”无法使用' "a keyword is refused as a handler's name"
ccheck "$log" '有未保存的修改' "the form's save is refused while its open companion has unsaved edits"
iconv -f GBK -t UTF-8 "$zmh" >"$cz/zmh.txt" 2>/dev/null
iconv -f GBK -t UTF-8 "$form" >"$cz/form.txt" 2>/dev/null
ccheck "$cz/form.txt" '事件映射<0x00000003,窗口1_创建>' "the existing handler serves a second event"
ccheck "$cz/form.txt" '事件映射<0x00000004,a$b>' "a name with '\$' is a handler"
[ "$(count "$cz/zmh.txt" '窗口1_创建(地址')" = 1 ] && [ "$(count "$cz/zmh.txt" '函数 标准调用 窗口1_创建(')" = 1 ] &&
  ok "companion: the handler is kept once, with its calling convention" ||
  fail "companion: the handler is not there once with its calling convention: $(head -c 300 "$cz/zmh.txt")"
[ "$(count "$cz/zmh.txt" '函数 a$b(')" = 1 ] && ok "companion: the new handler has one function" ||
  fail "companion: the new handler has $(count "$cz/zmh.txt" '函数 a$b(') functions"
[ "$(count "$cz/zmh.txt" '界面_添加函数(&"窗口1_创建"')" = 1 ] && [ "$(count "$cz/zmh.txt" '函数 添加界面描述事件处理函数(')" = 1 ] &&
  ok "companion: one registration function, one registration per handler" ||
  fail "companion: registrations repeated: $(grep -c 界面_添加函数 "$cz/zmh.txt")"
ccheck "$cz/zmh.txt" '//x' "the editor's own save came before the merge and stays"
ccheck "$cz/zmh.txt" '//y' "the editor's later save is written"
ccheck "$cz/editor.txt" 'a$b' "the open companion shows the merged text"
grep -q 'path=.*界面.zmh.* modified=0' "$cz/saved.txt" 2>/dev/null &&
  ok "companion: the open companion is unmodified after the form's save" ||
  fail "companion: the open companion after the form's save: $(grep zmh "$cz/saved.txt" 2>/dev/null)"
# A menu's items stay in the pane after the menu is deselected and after
# the form is reopened; 添加子菜单 then takes a name not there yet; an
# item's 标识号 of 70000 and a 坐标X of 99999999999 are refused where typed.
menuform=$cz/cwd/菜单.zfl
cat >"$cz/menu.script" <<SCRIPT
wait 1500
form-new $(winpath "$menuform")
wait 300
menu 添加窗口/重叠式窗口
wait 300
form-drop 527 40 150
form-click 45 155
wait 200
form-prop 子菜单列表/菜单操作 添加子菜单
form-prop 子菜单列表/菜单操作 添加子菜单
form-prop 子菜单列表/子菜单1/标题 文件
form-prop 子菜单列表/子菜单1/标识号 70000
form-prop 位置和大小/坐标X 99999999999
form-click 300 300
wait 200
form-click 45 155
wait 200
form-prop 子菜单列表/菜单操作 添加子菜单
form-props-dump $(winpath "$cz/menu-again.txt")
screenshot $(winpath "$cz/menu-again.bmp")
key Ctrl+S
wait 300
quit
SCRIPT
(cd "$cz/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$cz/menu.script")" timeout 180 "$WINE" "$cz/app/ZLIDE.exe" \
   >"$cz/menu.stdout" 2>&1)
cat >"$cz/reopen.script" <<SCRIPT
wait-for tab 菜单.zfl
form-click 45 155
wait 200
form-props-dump $(winpath "$cz/reopened.txt")
quit
SCRIPT
(cd "$cz/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$cz/reopen.script")" timeout 180 "$WINE" "$cz/app/ZLIDE.exe" \
   "$(winpath "$menuform")" >"$cz/reopen.stdout" 2>&1)
ccheck "$cz/menu.script.log" '标识号”的值无法保存: 70000 不在 0 到 10000 之间' "a menu item's 标识号 of 70000 is refused where typed"
ccheck "$cz/menu.script.log" '坐标X”的值无法保存: “99999999999”不是 32 位整数' "a 坐标X of 99999999999 is refused where typed"
for n in 1 2 3; do
  ccheck "$cz/menu-again.txt" "group 3.$n 子菜单$n" "the menu's item 子菜单$n is in its page after the menu was deselected"
  ccheck "$cz/reopened.txt" "group 3.$n 子菜单$n" "the menu's item 子菜单$n is in its page after the form is reopened"
done
ccheck "$cz/menu-again.txt" '3.1.1 标题 | text | 文件' "an item's title typed before the menu was deselected is shown"
ccheck "$cz/menu-again.txt" '3.1.2 标识号 | number 0..10000 | -1' "the refused 标识号 left the item's value as it was"
iconv -f GBK -t UTF-8 "$menuform" >"$cz/menu.zfl.txt" 2>/dev/null
[ "$(count "$cz/menu.zfl.txt" '控件 子菜单1<')" = 1 ] && [ "$(count "$cz/menu.zfl.txt" '控件 子菜单3<')" = 1 ] &&
  ok "companion: the saved menu names each item once" ||
  fail "companion: the saved menu's items: $(grep -o '控件 子菜单[0-9]*' "$cz/menu.zfl.txt" | tr '\n' ' ')"
# A form with a handler named like its companion's macro says so as it
# opens; in another form a handler named like its companion's macro is
# refused where typed, and 文件/另存为 of that form carries the user's
# handler code to the new name's companion, the old files left as they were.
bad=$cz/cwd/甲.zfl
printf '<LanguageType = 2>\r\n窗口 窗口1<类型=2,坐标X=1,坐标Y=1,宽度=10,高度=10>\r\n{\r\n    事件映射<0x00000001,确定>\r\n    层 第一层\r\n    {\r\n    }\r\n}' |
  iconv -f UTF-8 -t GBK >"$bad"
printf '宏 确定 1\r\n' | iconv -f UTF-8 -t GBK >"$cz/cwd/甲.zmh"
src=$cz/cwd/丙.zfl
cp "$repo/tests/forms/companions/stdcall-handler.zfl" "$src"
{ printf '宏 确定 1\r\n// 用户的代码\r\n' | iconv -f UTF-8 -t GBK; cat "$repo/tests/forms/companions/stdcall-handler.zmh"; } >"$cz/cwd/丙.zmh"
chmod u+w "$src" "$cz/cwd/丙.zmh"
cp "$cz/cwd/丙.zmh" "$cz/丙.zmh.before"
cp "$src" "$cz/丙.zfl.before"
cat >"$cz/saveas.script" <<SCRIPT
wait-for tab 甲.zfl
window-size 1280 1024
open $(winpath "$src")
wait-for tab 丙.zfl
form-activate 窗口1
form-pane 153
form-event 事件_窗口_移动 确定
form-event 事件_窗口_尺寸改变 新处理
form-pane 152
menu 文件/另存为
wait-for box
file-dialog $(winpath "$cz/cwd/丁.zfl")
wait-for tab 丁.zfl
documents-dump $(winpath "$cz/saveas.txt")
quit
SCRIPT
(cd "$cz/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$cz/saveas.script")" timeout 180 "$WINE" "$cz/app/ZLIDE.exe" \
   "$(winpath "$bad")" >"$cz/saveas.stdout" 2>&1)
slog=$cz/saveas.script.log
ccheck "$slog" '中有不能保存的事件处理函数名称' "a form whose handler cannot be saved says so as it opens"
ccheck "$slog" '事件处理函数 确定 的名称不能使用: 事件代码文件' "the opening notice names the handler and why"
ccheck "$slog" '事件处理函数名“确定”无法使用: 事件代码文件' "a handler named like the companion's macro is refused where typed"
iconv -f GBK -t UTF-8 "$cz/cwd/丁.zmh" >"$cz/saveas-zmh.txt" 2>/dev/null
ccheck "$cz/saveas-zmh.txt" '// 用户的代码' "文件/另存为 carries the user's code to the new companion"
ccheck "$cz/saveas-zmh.txt" '函数 标准调用 窗口1_创建(' "the carried handler keeps its calling convention"
ccheck "$cz/saveas-zmh.txt" '函数 新处理(' "the new handler is merged into the carried companion"
cmp -s "$cz/cwd/丙.zmh" "$cz/丙.zmh.before" && cmp -s "$src" "$cz/丙.zfl.before" &&
  ok "companion: 文件/另存为 leaves the old form and companion as they were" ||
  fail "companion: 文件/另存为 changed the old form or companion"
ccheck "$cz/saveas.txt" '丁.zfl' "the saved form is the document 丁.zfl"
for b in form editor menu-again; do
  [ -f "$cz/$b.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$cz/$b.bmp" "$cz/$b.png" 2>/dev/null
done
zlide_windows "$cz" "companion"
