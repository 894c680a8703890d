# A form's handlers renamed, cleared and given back in the events page of
# ZLIDE.exe's properties pane under Xvfb, as a person does it (the pane's
# events button, the row's in-place editor, Ctrl+S), with the user's code
# in the handlers, other code calling some of them and lines of the user's
# in the registration function; judged by the disk after each start:
# - a renamed handler's code goes on under the new name, the one the
#   registration function names; where other code still calls the old name
#   (the user's function) the old name stays as a function that calls the
#   new one; where a second event keeps the old name, the code stays there
#   and the new name calls it; a box says so;
# - a handler cleared and saved keeps its code in the companion; given back,
#   it is registered again with its code, and renamed back its code follows;
# - the user's lines in the registration function stay;
# - the native zml compiles the companion after every start.
# Screenshot in $work/renames/. Cost: about 20 s (two ZLIDE starts).
. "$repo/scripts/wine-smoke.d/zlide.common"
zfldll=$build/zml/zfl.dll
if [ ! -f "$zfldll" ]; then
  echo "wine-smoke: SKIPPED: zfl.dll is not built"
  return 0
fi
hr=$work/renames
zlide_setup "$hr" "the handler renames check" || return 0
mkdir -p "$hr/app/zml/language" "$hr/cwd"
cp "$zfldll" "$hr/app/zml/"
cp "$repo/zml/language/default.zic" "$hr/app/zml/language/"
cp -r "$build/zml/Include" "$hr/app/zml/"
zml_native=$NATIVE_ZML
gbk() { iconv -f UTF-8 -t GBK | sed 's/$/\r/' >"$1"; }
u8() { iconv -f GBK -t UTF-8 "$1" 2>/dev/null | tr -d '\r'; }
form=$hr/cwd/r.zfl
zmh=$hr/cwd/r.zmh
gbk "$form" <<'EOF'
<LanguageType = 2>
窗口 窗口1<类型=2,标题="改名",边框=1,客户区风格=0,背景类型=0,坐标X=10,坐标Y=10,宽度=300,高度=200>
{
    事件映射<0x00000001,窗口1_创建>
    事件映射<0x00000003,窗口1_布局>
    事件映射<0x00000004,窗口1_布局>
    事件映射<0x0000000B,窗口1_销毁>
    层 第一层
    {
    }
}
EOF
gbk "$zmh" <<'EOF'
函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32
{
    整数32 创建值 = 42;
    返回 创建值;
}
函数 窗口1_布局(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32
{
    整数32 布局值 = 5;
    返回 布局值;
}
函数 窗口1_销毁(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32
{
    整数32 销毁值 = 7;
    返回 销毁值;
}
函数 帮助()=>整数32
{
    返回 窗口1_销毁(0, 0, 0);
}
函数 额外(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32
{
    返回 帮助();
}
函数 添加界面描述事件处理函数()
{
    界面_添加函数(&"窗口1_创建",窗口1_创建);
    界面_添加函数(&"窗口1_布局",窗口1_布局);
    界面_添加函数(&"窗口1_销毁",窗口1_销毁);
    // 用户加的一行
    界面_添加函数(&"额外",额外);
}
EOF
# compiles WHAT: the native zml compiles a program that includes the companion.
compiles() {
  mkdir -p "$hr/zml"
  printf '.包含文本 <*windows.zmh>\r\n\r\n函数 界面_添加函数(地址 名称, 地址 处理函数)\r\n{\r\n}\r\n\r\n.包含文本 <r.zmh>\r\n\r\n主函数 入口()\r\n{\r\n    添加界面描述事件处理函数();\r\n    ExitProcess(0);\r\n}\r\n' |
    iconv -f UTF-8 -t GBK >"$hr/zml/main.zmp"
  cp "$zmh" "$hr/zml/r.zmh"
  rm -f "$hr/zml/main.obj"
  (cd "$hr/zml" && "$zml_native" --in-source-file main.zmp --in-language-file "$repo/zml/language/default.zic" \
     --out-obj-file main.obj) >"$hr/zml.out" 2>&1
  if [ -f "$hr/zml/main.obj" ] && ! iconv -f GBK -t UTF-8 "$hr/zml.out" 2>/dev/null | grep -q 错误; then
    ok "handler renames: the native zml compiles the companion $1"
  else
    fail "handler renames: the native zml refuses the companion $1: $(iconv -f GBK -t UTF-8 "$hr/zml.out" 2>/dev/null | head -n 2 | tr '\n' '|')"
  fi
}
# holds MARKER FUNCTION WHAT: the marker's code is once in the companion,
# in FUNCTION, which the registration function registers.
holds() {
  local got
  got=$(u8 "$zmh" | python3 -c '
import re, sys
t = sys.stdin.read(); mark = sys.argv[1]
reg = set(re.findall(r"界面_添加函数\s*\(\s*&\"([^\"]+)\"\s*,\s*([^\s)]+)\s*\)", t))
reg = {a for a, b in reg if a == b}
found = []
for m in re.finditer(r"^函数\s+([^\s(]+)\s*\(", t, re.M):
    i = t.find("{", m.end()); d = 0; j = i
    while j < len(t):
        d += {"{": 1, "}": -1}.get(t[j], 0)
        if d == 0: break
        j += 1
    if mark in t[i:j + 1]: found.append(m.group(1) + (" registered" if m.group(1) in reg else " unregistered"))
print(",".join(found))' "$1")
  if [ "$got" = "$2 registered" ]; then ok "handler renames: $3"; else fail "handler renames: $3 (the code is in: ${got:-nothing})"; fi
}
has() {  # FILE TEXT WHAT
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "handler renames: $3"; else fail "handler renames: $3 (no '$2' in ${1#$hr/})"; fi
}
session() {  # NAME: runs $hr/NAME.script; every step must run
  wine_wait
  (cd "$hr/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$hr/$1.script")" timeout 180 "$WINE" "$hr/app/ZLIDE.exe" \
     >"$hr/$1.stdout" 2>&1)
  local log=$hr/$1.script.log
  if grep -q '^STEP quit' "$log" 2>/dev/null && ! grep -q FAIL "$log"; then
    ok "handler renames: $1: every step ran"
  else
    fail "handler renames: $1: $(grep FAIL "$log" 2>/dev/null | head -n 3 | tr '\n' '|') (last: $(tail -n 1 "$log" 2>/dev/null))"
  fi
}
# First start: three renames (one plain, one of a handler other code calls,
# one of a handler a second event keeps), saved; then a handler cleared
# and saved.
cat >"$hr/first.script" <<SCRIPT
wait 1500
window-size 1280 1024
open $(winpath "$form")
wait-for tab r.zfl
wait 1000
form-activate 窗口1
form-pane-button 153
form-event-type 事件_窗口_创建 主窗_创建
wait 300
form-event-type 事件_窗口_销毁 主窗_销毁
wait 300
form-event-type 事件_窗口_移动 主窗_移动
wait 300
screenshot $(winpath "$hr/events.bmp")
key Ctrl+S
wait 1000
form-props-dump $(winpath "$hr/after-renames.txt")
form-event-type 事件_窗口_创建
wait 300
key Ctrl+S
wait 1000
quit
SCRIPT
session first
flog=$hr/first.script.log
u8 "$form" >"$hr/form1.txt"
has "$hr/form1.txt" '事件映射<0x0000000B,主窗_销毁>' "the renames typed in the events page are in the form"
has "$hr/form1.txt" '事件映射<0x00000003,主窗_移动>' "the rename of one of two events of a handler is in the form"
has "$hr/form1.txt" '事件映射<0x00000004,窗口1_布局>' "the other event keeps its handler"
grep -q '0x00000001' "$hr/form1.txt" && fail "handler renames: the cleared event is still mapped" ||
  ok "handler renames: the cleared event is no longer mapped"
u8 "$zmh" >"$hr/zmh1.txt"
has "$hr/zmh1.txt" '函数 主窗_创建(' "the cleared handler's function stays in the companion (its code kept)"
has "$hr/zmh1.txt" '整数32 创建值 = 42;' "the cleared handler's code is kept"
holds 销毁值 主窗_销毁 "the code of a handler other code calls goes on under its new name"
holds 布局值 窗口1_布局 "the code of a handler a second event keeps stays under the name that event runs"
has "$hr/zmh1.txt" '返回 主窗_销毁(' "the old name stays for the code that calls it, calling the new one"
has "$hr/zmh1.txt" '返回 窗口1_布局(' "the new name of the event split off a shared handler calls the one the other event keeps"
has "$hr/zmh1.txt" '// 用户加的一行' "the user's comment in the registration function stays"
has "$hr/zmh1.txt" '界面_添加函数(&"额外",额外);' "the user's registration of a function of theirs stays"
if grep -A6 '^MESSAGEBOX' "$flog" | grep -q '窗口1_销毁' && grep -A6 '^MESSAGEBOX' "$flog" | grep -q '窗口1_布局'; then
  ok "handler renames: a box tells that the old names stay for the code that calls them"
else
  fail "handler renames: no word on the old names kept: $(grep -A2 '^MESSAGEBOX' "$flog" | head -n 6 | tr '\n' '|')"
fi
compiles "after the renames and the clear"
# Second start: the cleared handler given back under its new name, then
# renamed back to its first name.
cat >"$hr/second.script" <<SCRIPT
wait 1500
window-size 1280 1024
open $(winpath "$form")
wait-for tab r.zfl
wait 1000
form-activate 窗口1
form-pane-button 153
form-event-type 事件_窗口_创建 主窗_创建
wait 300
key Ctrl+S
wait 1000
form-event-type 事件_窗口_创建 窗口1_创建
wait 300
key Ctrl+S
wait 1000
quit
SCRIPT
session second
u8 "$form" >"$hr/form2.txt"
has "$hr/form2.txt" '事件映射<0x00000001,窗口1_创建>' "the handler given back and renamed back is in the form"
holds 创建值 窗口1_创建 "the code of a handler cleared, given back and renamed back goes on under its name"
holds 销毁值 主窗_销毁 "the renamed handler's code stays under its new name at the later saves"
u8 "$zmh" >"$hr/zmh2.txt"
has "$hr/zmh2.txt" '界面_添加函数(&"额外",额外);' "the user's registration line stays at the later saves"
compiles "after the handler was given back and renamed back"
zlide_windows "$hr" "handler renames"
