# ZLIDE's docking panes under Xvfb (the screen of wine-smoke, or 1280x1024
# when the check starts its own), through the system's mouse as a person's
# hand: the output's tab dragged out floats it (a click on it while the
# open dialog is up leaves the keys with the dialog); its title bar dragged onto
# the frame's left marker docks it on the left; double clicks
# float it and dock it back; two panes float together as tabs of one
# window (one dropped on the other's centre marker); the explorer's pin
# collapses it into the left strip, pointing at its tab slides it out and a
# click in the editor slides it back, the pin docks it again; a pane closed
# by its caption's button comes back from the View menu where it was; in the
# look 210 a drag shows only the outline of the place; then the frame at
# 1024x768. One ZLIDE start; screenshots in $work/zlide-dock/.
# The tab dropped on the other window's centre marker is clicked first and
# dragged at once from the same place: the drag's press comes as a double
# click there (as it may, too, when the tab pulled out just before sat in
# the same place), and it must start the drag all the same.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe or SciLexer.dll is not built"
  return 0
fi
dk_display=()
if [ -z "${DISPLAY:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    dk_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
  else
    echo "wine-smoke: SKIPPED: ZLIDE checks need an X display or xvfb-run (apt-get install xvfb)"
    return 0
  fi
fi
wine_wait
dk=$work/zlide-dock
rm -rf "$dk"
mkdir -p "$dk/app" "$dk/cwd"
cp "$zlide" "$scidll" "$dk/app/"
printf 'mov eax, 1\r\n' >"$dk/cwd/a.zam"
dkw() { winpath "$dk/$1"; }
cat >"$dk/dock.script" <<SCRIPT
wait 1500
dock-dump $(dkw start.txt)
screenshot $(dkw start.bmp)
mouse-drag tab:149 client
wait 400
dock-dump $(dkw floated.txt)
screenshot $(dkw floated.bmp)
key Ctrl+O
wait 800
dock-dump $(dkw modal-before.txt)
mouse-click body:149
wait 400
dock-dump $(dkw modal-after.txt)
screenshot $(dkw modal-after.bmp)
modal-click 2
wait 400
mouse-down caption:149
mouse-move client
wait 200
mouse-move marker:left
wait 400
dock-dump $(dkw markers.txt)
screenshot $(dkw markers.bmp)
mouse-up marker:left
wait 400
dock-dump $(dkw left.txt)
screenshot $(dkw left.bmp)
mouse-dblclick caption:149
wait 400
dock-dump $(dkw dbl-float.txt)
mouse-dblclick caption:149
wait 400
dock-dump $(dkw dbl-dock.txt)
mouse-drag tab:318 client
wait 400
mouse-click tab:319
mouse-drag tab:319 diamond:318:centre
wait 400
dock-dump $(dkw together.txt)
screenshot $(dkw together.bmp)
mouse-dblclick caption:318
wait 400
mouse-click pin:150
wait 400
dock-dump $(dkw pinned.txt)
screenshot $(dkw pinned.bmp)
mouse-hover strip:150
wait 600
dock-dump $(dkw slid.txt)
screenshot $(dkw slid.bmp)
mouse-click client
wait 800
dock-dump $(dkw slid-back.txt)
screenshot $(dkw slid-back.bmp)
mouse-click strip:150
wait 400
mouse-click pin:150
wait 400
dock-dump $(dkw unpinned.txt)
mouse-click close:323
wait 400
dock-dump $(dkw closed.txt)
menu 视图/属性
wait 400
dock-dump $(dkw shown.txt)
screenshot $(dkw shown.bmp)
menu 视图/应用程序外观/Windows 2000
wait 400
mouse-drag tab:320 client
wait 400
mouse-down caption:320
mouse-move client
wait 200
mouse-move edge:right
wait 400
dock-dump $(dkw outline-drag.txt)
screenshot $(dkw outline.bmp)
mouse-up edge:right
wait 400
dock-dump $(dkw outline.txt)
menu 视图/应用程序外观/Visual Studio.NET 2005
window-size 1024 768
wait 600
dock-dump $(dkw small.txt)
screenshot $(dkw small.bmp)
quit
SCRIPT
# The session's limit leaves room for a loaded two-core machine: at load 20
# the session took over three minutes.
(cd "$dk/cwd" && ZLIDE_TEST_SCRIPT="$(dkw dock.script)" timeout 300 "${dk_display[@]}" \
   "$WINE" "$dk/app/ZLIDE.exe" "$(winpath "$dk/cwd/a.zam")" >"$dk/dock.stdout" 2>&1)
for b in "$dk"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
dk_log=$dk/dock.script.log
# dk_group FILE PANE: the dump's line of the group holding the pane.
dk_group() { grep -E "^group [0-9]+ [a-z]+ [a-z]+:.* \(?$2\*?\)?( |$)" "$dk/$1" 2>/dev/null | head -1; }
dk_check() {  # WHAT FILE PANE PATTERN
  if dk_group "$2" "$3" | grep -qE "$4"; then ok "ZLIDE docking: $1"; else fail "ZLIDE docking: $1 ($(dk_group "$2" "$3"))"; fi
}
if [ ! -f "$dk/small.txt" ]; then
  fail "ZLIDE docking: the session did not finish: $(grep FAIL "$dk_log" 2>/dev/null | head -3) $(tail -3 "$dk/dock.stdout")"
else
  if grep -q FAIL "$dk_log"; then fail "ZLIDE docking: failed steps: $(grep FAIL "$dk_log" | head -5 | tr '\n' '|')"; fi
  dk_check "the first layout docks the output at the bottom" start.txt 149 'docked bottom: 149\* 318 319 320$'
  dk_check "the output's tab dragged out floats it alone" floated.txt 149 'floating bottom: 149\*$'
  dk_check "the rest of the output's group stays docked" floated.txt 318 'docked bottom: 318\* 319 320$'
  if grep -q '^float .* shown' "$dk/floated.txt"; then ok "ZLIDE docking: the floating window is shown"; else fail "ZLIDE docking: no floating window shown"; fi
  focus_before=$(grep '^focus ' "$dk/modal-before.txt" 2>/dev/null); focus_after=$(grep '^focus ' "$dk/modal-after.txt" 2>/dev/null)
  if [ -n "$focus_before" ] && [ "$focus_before" != 'focus none' ] && [ "$focus_before" = "$focus_after" ]; then
    ok "ZLIDE docking: with the open dialog up, a click on the floating output leaves the keys with the dialog"
  else
    fail "ZLIDE docking: a click on the floating output under the open dialog moved the keys: '$focus_before' then '$focus_after'"
  fi
  if grep -qE '^feedback markers=([5-9]) outline=shown mode=smart' "$dk/markers.txt"; then ok "ZLIDE docking: while dragged, the markers and the outline of the place show"; else fail "ZLIDE docking: no markers while dragged ($(grep ^feedback "$dk/markers.txt"))"; fi
  if grep -qE '^feedback markers=0 outline=shown mode=outline' "$dk/outline-drag.txt"; then ok "ZLIDE docking: in the look 210 a drag shows the outline only"; else fail "ZLIDE docking: the look 210's drag feedback is wrong ($(grep ^feedback "$dk/outline-drag.txt"))"; fi
  dk_check "in the look 210, dropped at the client's right edge, a pane docks on the right" outline.txt 320 'docked right: 320\*$'
  dk_check "dropped on the left marker, the output docks on the left" left.txt 149 'docked left: 149\*$'
  dk_check "a double click on its caption floats it" dbl-float.txt 149 'floating left: 149\*$'
  dk_check "a double click on the floating title bar docks it back" dbl-dock.txt 149 'docked left: 149\*$'
  dk_check "two panes float together as tabs of one window" together.txt 318 'floating bottom: 318 319\*$'
  dk_check "the pin collapses the explorer's group into the left strip" pinned.txt 150 'autohide left: 150\* 317 322$'
  if grep -q '^strip 0 ' "$dk/pinned.txt" && grep -q '^slide 0 hidden' "$dk/pinned.txt"; then ok "ZLIDE docking: the left strip shows, nothing slid out"; else fail "ZLIDE docking: no left strip after the pin"; fi
  if grep -qE '^slide [1-9][0-9]* shown' "$dk/slid.txt"; then ok "ZLIDE docking: pointing at the strip's tab slides the pane out"; else fail "ZLIDE docking: the pane did not slide out ($(grep ^slide "$dk/slid.txt"))"; fi
  if grep -q '^slide 0 hidden' "$dk/slid-back.txt"; then ok "ZLIDE docking: a click in the editor slides it back"; else fail "ZLIDE docking: the pane did not slide back ($(grep ^slide "$dk/slid-back.txt"))"; fi
  dk_check "the pin docks the explorer again" unpinned.txt 150 'docked left: 150\* 317 322$'
  if grep -q '^pane 319 alive visible' "$dk/together.txt" && ! grep -q ' gone ' "$dk"/*.txt; then
    ok "ZLIDE docking: every pane window lives through the moves"
  else
    fail "ZLIDE docking: a pane window was lost: $(grep -h ' gone ' "$dk"/*.txt | head -3 | tr '\n' '|')"
  fi
  if [ "$(grep -c '^pane .* alive visible' "$dk/shown.txt")" -ge 3 ]; then ok "ZLIDE docking: the shown panes are on the screen at the end"; else fail "ZLIDE docking: panes missing at the end: $(grep '^pane' "$dk/shown.txt" | tr '\n' '|')"; fi
  dk_check "the close button hides the properties" closed.txt 323 'docked right: \(323\)$'
  dk_check "the View menu shows the properties again where they were" shown.txt 323 'docked right: 323\*$'
fi
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$dk" "ZLIDE docking"
