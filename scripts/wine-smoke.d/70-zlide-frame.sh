# ZLIDE's frame as a person meets it, in one program start at 1280x1024,
# through the menus, keys and the system's mouse: the 窗口 menu lists every
# open document of two tab groups and brings a hidden one forward in its
# group, while 层叠 and 平铺 are greyed; with the output pane auto-hidden,
# a message of the debugger (F5 without a start-up project) slides the pane
# out without taking the focus, and it stays out until a click elsewhere;
# Esc during a drag puts a pane's tab, a docked group's caption and a
# floating toolbar back where they were; a wide docked group floats wholly
# on the screen; with the frame maximised (its system menu), a floating
# toolbar, the customisation dialog and a floating pane stay above it
# while a button is dragged off a toolbar and a pane is floated; a
# floating toolbar let go on the menu bar docks in the top row, first after
# the menu bar (which keeps its row to itself), and one let go on the left row docks there before the toolbar it
# was dropped above. Screenshots in $work/zlide-frame/.
. "$repo/scripts/wine-smoke.d/zlide.common"
fr=$work/zlide-frame
zlide_setup "$fr" "the frame check" || return 0
mkdir -p "$fr/docs"
for d in a b c; do printf '// %s\r\n' "$d" >"$fr/docs/$d.zmp"; done
w() { winpath "$fr/$1"; }
# Window ids: standard toolbar 59392, build 59397, edit view 59400.
cat >"$fr/frame.script" <<SCRIPT
wait 1500
window-size 1280 1024
menu 文件/打开
wait 800
file-dialog $(winpath "$fr/docs/b.zmp")
wait 800
menu 文件/打开
wait 800
file-dialog $(winpath "$fr/docs/c.zmp")
wait 800
tab-drag b.zmp bottom
wait 500
tabs-dump
menu-open 窗口
menu-expand
menu-close
wait 200
menu 窗口/1 a.zmp
wait 500
tabs-dump
tab-click b.zmp
wait 300
type zz
wait 300
menu 窗口/窗口
wait 800
list-click 1010 b.zmp
wait 300
modal-click 1015
wait 500
screenshot $(w windows-saved.bmp)
modal-click 2
wait 400
mouse-click pin:149
wait 400
tab-click a.zmp
wait 300
key F5
wait 800
dock-dump $(w printed.txt)
screenshot $(w printed.bmp)
wait 1000
dock-dump $(w printed-later.txt)
mouse-click client
wait 800
dock-dump $(w printed-back.txt)
mouse-click strip:149
wait 400
mouse-click pin:149
wait 400
dock-dump $(w before-esc.txt)
mouse-down tab:318
mouse-move client
wait 300
dock-dump $(w esc-tab-during.txt)
key Escape
wait 300
mouse-up client
wait 300
dock-dump $(w esc-tab.txt)
mouse-down caption:150
mouse-move client
wait 300
key Escape
wait 300
mouse-up client
wait 300
dock-dump $(w esc-caption.txt)
mouse-down grip:59397
mouse-move client-at:640,400
wait 300
key Escape
wait 300
mouse-up client-at:640,400
wait 300
dock-dump $(w esc-grip.txt)
mouse-dblclick caption:149
wait 500
dock-dump $(w wide-float.txt)
screenshot $(w wide-float.bmp)
mouse-dblclick caption:149
wait 500
key Alt+Space
popup 最大化
wait 800
bar-grip-drag 59400 640 460
wait 500
dock-dump $(w bar-float.txt)
mouse-down barcap:59400
mouse-move client-at:600,400
wait 300
key Escape
wait 300
mouse-up client-at:600,400
wait 400
dock-dump $(w esc-bar.txt)
bar-click 59392 219
wait 600
bar-drag 59392 57664 59400
wait 500
dock-dump $(w custom-drag.txt)
mouse-drag tab:318 client
wait 500
dock-dump $(w pane-float.txt)
screenshot $(w pane-float.bmp)
customize-click 2
wait 400
mouse-drag barcap:59400 client-at:700,9
wait 600
dock-dump $(w bar-menubar.txt)
screenshot $(w bar-menubar.bmp)
bar-grip-drag 59401 8 12
wait 500
dock-dump $(w bar-top-first.txt)
screenshot $(w bar-top-first.bmp)
bar-grip-drag 59397 6 420
wait 500
bar-grip-drag 59400 640 460
wait 500
mouse-drag barcap:59400 client-at:10,90
wait 600
dock-dump $(w bar-left-row.txt)
screenshot $(w bar-left-row.bmp)
quit
SCRIPT
(cd "$fr/docs" && ZLIDE_TEST_SCRIPT="$(w frame.script)" timeout 180 "$WINE" "$fr/app/ZLIDE.exe" \
   "$(winpath "$fr/docs/a.zmp")" >"$fr/frame.stdout" 2>&1)
log=$fr/frame.script.log
for b in "$fr"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
fr_has() {  # FILE PATTERN CHECK (an extended regular expression)
  if grep -qE -- "$2" "$fr/$1" 2>/dev/null; then ok "ZLIDE frame: $3"; else fail "ZLIDE frame: $3 (no '$2' in $1)"; fi
}
fr_lacks() {  # FILE PATTERN CHECK
  if [ -f "$fr/$1" ] && ! grep -qE -- "$2" "$fr/$1"; then ok "ZLIDE frame: $3"; else fail "ZLIDE frame: $3 ('$2' in $1)"; fi
}
if [ ! -f "$fr/bar-left-row.txt" ]; then
  fail "ZLIDE frame: the session did not finish: $(grep FAIL "$log" 2>/dev/null | head -3) $(tail -3 "$fr/frame.stdout")"
  return 0
fi
if grep -q FAIL "$log"; then fail "ZLIDE frame: failed steps: $(grep FAIL "$log" | head -5 | tr '\n' '|')"; else ok "ZLIDE frame: every step ran through the mouse, menus and keys"; fi
fr_has frame.script.log '^TABS split=horizontal \[a.zmp >c.zmp\] \[>b.zmp\] active=b.zmp' "two tab groups, a.zmp hidden behind c.zmp"
fr_has frame.script.log '^EXPANDED (.*\|)?层叠 \(greyed\)\|平铺 \(greyed\)\|.*\|1 a.zmp\|2 b.zmp\|3 c.zmp$' "the 窗口 menu lists every open document and greys 层叠 and 平铺 beside tab groups"
fr_has frame.script.log '^TABS split=horizontal \[>a.zmp c.zmp\] \[>b.zmp\] active=a.zmp' "choosing a hidden document in the 窗口 menu brings it forward in its group"
if grep -q 'zz' "$fr/docs/b.zmp"; then ok "ZLIDE frame: the windows dialog saved b.zmp"; else fail "ZLIDE frame: b.zmp was not saved from the windows dialog"; fi
fr_has printed.txt '^slide 2 shown' "a message to the auto-hidden output pane slides it out"
fr_has printed.txt '^focus Scintilla' "without taking the focus from the editor"
fr_has printed-later.txt '^slide 2 shown' "it stays out while the mouse is elsewhere"
fr_has printed-back.txt '^slide 0 hidden' "a click in the editor slides it back"
fr_has esc-tab-during.txt '^group [0-9]+ floating bottom: 318\*$' "a pane's tab dragged out floats it"
rect_before=$(grep '^rect 2 ' "$fr/before-esc.txt")
if [ -n "$rect_before" ] && grep -qx "$rect_before" "$fr/esc-tab-during.txt"; then
  ok "ZLIDE frame: the group a tab is torn off keeps its height"
else
  fail "ZLIDE frame: the group a tab is torn off changed its size ($rect_before; $(grep '^rect 2 ' "$fr/esc-tab-during.txt"))"
fi
fr_has esc-tab.txt '^group 2 docked bottom: 149 318\* 319 320$' "Esc puts the dragged tab back in its group"
fr_lacks esc-tab.txt '^float ' "no floating window is left after Esc"
fr_has esc-caption.txt '^group 1 docked left: 150\* 317 322$' "Esc puts a group dragged by its caption back where it was docked"
fr_has esc-grip.txt '^row top 59419,59392,59397,59400,' "Esc while a docked toolbar is dragged by its gripper leaves it in its row"
fr_has wide-float.txt '^group 2 floating bottom' "a double click floats the wide output group"
# on_screen FILE WHAT: every floating pane window of the dump lies on the screen.
on_screen() {
  if awk '/^above ZfwFloatPanes/ { split($3, r, ","); if (r[1] < 0 || r[2] < 0 || r[3] > 1280 || r[4] > 1024) bad = 1; n++ }
          END { exit !(n > 0 && !bad) }' "$fr/$1"; then
    ok "ZLIDE frame: $2 lies wholly on the screen"
  else
    fail "ZLIDE frame: $2 is off the screen: $(grep '^above ZfwFloatPanes' "$fr/$1")"
  fi
}
on_screen wide-float.txt "the wide output group floated by a double click"
on_screen pane-float.txt "a wide pane's tab dragged out"
fr_has bar-float.txt '^zoomed yes' "the system menu maximises the frame"
bar_at=$(grep -m1 '^above ZfwFloatToolBar' "$fr/bar-float.txt" | cut -d' ' -f3)
if [ -n "$bar_at" ] && grep -q "^above ZfwFloatToolBar $bar_at " "$fr/esc-bar.txt"; then
  ok "ZLIDE frame: Esc while a floating toolbar is dragged leaves it where it was"
else
  fail "ZLIDE frame: the floating toolbar moved despite Esc ($bar_at; $(grep '^above ZfwFloatToolBar' "$fr/esc-bar.txt"))"
fi
for f in bar-float custom-drag pane-float; do
  fr_lacks $f.txt '^behind ' "$f: the frame's floating windows and dialogs stay above the maximised frame"
done
fr_has custom-drag.txt '^above #32770 .* 自定义$' "the customisation dialog is above the frame after a button is dragged"
fr_has pane-float.txt '^above ZfwFloatToolBar .* 编辑视图$' "the floating toolbar is above the frame after a pane floats"
fr_has bar-menubar.txt '^row top 59419,59400,' "a floating toolbar let go on the menu bar (59419) docks first in the top row"
fr_has bar-top-first.txt '^row top 59419,59401,' "a toolbar dragged by its gripper to the start of the top row goes first"
fr_has bar-left-row.txt '^row left 59400,59397,$' "one let go above a toolbar of the left row docks there, before it"

# In a wine virtual desktop (where wine, without a window manager, stacks the
# windows on the screen itself, and raises the frame whenever the focus moves
# into it): with 标准 floated by its gripper, the customisation dialog and a
# new user toolbar open, a pane floated by a double click on its caption and
# another by a drag leave them all above the frame; a click on the floating
# menu bar's item and Esc leave the keys in the editor; Esc ends a document
# tab's drag with nothing moved; the windows dialog stays in front, with the
# keys, after its question to save (取消, then 是) is answered. The hook fails
# a step after which a window of the frame's is behind it, in the order of
# windows or on the screen (xwininfo).
fd=$fr/desk
mkdir -p "$fd"
cat >"$fr/desk.script" <<SCRIPT
wait 1500
window-size 1280 1024
menu 文件/打开
wait 800
file-dialog $(winpath "$fr/docs/c.zmp")
wait 800
mouse-drag grip:59392 client-at:640,460
wait 500
bar-click 59397 219
wait 800
customize-click 1015
wait 800
mouse-dblclick caption:149
wait 800
dock-dump $(w desk/dbl-float.txt)
screenshot $(w desk/dbl-float.bmp)
mouse-drag tab:318 client
wait 800
dock-dump $(w desk/drag-float.txt)
screenshot $(w desk/drag-float.bmp)
customize-click 2
wait 400
tab-press a.zmp
tab-move-to a.zmp bottom
wait 300
key Escape
wait 300
mouse-up client
wait 300
tabs-dump
bar-grip-drag 59419 300 560
wait 500
tab-click c.zmp
wait 300
mouse-click menuitem:调试
wait 500
key Escape
wait 200
key Escape
wait 300
dock-dump $(w desk/menu-esc.txt)
type zz
wait 300
menu 窗口/窗口
wait 800
list-click 1010 c.zmp
wait 300
real-boxes on
modal-press 1012
wait 800
screenshot $(w desk/question.bmp)
modal-press 2
wait 800
dock-dump $(w desk/cancel.txt)
screenshot $(w desk/cancel.bmp)
list-click 1010 c.zmp
wait 300
modal-press 1012
wait 800
modal-press 6
wait 800
dock-dump $(w desk/yes.txt)
screenshot $(w desk/yes.bmp)
real-boxes off
modal-press 2
wait 400
quit
SCRIPT
(cd "$fr/docs" && ZLIDE_TEST_SCRIPT="$(w desk.script)" timeout 120 "$WINE" explorer /desktop=zlide-frame,1280x1024 \
   "$fr/app/ZLIDE.exe" "$(winpath "$fr/docs/a.zmp")" >"$fr/desk.stdout" 2>&1)
dlog=$fr/desk.script.log
for b in "$fd"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
if [ ! -f "$fd/yes.txt" ]; then
  fail "ZLIDE frame (desktop): the session did not finish: $(grep FAIL "$dlog" 2>/dev/null | head -3) $(tail -3 "$fr/desk.stdout")"
  return 0
fi
if grep -q FAIL "$dlog"; then fail "ZLIDE frame (desktop): failed steps: $(grep FAIL "$dlog" | head -5 | tr '\n' '|')"; else ok "ZLIDE frame (desktop): every step ran, and after each the frame's windows stood above it, in order and on the screen"; fi
fr_has desk/dbl-float.txt '^above ZfwFloatToolBar .* 标准$' "a pane floated by a double click leaves 标准 above the frame"
fr_has desk/dbl-float.txt '^above ZfwFloatToolBar .* 自定义 1$' "and the user toolbar"
fr_has desk/dbl-float.txt '^above #32770 .* 自定义$' "and the customisation dialog"
fr_has desk/drag-float.txt '^above ZfwFloatToolBar .* 标准$' "a pane floated by a drag leaves 标准 above the frame"
fr_lacks desk/drag-float.txt '^behind ' "no window of the frame's is behind it after a pane is dragged off"
if grep -qE '^TABS split=none \[>?a.zmp >?c.zmp\]' "$dlog"; then ok "ZLIDE frame (desktop): Esc ends a document tab's drag with nothing moved"; else fail "ZLIDE frame (desktop): the tab moved despite Esc: $(grep '^TABS' "$dlog" | tr '\n' '|')"; fi
fr_has desk/menu-esc.txt '^focus Scintilla$' "after a floating menu bar's popup and Esc the keys go back to the editor"
fr_has desk.script.log '^ANSWERED 2$' "the question to save is answered 取消 with the mouse"
fr_has desk/cancel.txt '^above #32770 .* 窗口$' "after 取消 the windows dialog is above the frame"
fr_lacks desk/cancel.txt '^focus Scintilla$' "and the frame does not take the keys"
fr_has desk/yes.txt '^above #32770 .* 窗口$' "after 是 the windows dialog is above the frame"
fr_lacks desk/yes.txt '^focus Scintilla$' "and the frame does not take the keys"
if grep -q 'zz' "$fr/docs/c.zmp"; then ok "ZLIDE frame (desktop): 是 saved c.zmp"; else fail "ZLIDE frame (desktop): c.zmp was not saved by 是"; fi
zlide_windows "$fr" "ZLIDE frame"
