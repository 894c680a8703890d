# The form designer's properties pane in ZLIDE.exe under Xvfb, driven by the
# test hook: a button's 边框风格 set to 浮起 is saved as ",边框=7"; 帮助按钮
# set to 是 on a window disables its 最小化按钮 and 最大化按钮 rows and is
# saved; a handler typed in the event grid lands in the companion .zmh and a
# body written there survives the next save; a menu control's items added
# and named in its page are saved; every kind's page shows (screenshots in
# $work/properties/ for people to look at). The prefix gets a menu font
# unlike the message font (bold, larger), so that the grids can be seen to
# take the menu font's height and weight, and again after the menu font
# changes while ZLIDE runs (WM_SETTINGCHANGE); the prefix's window metrics
# are put back when the check ends. Names and texts the form cannot hold
# are refused with the reason where they are typed, and a UTF-8 companion
# keeps its bytes when handlers are merged into it.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
zfldll=$build/zml/zfl.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ] || [ ! -f "$zfldll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe, SciLexer.dll or zfl.dll is not built"
  return 0
fi
wine_wait
p=$work/properties
rm -rf "$p"
mkdir -p "$p/app/zml/language" "$p/cwd"
cp "$zlide" "$scidll" "$p/app/"
cp "$zfldll" "$p/app/zml/"
# ZML's vocabulary beside the form library, as installed: the designer reads
# the companion code with it.
cp "$repo/zml/language/default.zic" "$p/app/zml/language/"
cp -r "$build/zml/Include" "$p/app/zml/"

props_run() {  # NAME ARGS...: runs the script $p/NAME.script
  local name=$1
  shift
  (cd "$p/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$p/$name.script")" timeout 180 "$WINE" "$p/app/ZLIDE.exe" "$@" \
     >"$p/$name.stdout" 2>&1)
}
pcheck() {  # FILE PATTERN TEXT
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "properties: $3"; else fail "properties: $3 (no '$2' in $1)"; fi
}
form=$p/cwd/属性.zfl
zmh=$p/cwd/属性.zmh

# The menu font: -17 pixels, bold (a LOGFONTW, as the registry holds it).
metrics='HKCU\Control Panel\Desktop\WindowMetrics'
menufont=efffffff000000000000000000000000bc02000000000001000000005400610068006f006d0061
menufont=$menufont$(printf '0%.0s' $(seq 106))
saved_metrics=0
"$WINE" reg export "$metrics" "$(winpath "$p/metrics.reg")" /y >/dev/null 2>&1 && saved_metrics=1
restore_metrics() {
  "$WINE" reg delete "$metrics" /f >/dev/null 2>&1
  [ $saved_metrics -eq 1 ] && "$WINE" reg import "$(winpath "$p/metrics.reg")" >/dev/null 2>&1
  wine_wait
}
trap restore_metrics EXIT
# menufont_in_registry: the MenuFont value the prefix holds now, as reg
# prints it (hexadecimal), or nothing.
menufont_in_registry() {
  "$WINE" reg query "$metrics" /v MenuFont 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_BINARY *//p'
}
# The value is read back, and written again if it did not take: the check's
# first programs may start while the worker's prefix is still coming up.
menufont_set=0
for attempt in 1 2 3; do
  "$WINE" reg add "$metrics" /v MenuFont /t REG_BINARY /d "$menufont" /f >/dev/null 2>&1
  wine_wait
  if [ "$(menufont_in_registry | tr 'A-F' 'a-f')" = "$menufont" ]; then menufont_set=1; break; fi
  sleep 1
done
[ $menufont_set -eq 1 ] ||
  fail "properties: the prefix's MenuFont could not be set (it reads '$(menufont_in_registry)')"

# 1. Edits in both grids, saved.
cat >"$p/edit.script" <<SCRIPT
wait 1500
form-new $(winpath "$form")
wait 300
menu 添加窗口/重叠式窗口
wait 300
form-props-dump $(winpath "$p/window.txt")
form-drop 502 40 30
form-drop 527 40 150
form-click 45 35
wait 200
form-props-dump $(winpath "$p/button.txt")
screenshot $(winpath "$p/button.bmp")
form-prop-type 外观/边框风格 浮起
form-prop-type 外观/标题 确定
form-prop-type 位置和大小/宽度 72
wait 300
form-props-dump $(winpath "$p/button-edited.txt")
form-dump $(winpath "$p/button-live.txt")
form-activate 窗口1
form-props-dump $(winpath "$p/window-again.txt")
form-prop 窗口按钮/最小化按钮 否
form-prop 窗口按钮/最大化按钮 否
form-props-dump $(winpath "$p/no-buttons.txt")
form-prop 窗口按钮/帮助按钮 是
form-props-dump $(winpath "$p/help.txt")
screenshot $(winpath "$p/window.bmp")
form-pane 153
form-event 事件_窗口_创建 窗口1_创建
form-props-dump $(winpath "$p/events.txt")
screenshot $(winpath "$p/events.bmp")
form-pane 152
form-click 45 155
wait 200
form-prop 子菜单列表/菜单操作 添加子菜单
form-prop 子菜单列表/菜单操作 添加子菜单
form-prop 子菜单列表/子菜单1/标题 文件
form-prop 子菜单列表/子菜单2/标题 帮助
form-prop 菜单属性/位图列表标识号 3
form-prop 菜单属性/主菜单 是
form-prop 子菜单列表/子菜单1/标识号 101
form-prop 子菜单列表/子菜单1/图标序号 2
form-props-dump $(winpath "$p/menu.txt")
screenshot $(winpath "$p/menu.bmp")
form-pane 151
form-props-dump $(winpath "$p/sorted.txt")
screenshot $(winpath "$p/sorted.bmp")
form-pane 151
form-save $(winpath "$form")
wait 200
form-dump $(winpath "$p/saved.txt")
system-menu-font -20 400
wait 300
form-props-dump $(winpath "$p/settingchange.txt")
screenshot $(winpath "$p/settingchange.bmp")
quit
SCRIPT
props_run edit
if [ ! -f "$form" ]; then
  fail "properties: the form was not saved ($(grep FAIL "$p/edit.script.log" | head -n 3 | tr '\n' ' '))"
  return 0
fi
if grep -q FAIL "$p/edit.script.log"; then
  fail "properties: hook steps failed: $(grep FAIL "$p/edit.script.log" | head -n 5 | tr '\n' ' ')"
fi
saved=$(iconv -f GBK -t UTF-8 "$form")
printf '%s' "$saved" >"$p/saved.zfl.txt"
pcheck "$p/window.txt" 'shownKind=1' "a new window's page is shown"
pcheck "$p/window.txt" 'combo=窗口属性' "the object selector holds 窗口属性"
# Both grids draw in the regular UI font with the menu font's height and
# weight: the prefix's (-17, bold, unlike the message font), and after the
# menu font changed while ZLIDE ran (-20, regular).
gridfont() {  # DUMP HEIGHT WEIGHT TEXT
  if sed -n 's/^gridfont height=\(-*[0-9]*\) weight=\([0-9]*\) events=\(-*[0-9]*\) menu=\(-*[0-9]*\),\([0-9]*\)$/\1 \2 \3 \4 \5/p' "$1" |
     awk -v h="$2" -v w="$3" '{ exit !($1 == $4 && $2 == $5 && $3 == $4 && $4 == h && $5 == w) }'; then
    ok "properties: $4"
  else
    fail "properties: $4: $(grep '^gridfont' "$1") (menu font $2, $3 wanted; the prefix's MenuFont reads '$(menufont_in_registry)')"
  fi
}
gridfont "$p/window.txt" -17 700 "both grids take the prefix's menu font's height and weight"
if grep -q '^messagefont height=-17 weight=700$' "$p/window.txt" || ! grep -q '^messagefont ' "$p/window.txt"; then
  fail "properties: the message font does not differ from the menu font: $(grep '^messagefont' "$p/window.txt")"
else
  ok "properties: the menu font differs from the message font ($(grep '^messagefont' "$p/window.txt"))"
fi
gridfont "$p/settingchange.txt" -20 400 "both grids follow the menu font when the settings change"
pcheck "$p/button.txt" '1.1 边框风格 | choice 默认/凸起/扁平/浮起 | 默认' "clicking the button shows its page"
pcheck "$p/button.txt" '控件类型 = 按钮' "the grid window shows the button's rows"
pcheck "$p/button-edited.txt" '1.1 边框风格 | choice 默认/凸起/扁平/浮起 | 浮起' "边框风格 takes 浮起"
pcheck "$p/saved.zfl.txt" '控件 按钮1<类型=3/*按钮*/,标题="确定",边框=7,' "the button's 浮起 is saved as ,边框=7"
pcheck "$p/button-live.txt" 'control 按钮1 type=3 x=40 y=30 width=72 height=30 caption=确定' "a title and a width typed in the grid reach the live button"
pcheck "$p/saved.zfl.txt" '坐标X=40,坐标Y=30,宽度=72,高度=30>' "the typed width is saved"
pcheck "$p/window-again.txt" 'enabled 窗口按钮/帮助按钮=0' "帮助按钮 is disabled while the window has 最小化按钮 or 最大化按钮"
pcheck "$p/no-buttons.txt" 'enabled 窗口按钮/帮助按钮=1' "without 最小化按钮 and 最大化按钮, 帮助按钮 is enabled"
pcheck "$p/help.txt" 'enabled 窗口按钮/最小化按钮=0' "帮助按钮 是 disables 最小化按钮"
pcheck "$p/help.txt" 'enabled 窗口按钮/最大化按钮=0' "帮助按钮 是 disables 最大化按钮"
pcheck "$p/saved.zfl.txt" ',帮助按钮=1' "帮助按钮 is saved"
pcheck "$p/events.txt" 'visible=3' "153 shows the event grid"
pcheck "$p/events.txt" 'button 152 enabled=1' "152 is enabled while the events show"
pcheck "$p/events.txt" 'button 153 enabled=0' "153 is disabled while the events show"
pcheck "$p/events.txt" '事件_窗口_创建 | text 窗口1_事件_窗口_创建 | 窗口1_创建' "the handler is in the event grid"
pcheck "$p/menu.txt" '标题 | text | 文件' "the menu's first item is named in its page"
pcheck "$p/saved.zfl.txt" '标题="文件"' "the menu's first item is saved"
pcheck "$p/saved.zfl.txt" '标题="帮助"' "the menu's second item is saved"
pcheck "$p/saved.zfl.txt" ',图标序号=3,主菜单=1>' "the menu's bitmap list and main-menu flag are saved"
pcheck "$p/saved.zfl.txt" '标题="文件",坐标X=0,坐标Y=0,宽度=0,高度=0,标识号=101,图标序号=2>' "a menu item's identifier and icon index are saved"
pcheck "$p/saved.txt" 'modified=0' "the save clears the modified flag"
pcheck "$p/sorted.txt" 'button 151 enabled=1 checked=1' "151 switches the property grid to alphabetic order"
if awk '/^\[grid\]/{g=1;next} /^\[/{g=0} g && /^  [^ ▸]/{print}' "$p/sorted.txt" | sed 's/ = .*//' | LC_ALL=C sort -c 2>/dev/null; then
  ok "properties: the alphabetic grid lists its rows in order"
else
  fail "properties: the alphabetic grid is not in order"
fi

# 2. A body written in the .zmh survives the next save.
if [ ! -f "$zmh" ]; then
  fail "properties: no .zmh was written next to the form"
else
  iconv -f GBK -t UTF-8 "$zmh" >"$p/zmh.txt"
  pcheck "$p/zmh.txt" '窗口1_创建' "the handler typed in the event grid lands in the .zmh"
  python3 - "$zmh" <<'PY'
import sys
path = sys.argv[1]
text = open(path, 'rb').read().decode('gbk')
marker = '窗口1_创建'
at = text.find(marker)
brace = text.find('{', at)
if at < 0 or brace < 0:
    sys.exit(1)
text = text[:brace + 1] + '\r\n    变量 保留的一行 = 1\r\n' + text[brace + 1:]
open(path, 'wb').write(text.encode('gbk'))
PY
  cat >"$p/resave.script" <<SCRIPT
wait 2000
form-click 45 35
form-prop 外观/边框风格 扁平
form-save
wait 200
quit
SCRIPT
  props_run resave "$(winpath "$form")"
  iconv -f GBK -t UTF-8 "$zmh" >"$p/zmh-resaved.txt"
  pcheck "$p/zmh-resaved.txt" '变量 保留的一行 = 1' "a body written in the .zmh survives the next save"
  pcheck "$p/zmh-resaved.txt" '窗口1_创建' "the handler stays in the .zmh"
fi

# 3. Every kind's page.
kinds="502:10:10 503:100:10 504:200:10 505:300:10 506:10:60 507:100:60 508:200:60 509:300:60
511:10:160 512:100:160 513:200:160 514:300:160 515:10:200 517:100:200 518:200:200 519:300:200 527:10:300"
{
  echo "wait 1500"
  echo "form-new $(winpath "$p/cwd/kinds.zfl")"
  echo "command 33166"
  for k in $kinds; do echo "form-drop ${k//:/ }"; done
  for k in $kinds; do
    set -- ${k//:/ }
    echo "form-click $(($2 + 3)) $(($3 + 3))"
    echo "wait 100"
    echo "form-props-dump $(winpath "$p/kind-$1.txt")"
    echo "screenshot $(winpath "$p/kind-$1.bmp")"
  done
  echo "quit"
} >"$p/kinds.script"
props_run kinds
for k in $kinds; do
  id=${k%%:*}
  if grep -q 'shownKind=2' "$p/kind-$id.txt" 2>/dev/null && grep -q '控件类型 = ' "$p/kind-$id.txt"; then
    ok "properties: kind $id shows its page"
  else
    fail "properties: kind $id shows no page"
  fi
done
# 4. What the form cannot hold is refused where it is typed: a window name
# with a blank (the box really shown, for the screenshot, and answered), a
# caption outside GBK, a handler name with a blank; the row keeps its
# value and the saved form reopens. A handler merged into a UTF-8 companion
# with a signature keeps its bytes: the signature, the user's comment and
# body, one definition of the handler.
names=$p/cwd/名称.zfl
names_zmh=$p/cwd/名称.zmh
python3 - "$names_zmh" <<'PY'
import sys
text = ('// 用户的注释\r\n\r\n函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n'
        '{\r\n    返回 7;\r\n}\r\n')
open(sys.argv[1], 'wb').write(b'\xef\xbb\xbf' + text.encode('utf-8'))
PY
cat >"$p/names.script" <<SCRIPT
wait 1500
form-new $(winpath "$names")
wait 300
menu 添加窗口/重叠式窗口
wait 300
real-boxes on
form-prop-type 类型与名称/窗口名称 主 窗口
wait 1000
screenshot $(winpath "$p/refused-name.bmp")
modal-click 1
wait 300
real-boxes off
form-props-dump $(winpath "$p/names-after.txt")
form-prop 外观/标题 한국 Nuñez
form-pane 153
form-event 事件_窗口_创建 a b
form-event 事件_窗口_创建 窗口1_创建
form-pane 152
form-save $(winpath "$names")
wait 200
quit
SCRIPT
props_run names
log=$p/names.script.log
pcheck "$log" '窗口名称”的值无法保存: 名称中不能有字符 U+0020' "a window name with a blank is refused with the reason"
pcheck "$p/names-after.txt" '0.1 窗口名称 | text | 窗口1' "the refused name leaves the row as it was"
pcheck "$log" '标题”的值无法保存: 其中的字符 U+D55C 不在 GBK 编码之内' "a caption outside GBK is refused with the reason"
pcheck "$log" '事件处理函数名“a b”无法使用' "a handler name with a blank is refused"
if [ -f "$names" ]; then
  iconv -f GBK -t UTF-8 "$names" >"$p/names.zfl.txt"
  pcheck "$p/names.zfl.txt" '窗口 窗口1<类型=2' "the form keeps the name it had"
  pcheck "$p/names.zfl.txt" '事件映射<0x00000001,窗口1_创建>' "the accepted handler is saved"
  if python3 - "$names_zmh" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
text = data[3:].decode('utf-8')
ok = (data.startswith(b'\xef\xbb\xbf// ') and text.count('函数 窗口1_创建(') == 1 and '返回 7;' in text
      and '添加界面描述事件处理函数' in text)
sys.exit(0 if ok else 1)
PY
  then ok "properties: a UTF-8 companion keeps its signature, comment and body, one definition per handler"
  else fail "properties: the UTF-8 companion was changed: $(head -c 120 "$names_zmh" | od -c | head -3 | tr '\n' ' ')"
  fi
else
  fail "properties: the form with refused edits was not saved"
fi
cat >"$p/names-reopen.script" <<SCRIPT
wait 2000
form-dump $(winpath "$p/names-reopen.txt")
quit
SCRIPT
props_run names-reopen "$(winpath "$names")"
pcheck "$p/names-reopen.txt" 'window 窗口1 ' "the saved form opens again"

for b in button window events menu sorted settingchange kind-502 kind-509 kind-514 kind-527 refused-name; do
  [ -f "$p/$b.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$p/$b.bmp" "$p/$b.png" 2>/dev/null
done
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$p" "properties"
