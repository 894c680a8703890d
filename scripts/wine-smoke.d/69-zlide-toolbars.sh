# ZLIDE.exe's toolbars, their customisation and the personalised menus, as
# a person uses them, in one program start: the customise button of the
# standard toolbar opens the dialog (219); a new user toolbar gets a command
# dragged from the command list, and a button dragged off the standard
# toolbar; the standard toolbar is reset; the dialog closed, the user
# toolbar's button runs its command (the windows dialog opens). Alt+drag
# takes a button off the build toolbar, whose reset brings it back with the
# build-mode box; the edit-view toolbar is dragged by its gripper to the
# left side, floated (the pointer resting on a button shows its tip), and
# docked back by a double click on its caption. The
# File menu first shows only the basic commands with the expand item; it is
# expanded by pointing at that item, by waiting in the open menu and by
# clicking the item; the options page switches the short menus off.
# Screenshots at 1280x1024 and 1024x768 are left in $work/zlide-toolbars/.
. "$repo/scripts/wine-smoke.d/zlide.common"
tz=$work/zlide-toolbars
zlide_setup "$tz" "the toolbar check" || return 0
mkdir -p "$tz/cwd"
tb_has() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE toolbars: $3"; else fail "ZLIDE toolbars: $3 (no '$2' in $1)"; fi
}
tb_lacks() {  # FILE TEXT CHECK
  if [ -f "$1" ] && ! grep -qF -- "$2" "$1"; then ok "ZLIDE toolbars: $3"; else fail "ZLIDE toolbars: $3 ('$2' in $1)"; fi
}
w() { winpath "$tz/$1"; }
# Window ids: standard 59392 (0xE800), build 59397, edit view 59400, the
# first user toolbar 59432 (0xE828).
cat >"$tz/bars.script" <<SCRIPT
wait 1500
window-size 1280 1024
wait 500
screenshot $(w start.bmp)
bar-click 59392 219
wait 600
screenshot-customize $(w dialog-toolbars.bmp)
customize-click 1015
wait 400
customize-tab 0
wait 200
modal-pick 1021 窗口
wait 300
screenshot-customize $(w dialog-commands.bmp)
customize-drag 59432 窗口
wait 400
bar-drag 59392 57664 59432
wait 400
dump $(w customised.txt)
screenshot $(w customised.bmp)
customize-tab 1
wait 200
customize-select 标准
wait 200
customize-click 1014
wait 400
dump $(w reset-standard.txt)
customize-tab 2
wait 200
screenshot-customize $(w dialog-options.bmp)
customize-click 2
wait 400
bar-click 59432 131
wait 800
screenshot-dialog $(w windows-dialog.bmp)
modal-list 1010 0
modal-click 2
wait 400
bar-alt-drag 59397 32783 640 520
wait 600
dump $(w altdrag.txt)
bar-click 59392 219
wait 600
customize-select 生成
wait 200
customize-click 1014
wait 300
customize-click 2
wait 400
dump $(w reset-build.txt)
bar-grip-drag 59400 6 420
wait 600
dump $(w left.txt)
screenshot $(w left.bmp)
bar-grip-drag 59400 640 460
wait 600
dump $(w floating.txt)
screenshot $(w floating.bmp)
mouse-move button:59400,33131
wait 1500
tips-state
screenshot $(w floating-tip.bmp)
mouse-move client-at:600,500
wait 300
bar-caption-dblclick 59400
wait 600
dump $(w docked-back.txt)
bar-rclick 59392
popup 编辑视图
wait 400
dump $(w menu-hidden.txt)
bar-rclick 59392
popup 编辑视图
wait 400
menu-open 文件
menu-expand
menu-close
wait 200
key Alt+F
wait 400
screenshot $(w menu-short.bmp)
wait 1600
screenshot $(w menu-full-delay.bmp)
key Escape
wait 400
key Escape
wait 300
menu 文件/»
wait 500
screenshot $(w menu-full-chevron.bmp)
key Escape
wait 400
key Escape
wait 300
window-size 1024 768
wait 500
bar-grip-drag 59397 6 400
wait 500
screenshot $(w small.bmp)
bar-click 59392 219
wait 600
screenshot $(w small-dialog.bmp)
customize-tab 2
wait 200
customize-click 1018
wait 200
customize-click 2
wait 300
menu-open 文件
menu-close
quit
SCRIPT
(cd "$tz/cwd" && ZLIDE_TEST_SCRIPT="$(w bars.script)" timeout 180 "$WINE" "$tz/app/ZLIDE.exe" \
   >"$tz/bars.stdout" 2>&1)
log=$tz/bars.script.log
if [ -f "$log" ] && ! grep -q FAIL "$log"; then
  ok "ZLIDE toolbars: every step ran through the mouse, menus and keys"
else
  fail "ZLIDE toolbars: $(grep FAIL "$log" 2>/dev/null | head -n 3)"
fi
tb_has "$tz/customised.txt" 'toolbar 0 id=0xe828 title=自定义 1 visible=1 buttons=131,57664,219 images=2' "a new user toolbar holds the dragged command and the button dragged onto it, before its customise button"
tb_has "$tz/customised.txt" 'side=floating user' "the new user toolbar floats"
tb_has "$tz/customised.txt" 'toolbar 129 id=0xe800 title=标准 visible=1 buttons=32903,32916,|,57603-,33084,57635-,57634,57637-,|,33082,32786,|,219 ' "the button dragged off the standard toolbar left it"
tb_has "$tz/reset-standard.txt" 'toolbar 129 id=0xe800 title=标准 visible=1 buttons=32903,32916,|,57603-,33084,57635-,57634,57637-,|,33082,32786,|,57664,219 ' "reset puts the standard toolbar's buttons back"
tb_has "$log" 'DIALOG 窗口' "the user toolbar's button runs its command (the windows dialog)"
tb_has "$tz/altdrag.txt" 'toolbar 355 id=0xe805 title=生成 visible=1 buttons=32781-,32780-,32782-,32784-,32785[combo],219 ' "Alt+drag takes a button off the build toolbar"
tb_has "$tz/reset-build.txt" 'toolbar 355 id=0xe805 title=生成 visible=1 buttons=32783-,32781-,32780-,32782-,32784-,32785[combo],219 ' "reset brings the build toolbar's button back with its build-mode box"
tb_has "$tz/reset-build.txt" 'combo 32785 items=编译成调试版,编译成纯净版' "the build-mode box keeps its items"
tb_has "$tz/left.txt" 'title=编辑视图 visible=1 buttons=33131-,33132-,|,33133-,33134-,|,33129[combo],219 images=' "the edit-view toolbar keeps its buttons"
tb_has "$tz/left.txt" 'title=编辑视图 visible=1' "the edit-view toolbar is shown on the left"
tb_has "$tz/left.txt" 'side=left' "a gripper drag to the left edge docks the toolbar there"
tb_has "$tz/floating.txt" 'side=floating' "a gripper drag to the middle floats the toolbar"
tb_has "$tz/docked-back.txt" 'side=left' "a double click on the floating toolbar's caption docks it where it was"
if grep -m1 '^TIPS' "$log" | grep -q ' tip '; then
  ok "ZLIDE toolbars: the pointer resting on a floating toolbar's button shows its tip"
else
  fail "ZLIDE toolbars: no tip over the floating toolbar's button: $(grep -m1 '^TIPS' "$log")"
fi
tb_has "$tz/menu-hidden.txt" 'title=编辑视图 visible=0' "the toolbar menu hides a toolbar"
# (The recent files between the separators depend on the prefix's history.)
tb_has "$log" 'MENU 新建方案|打开方案|关闭方案 (greyed)|-|全部保存|-|打开PE文件|-|' "the File menu first shows the basic commands (and the recent files)"
tb_has "$log" '|-|退出|»' "with the expand item at its end"
tb_has "$log" 'EXPANDED 新建方案|打开方案|关闭方案 (greyed)|-|打开...|全部保存|-|打开PE文件|打印设置...|-|' "pointing at the expand item shows the whole menu"
tb_has "$log" 'MENU 新建方案|打开方案|关闭方案 (greyed)|-|打开...|全部保存|' "with the short menus off the File menu is whole at once"
for shot in start dialog-toolbars dialog-commands dialog-options customised windows-dialog left floating floating-tip menu-short \
            menu-full-delay menu-full-chevron small small-dialog; do
  [ -f "$tz/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$tz/$shot.bmp" "$tz/$shot.png" 2>/dev/null
done
zlide_windows "$tz" "ZLIDE toolbars"
