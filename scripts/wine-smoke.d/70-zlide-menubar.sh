# ZLIDE.exe's menu bar as a person uses it, in one program start: the frame
# has no window menu, the bar is docked at the top above the toolbars and
# runs a command through its button and popup (the windows dialog);
# Alt+letter, Alt with the arrows, and Esc work at the top, after a drag by
# its gripper to the left side and floating; a double click on the floating
# bar's caption docks it back, and a drag to the top edge docks it there
# again. The short 窗口 menu shows 窗口(W)...; a short menu expanded by
# pointing at "»", or by waiting, with the pointer kept still, runs nothing
# on a click that follows. A command run by its shortcut (Ctrl+O) shows in
# the short File menu from then on. Screenshots are left in $work/zlide-menubar/.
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
for shot in about-left top windows-dialog window-menu left-menu floating-menu chevron-full delay-full; do
  [ -f "$mb/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$mb/$shot.bmp" "$mb/$shot.png" 2>/dev/null
done
