# A form (.zfl) and its companion (.zmh, the user's handler code) stay one
# pair whichever of the two a person renames or moves in the solution tree,
# driven as a person drives ZLIDE (F2, the tree's popup menu, a drag,
# a double click, the events page, Ctrl+S) and judged by the disk:
# - F2 on the companion alone renames its form with it, and the open form's
#   tab follows; a name that would split the pair (not ending in .zmh) is
#   refused with the reason; the popup menu's 重命名 and a drag into a
#   folder carry the form as well;
# - the form's save afterwards merges into the user's code under the new
#   name (no fresh companion of empty handlers is written anywhere);
# - a double click on a form already open brings its tab forward, as for a
#   code file;
# - a handler named like the registration function is told as the form
#   opens, and renamed in the events page its code goes on under the new
#   name.
# Screenshots in $work/pair/. Cost: about 20 s (two ZLIDE starts).
. "$repo/scripts/wine-smoke.d/zlide.common"
if [ ! -f "$ZT_WS" ] || [ ! -f "$build/zml/zfl.dll" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe or zfl.dll is not built"
  return 0
fi
fp=$work/pair
zlide_setup "$fp" "the form pair check" || return 0
app=$fp/app
mkdir -p "$fp/cwd"
zlide_tools "$app"
w() { winpath "$fp/$1"; }
gbk() { iconv -f UTF-8 -t GBK | sed 's/$/\r/' >"$1"; }
u8() { iconv -f GBK -t UTF-8 "$1" 2>/dev/null | tr -d '\r'; }
phas() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "form pair: $3"; else fail "form pair: $3 (no '$2' in ${1#$fp/})"; fi
}
# user_code ZMH WHAT: the companion holds the user's code once and no
# handler with an empty body.
user_code() {
  local text
  text=$(u8 "$1")
  if [ "$(grep -c '整数32 用户值 = 42;' <<<"$text")" = 1 ] && ! grep -q '返回 0;' <<<"$text"; then
    ok "form pair: $2"
  else
    fail "form pair: $2: $(tr '\n' '|' <<<"$text" | head -c 400)"
  fi
}
if ! run "$fp/sln.out" "$ZT_WS" new-solution "$(w cwd)" S ||
   ! run "$fp/proj.out" "$ZT_WS" new-project "$(w cwd/S/S.zsl)" A 102; then
  fail "form pair: zt_ws.exe could not make the solution: $(head -n 3 "$fp/sln.out" "$fp/proj.out")"
  return 0
fi
C=$fp/cwd/S/A/代码
mkdir -p "$C/窗体"
printf '// 用户的代码文件\r\n' | iconv -f UTF-8 -t GBK >"$C/main.zmp"
gbk "$C/form1.zfl" <<'EOF'
<LanguageType = 2>
窗口 窗口1<类型=2/*重叠式窗口*/,标题="旧标题",边框=1,客户区风格=0,背景类型=0,坐标X=10,坐标Y=10,宽度=300,高度=200>
{
    事件映射<0x00000001,窗口1_创建> /*事件_窗口_创建*/
    层 第一层
    {
    }
}
EOF
gbk "$C/form1.zmh" <<'EOF'
函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32
{
    整数32 用户值 = 42;
    返回 用户值;
}
函数 添加界面描述事件处理函数()
{
    界面_添加函数(&"窗口1_创建",窗口1_创建);
}
EOF
# A form of an earlier hand whose handler is named like the registration
# function, its code in the companion.
gbk "$C/reg.zfl" <<'EOF'
<LanguageType = 2>
窗口 窗口1<类型=2/*重叠式窗口*/,标题="注册",边框=1,客户区风格=0,背景类型=0,坐标X=10,坐标Y=10,宽度=300,高度=200>
{
    事件映射<0x00000001,添加界面描述事件处理函数> /*事件_窗口_创建*/
    层 第一层
    {
    }
}
EOF
gbk "$C/reg.zmh" <<'EOF'
函数 添加界面描述事件处理函数(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32
{
    整数32 用户值 = 42;
    返回 用户值;
}
EOF
cat >"$fp/pair.script" <<SCRIPT
wait 1500
window-size 1280 1024
menu 文件/打开方案
wait-for box
file-dialog $(w cwd/S/S.zsl)
wait-for tree /A/代码/form1.zmh
tree-dblclick /A/代码/form1.zfl
wait-for active form1.zfl
tree-click /A/代码/form1.zmh
key F2
wait-for label-edit
type-focus 别名.txt
key Enter
wait-for label-edit
key Escape
tree-click /A/代码/form1.zmh
key F2
wait-for label-edit
type-focus 别名.zmh
key Enter
wait-for tree /A/代码/别名.zfl
documents-dump $(w renamed.txt)
wait 500
tree-click /A/代码/main.zmp
tree-dblclick /A/代码/main.zmp
wait-for active main.zmp
tree-dblclick /A/代码/别名.zfl
wait-for active 别名.zfl
documents-dump $(w forward.txt)
screenshot $(w forward.bmp)
form-activate 窗口1
form-prop-type 外观/标题 改了标题
key Ctrl+S
wait 500
tree-rclick /A/代码/别名.zmh
popup 重命名
wait-for label-edit
type-focus 第二.zmh
key Enter
wait-for tree /A/代码/第二.zfl
tree-press /A/代码/第二.zmh
wait 250
tree-move-to /A/代码/窗体
tree-move-to /A/代码/窗体
tree-release
wait-for tree /A/代码/窗体/第二.zfl
tab-click 第二.zfl
wait-for active 第二.zfl
form-activate 窗口1
form-prop-type 外观/标题 又改了标题
key Ctrl+S
wait 500
documents-dump $(w moved.txt)
dump $(w tree.txt)
quit
SCRIPT
wine_wait
(cd "$fp/cwd" && ZLIDE_TEST_SCRIPT="$(w pair.script)" timeout 180 "$WINE" "$app/ZLIDE.exe" >"$fp/pair.stdout" 2>&1)
log=$fp/pair.script.log
if ! grep -q '^STEP quit' "$log" 2>/dev/null; then
  fail "form pair: the session did not finish: $(grep FAIL "$log" 2>/dev/null | head -3 | tr '\n' '|') (last: $(tail -n 1 "$log" 2>/dev/null))"
elif grep -q FAIL "$log"; then
  fail "form pair: failed steps: $(grep FAIL "$log" | head -5 | tr '\n' '|')"
else
  ok "form pair: every step ran, each after what it waited for"
fi
if grep -A1 '^MESSAGEBOX' "$log" | grep -q '必须是界面文件的名称加 .zmh'; then
  ok "form pair: F2 of the companion to 别名.txt is refused with the reason"
else
  fail "form pair: no refusal of the companion's rename to 别名.txt: $(grep -A1 '^MESSAGEBOX' "$log" | head -n 4 | tr '\n' '|')"
fi
phas "$fp/renamed.txt" '别名.zfl' "F2 on the companion renames its open form's tab along"
[ ! -e "$C/form1.zfl" ] && [ ! -e "$C/form1.zmh" ] && [ ! -e "$C/别名.txt" ] &&
  ok "form pair: after the companion's renames no form1.zfl, form1.zmh or 别名.txt is left" ||
  fail "form pair: files left in 代码: $(ls "$C" | tr '\n' ' ')"
# The frame's title names the active document.
if grep -q '^STEP documents-dump.*forward' "$log" && ! grep -q 'timed out: active 别名.zfl' "$log" &&
   grep -q '^title=.*别名.zfl' "$fp/forward.txt" 2>/dev/null; then
  ok "form pair: a double click on the open form in the tree brings its tab forward"
else
  fail "form pair: the open form's tab after a double click: $(grep -m1 '^title=' "$fp/forward.txt" 2>/dev/null) $(grep 'timed out' "$log" | head -2 | tr '\n' '|')"
fi
[ -f "$C/窗体/第二.zfl" ] && [ -f "$C/窗体/第二.zmh" ] && [ -z "$(ls "$C" | grep -v -x -e 窗体 -e main.zmp -e reg.zfl -e reg.zmh)" ] &&
  ok "form pair: the popup menu's 重命名 and a drag of the companion carry its form" ||
  fail "form pair: after the popup rename and the drag: 代码: $(ls "$C" | tr '\n' ' ') 窗体: $(ls "$C/窗体" | tr '\n' ' ')"
user_code "$C/窗体/第二.zmh" "the form's saves after the companion's renames and move keep the user's code under its new name"
phas "$fp/moved.txt" '第二.zfl' "the open form's tab followed the drag"
u8 "$C/窗体/第二.zfl" >"$fp/second.txt"
phas "$fp/second.txt" '又改了标题' "the form's own save after the moves went to its new place"
# The events page: the handler named like the registration function is
# told as the form opens; renamed there, its code goes on under the name.
cat >"$fp/reg.script" <<SCRIPT
wait 1500
window-size 1280 1024
menu 文件/打开方案
wait-for box
file-dialog $(w cwd/S/S.zsl)
wait-for tree /A/代码/reg.zfl
tree-dblclick /A/代码/reg.zfl
wait-for active reg.zfl
form-activate 窗口1
form-pane 153
form-event 事件_窗口_创建 窗口1_新名
form-pane 152
screenshot $(w events.bmp)
key Ctrl+S
wait 500
quit
SCRIPT
wine_wait
(cd "$fp/cwd" && ZLIDE_TEST_SCRIPT="$(w reg.script)" timeout 180 "$WINE" "$app/ZLIDE.exe" >"$fp/reg.stdout" 2>&1)
rlog=$fp/reg.script.log
grep -q '^STEP quit' "$rlog" 2>/dev/null && ! grep -q FAIL "$rlog" &&
  ok "form pair: the events page's rename ran every step" ||
  fail "form pair: the events page's rename: $(grep FAIL "$rlog" 2>/dev/null | head -3 | tr '\n' '|') (last: $(tail -n 1 "$rlog" 2>/dev/null))"
if grep -A8 '^MESSAGEBOX' "$rlog" | grep -q '添加界面描述事件处理函数 的名称不能使用'; then
  ok "form pair: the handler named like the registration function is told as the form opens"
else
  fail "form pair: no word on opening the form with the registration function's name as a handler: $(grep -A1 '^MESSAGEBOX' "$rlog" | head -n 4 | tr '\n' '|')"
fi
u8 "$C/reg.zmh" >"$fp/reg.txt"
phas "$fp/reg.txt" '函数 窗口1_新名(地址 窗口1地址' "the renamed handler's function is in the companion"
phas "$fp/reg.txt" '函数 添加界面描述事件处理函数()' "the registration function is written anew"
user_code "$C/reg.zmh" "the events page's rename keeps the user's code under the new name"
zlide_windows "$fp" "form pair"
