# ZLIDE's document tab groups and windows dialog, as a person uses them, and
# the hex view's self-creating window class.
hextest=$build/tests/wine/hexview/wine_hexview_test.exe
if [ -f "$hextest" ]; then
  if (cd "$work" && timeout 60 "$WINE" "$hextest" >"$work/hexview.out" 2>"$work/hexview.err"); then
    ok "hex view class CHexEditBase_SC: $(grep -c '^ok' "$work/hexview.out") checks (windows made by CreateWindowEx own their views)"
  else
    fail "hex view class CHexEditBase_SC: $(grep -v '^ok' "$work/hexview.out" | head -n 4 | tr '\n' ' ')"
  fi
else
  echo "wine-smoke: SKIPPED: $hextest is not built"
fi

# The tab groups and the windows dialog, through the mouse and the menus, in
# one ZLIDE start: three documents opened from the File menu; c dragged into
# a new vertical group and back; b into a new horizontal group; a moved by
# the menu that a drop in its own group offers and dragged back; the
# document-list button; the tab menu's 关闭; the windows dialog (activate
# one, close one); the close button on the last tab.
. "$repo/scripts/wine-smoke.d/zlide.common"
tb=$work/zlide-tabs
zlide_setup "$tb" "the tab check" || return 0
mkdir -p "$tb/docs"
for d in a b c; do printf '// %s\r\n' "$d" >"$tb/docs/$d.zmp"; done
cat >"$tb/tabs.script" <<SCRIPT
wait 1500
window-size 1280 1024
menu 文件/打开
wait 800
file-dialog $(winpath "$tb/docs/a.zmp")
wait 800
menu 文件/打开
wait 800
file-dialog $(winpath "$tb/docs/b.zmp")
wait 800
menu 文件/打开
wait 800
file-dialog $(winpath "$tb/docs/c.zmp")
wait 800
tabs-dump
screenshot $(winpath "$tb/three.bmp")
tab-press c.zmp
wait 200
tab-move-to c.zmp right
wait 300
screenshot $(winpath "$tb/dragging.bmp")
tab-release
wait 500
tabs-dump
screenshot $(winpath "$tb/vertical.bmp")
tab-drag c.zmp tab:a.zmp
wait 500
tabs-dump
tab-drag b.zmp bottom
wait 500
tabs-dump
screenshot $(winpath "$tb/horizontal.bmp")
tab-drag a.zmp top-left
popup 移动到下一个标签组
wait 500
tabs-dump
tab-drag a.zmp strip:0
wait 500
tabs-dump
tab-list 0
popup c.zmp
wait 500
tabs-dump
window-size 1024 768
wait 500
tabs-dump
screenshot $(winpath "$tb/small.bmp")
tab-menu c.zmp
popup 关闭
wait 500
tabs-dump
tab-click b.zmp
wait 300
key Ctrl+End
type zz
wait 300
menu 窗口/窗口
wait 800
screenshot-dialog $(winpath "$tb/windows.bmp")
list-click 1010 b.zmp
wait 300
modal-click 1015
wait 500
list-click 1010 b.zmp
wait 300
modal-click 1011
wait 500
tabs-dump
menu 窗口/窗口
wait 800
list-click 1010 a.zmp
wait 300
modal-click 1012
wait 300
modal-click 2
wait 500
tabs-dump
tab-close b.zmp
wait 500
tabs-dump
quit
SCRIPT
(cd "$tb/docs" && ZLIDE_TEST_SCRIPT="$(winpath "$tb/tabs.script")" timeout 180 "$WINE" "$tb/app/ZLIDE.exe" \
   >"$tb/tabs.stdout" 2>&1)
log=$tb/tabs.script.log
if [ -f "$log" ] && ! grep -q FAIL "$log"; then
  ok "ZLIDE tabs: every step ran through the mouse and the menus"
else
  fail "ZLIDE tabs: $(grep FAIL "$log" 2>/dev/null | head -n 3)"
fi
# The n-th TABS line of the log must read as expected.
tabs_line() {  # N EXPECTED WHAT
  local got
  got=$(grep '^TABS ' "$log" 2>/dev/null | sed -n "$1p")
  if [ "$got" = "TABS $2" ]; then ok "ZLIDE tabs: $3"; else fail "ZLIDE tabs: $3 (got '$got', wanted 'TABS $2')"; fi
}
tabs_line 1 'split=none [a.zmp b.zmp >c.zmp] active=c.zmp windows=ok' "three documents in one group, the last one shown"
tabs_line 2 'split=vertical [a.zmp >b.zmp] [>c.zmp] active=c.zmp windows=ok' "a tab dragged to the right makes a vertical group"
tabs_line 3 'split=none [>c.zmp a.zmp b.zmp] active=c.zmp windows=ok' "dragged back onto a tab, the lone group goes"
tabs_line 4 'split=horizontal [c.zmp >a.zmp] [>b.zmp] active=b.zmp windows=ok' "a tab dragged to the bottom makes a horizontal group"
tabs_line 5 'split=horizontal [>c.zmp] [b.zmp >a.zmp] active=a.zmp windows=ok' "the drop menu moves a tab to the next group"
tabs_line 6 'split=horizontal [c.zmp >a.zmp] [>b.zmp] active=a.zmp windows=ok' "a tab dragged into another group's strip"
tabs_line 7 'split=horizontal [>c.zmp a.zmp] [>b.zmp] active=c.zmp windows=ok' "the document-list button activates a document"
tabs_line 8 'split=horizontal [>c.zmp a.zmp] [>b.zmp] active=c.zmp windows=ok' "at 1024x768 the documents still fill their groups"
tabs_line 9 'split=horizontal [>a.zmp] [>b.zmp] active=a.zmp windows=ok' "the tab menu's 关闭 closes the tab's document"
tabs_line 10 'split=horizontal [>a.zmp] [>b.zmp] active=b.zmp windows=ok' "the windows dialog activates a document"
tabs_line 11 'split=none [>b.zmp] active=b.zmp windows=ok' "the windows dialog closes a document"
tabs_line 12 'split=none active=none windows=ok' "the close button on the active tab closes it"
if grep -q 'zz' "$tb/docs/b.zmp" 2>/dev/null && grep -q '^LIST a.zmp,b.zmp$' "$log"; then
  ok "ZLIDE tabs: the windows dialog saves the chosen document"
else
  fail "ZLIDE tabs: b.zmp was not saved from the windows dialog ($(tr -d '\r' <"$tb/docs/b.zmp" | head -c 80); $(grep '^LIST' "$log" | tr '\n' ' '))"
fi
if grep -q '^LIST a.zmp,b.zmp\*' "$log" 2>/dev/null; then
  ok "ZLIDE tabs: the windows dialog lists the open documents"
else
  fail "ZLIDE tabs: the windows dialog's list: $(grep '^LIST' "$log" 2>/dev/null | head -n 2)"
fi
for shot in three dragging vertical horizontal small windows; do
  [ -f "$tb/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$tb/$shot.bmp" "$tb/$shot.png" 2>/dev/null
done
zlide_windows "$tb" "ZLIDE tabs"
