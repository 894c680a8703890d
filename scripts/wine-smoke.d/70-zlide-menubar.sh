# ZLIDE.exe's menu bar as a person uses it, in one program start: the frame
# has no window menu, the bar is docked at the top above the toolbars and
# runs a command through its button and popup (the windows dialog);
# Alt+letter, Alt with the arrows, and Esc work at the top, after a drag by
# its gripper to the left side and floating; a double click on the floating
# bar's caption docks it back, and a drag to the top edge docks it there
# again. The short 窗口 menu shows 窗口(W)...; a short menu expanded by
# pointing at "»", or by waiting, with the pointer kept still, runs nothing
# on a click that follows. A command run by its shortcut (Ctrl+O) shows in
# the short File menu from then on. A bar item hovered until its tooltip
# shows and then clicked leaves no tooltip over its popup; a popup opens
# again with no row highlighted from before; maximised, the bar is dragged
# by its head from the screen's edge (x = 0 and 2). Screenshots are left in
# $work/zlide-menubar/.
. "$repo/scripts/wine-smoke.d/zlide.common"
mb=$work/zlide-menubar
zlide_setup "$mb" "the menu bar check" || return 0
mkdir -p "$mb/cwd"
mb_has() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE menu bar: $3"; else fail "ZLIDE menu bar: $3 (no '$2' in $1)"; fi
}
mb_lacks() {  # FILE TEXT CHECK
  if [ -f "$1" ] && ! grep -qF -- "$2" "$1"; then ok "ZLIDE menu bar: $3"; else fail "ZLIDE menu bar: $3 ('$2' in $1)"; fi
}
w() { winpath "$mb/$1"; }
# The menu bar's window id is 59419 (0xE81B).
cat >"$mb/bar.script" <<SCRIPT
wait 1500
window-size 1280 1024
wait 500
dump $(w top.txt)
screenshot $(w top.bmp)
menu 窗口/窗口...
wait 800
screenshot-dialog $(w windows-dialog.bmp)
modal-list 1010 0
modal-click 2
wait 400
key Alt+W
wait 400
menu-state
screenshot $(w window-menu.bmp)
key Escape
wait 200
key Escape
wait 200
key Alt
wait 200
key Right
wait 200
key Down
wait 400
menu-state
key Right
wait 400
menu-state
key Escape
wait 200
key Escape
wait 300
bar-grip-drag 59419 6 420
wait 600
dump $(w left.txt)
key Alt+B
wait 400
menu-state
screenshot $(w left-menu.bmp)
key Escape
wait 200
key Escape
wait 200
key Alt
wait 200
key Right
wait 200
key Down
wait 400
menu-state
key Escape
wait 200
key Escape
wait 200
menu 帮助/关于 ZLIDE
wait 800
screenshot-dialog $(w about-left.bmp)
modal-click 1
wait 400
bar-grip-drag 59419 640 460
wait 600
dump $(w floating.txt)
key Alt+H
wait 400
menu-state
screenshot $(w floating-menu.bmp)
key Escape
wait 200
key Escape
wait 300
bar-caption-dblclick 59419
wait 600
dump $(w docked-back.txt)
bar-grip-drag 59419 500 2
wait 600
dump $(w top-again.txt)
key Alt+W
wait 400
menu-state
menu-point »
wait 800
menu-state
screenshot $(w chevron-full.bmp)
menu-click-here
wait 500
menu-state
key Escape
wait 200
key Escape
wait 300
key Alt+F
wait 400
menu-state
menu-point 全部保存
wait 1800
menu-state
menu-click-here
wait 500
menu-state
screenshot $(w delay-full.bmp)
key Escape
wait 200
key Escape
wait 300
key Ctrl+O
wait 800
modal-click 2
wait 400
menu-open 文件
menu-close
bar-item-point 0
wait 1500
tips-state
screenshot $(w tip.bmp)
menu-click-here
wait 1500
tips-state
screenshot $(w tip-popup.bmp)
menu-point 新建方案
wait 300
menu-hot
key Escape
wait 200
key Escape
wait 300
bar-item-point 0
menu-click-here
wait 600
menu-hot
screenshot $(w reopened.bmp)
key Escape
wait 200
key Escape
wait 300
bar-item-point 6
menu-click-here
wait 1500
tips-state
screenshot $(w tip-at-once.bmp)
key Escape
wait 200
key Escape
wait 300
frame-maximise
wait 800
bar-head-drag 59419 0 640 460
wait 600
dump $(w max-float0.txt)
bar-caption-dblclick 59419
wait 600
dump $(w max-docked.txt)
bar-head-drag 59419 2 640 460
wait 600
dump $(w max-float2.txt)
screenshot $(w max-floating.bmp)
quit
SCRIPT
(cd "$mb/cwd" && ZLIDE_TEST_SCRIPT="$(w bar.script)" timeout 180 "$WINE" "$mb/app/ZLIDE.exe" \
   >"$mb/bar.stdout" 2>&1)
log=$mb/bar.script.log
if [ -f "$log" ] && ! grep -q FAIL "$log"; then
  ok "ZLIDE menu bar: every step ran through the bar, its menus and keys"
else
  fail "ZLIDE menu bar: $(grep FAIL "$log" 2>/dev/null | head -n 3)"
fi
mb_has "$mb/top.txt" 'menubar side=top window-menu=0 items=文件(F),视图(V),生成(B),调试(D),工具(T),窗口(W),帮助(H)' "the bar stands at the top in the window menu's place"
mb_has "$log" 'DIALOG 窗口' "a menu path runs its command through the bar's button and popup"
# One line per menu-state step, in order.
grep '^MENUSTATE' "$log" >"$mb/states.txt" 2>/dev/null
state() { sed -n "${1}p" "$mb/states.txt"; }
mb_state() {  # N TEXT CHECK
  if state "$1" | grep -qF -- "$2"; then ok "ZLIDE menu bar: $3"; else fail "ZLIDE menu bar: $3 (state $1: '$(state "$1")')"; fi
}
mb_state 1 'open=1 窗口...|»' "Alt+W opens the short 窗口 menu with 窗口(W)... in it"
mb_state 2 'open=1 工具栏|状态栏|' "Alt, Right and Down open the second menu (视图)"
mb_state 3 'open=1 编译 (greyed)|生成 (greyed)|重新生成|' "Right in an open menu goes on to the next menu (生成)"
mb_has "$mb/left.txt" 'menubar side=left' "a gripper drag to the left edge docks the bar there"
mb_state 4 'open=1 编译 (greyed)|生成 (greyed)|重新生成|' "Alt+B opens its menu on the left side"
mb_state 5 'open=1 工具栏|状态栏|' "Alt, Right and Down open the second menu on the left side"
mb_has "$mb/floating.txt" 'menubar side=floating' "a gripper drag to the middle floats the bar"
mb_state 6 'open=1 Z中间语言教程|' "Alt+H opens its menu from the floating bar"
mb_has "$mb/docked-back.txt" 'menubar side=left' "a double click on the floating bar's caption docks it where it was"
mb_has "$mb/top-again.txt" 'menubar side=top' "a gripper drag to the top edge docks it at the top again"
# Under the still pointer on "»" the full 窗口 menu has 平铺, and on 全部保存
# the full File menu has 打开...: a click there would run them.
mb_state 7 'open=1 窗口...|»' "the short 窗口 menu ends in the expand item"
mb_state 8 'open=1 层叠 (greyed)|平铺 (greyed)|排列图标 (greyed)|窗口...' "pointing at the expand item opens the menu in full"
mb_state 9 'open=1 层叠 (greyed)|平铺 (greyed)|排列图标 (greyed)|窗口...' "a click with the pointer kept still runs nothing (the menu stays open)"
mb_state 10 'open=1 新建方案|打开方案|关闭方案 (greyed)|-|全部保存|-|打开PE文件|-|' "the File menu first shows the basic commands"
mb_state 10 '|退出|»' "with the expand item at its end"
mb_state 11 'open=1 新建方案|打开方案|关闭方案 (greyed)|-|打开...|全部保存|' "waiting opens the File menu in full"
mb_state 12 'open=1 新建方案|打开方案|关闭方案 (greyed)|-|打开...|全部保存|' "a click then with the pointer kept still runs nothing"
mb_has "$log" 'MENU 新建方案|打开方案|关闭方案 (greyed)|-|打开...|全部保存|-|打开PE文件|-|' "a command run by its shortcut (Ctrl+O) shows in the short File menu"
# A menu-bar item hovered until its tooltip shows, then clicked: no
# tooltip stays over the popup it opened.
grep '^TIPS' "$log" >"$mb/tips.txt" 2>/dev/null
tips() { sed -n "${1}p" "$mb/tips.txt"; }
case "$(tips 1)" in
  *' tip '*文件*) ok "ZLIDE menu bar: hovering an item shows its tooltip" ;;
  *) fail "ZLIDE menu bar: hovering an item shows its tooltip ('$(tips 1)')" ;;
esac
case "$(tips 2)" in
  *' menu '*covered=0) ok "ZLIDE menu bar: no tooltip lies over the popup the item opened" ;;
  *) fail "ZLIDE menu bar: no tooltip lies over the popup the item opened ('$(tips 2)')" ;;
esac
# Clicked at once as the pointer comes onto the item (帮助, a menu that
# does not open again in full): its tooltip, already on its way, does not
# show over the popup either.
case "$(tips 3)" in
  *' menu '*covered=0) ok "ZLIDE menu bar: no tooltip shows over a popup opened at once" ;;
  *) fail "ZLIDE menu bar: no tooltip shows over a popup opened at once ('$(tips 3)')" ;;
esac
# A popup reopened after a row was hovered shows no row highlighted.
grep '^MENUHOT' "$log" >"$mb/hot.txt" 2>/dev/null
if [ "$(sed -n 1p "$mb/hot.txt")" = 'MENUHOT 新建方案' ] && [ "$(sed -n 2p "$mb/hot.txt")" = 'MENUHOT ' ]; then
  ok "ZLIDE menu bar: a popup opens again with no row left highlighted"
else
  fail "ZLIDE menu bar: a popup opens again with no row left highlighted ($(tr '\n' ';' <"$mb/hot.txt"))"
fi
# Maximised, the bar's head is its gripper right from the screen's edge.
if [ "$(grep -c '^HEAD .* zoomed=1' "$log")" = 2 ]; then
  ok "ZLIDE menu bar: the frame is maximised for the gripper drags"
else
  fail "ZLIDE menu bar: the frame is maximised for the gripper drags ($(grep '^HEAD' "$log" | tr '\n' ';'))"
fi
mb_has "$mb/max-float0.txt" 'menubar side=floating' "maximised, a drag from x=0 of the bar's head floats it"
mb_has "$mb/max-docked.txt" 'menubar side=top' "maximised, a double click on its caption docks it at the top again"
mb_has "$mb/max-float2.txt" 'menubar side=floating' "maximised, a drag from x=2 of the bar's head floats it"
for shot in tip tip-popup reopened tip-at-once max-floating about-left top windows-dialog window-menu left-menu floating-menu chevron-full delay-full; do
  [ -f "$mb/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$mb/$shot.bmp" "$mb/$shot.png" 2>/dev/null
done
zlide_windows "$mb" "ZLIDE menu bar"
