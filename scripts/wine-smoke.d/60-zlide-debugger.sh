# ZLIDE's debugger under Xvfb, on the scripted debug target: examples/
# loops.zmp is compiled with ZML.exe under wine (so that its debug data
# names the source as the IDE does), linked with lld-link, and run once
# natively by zdbg --emulate --record, which writes the trace that ZLIDE then
# replays (the test-only switch ZLIDE_DEBUG_SCRIPT). The test hook opens the
# solution and the source, sets a breakpoint with F9 and starts with F5; at
# the stop the arrow, the CPU pane (EIP - 1), the memory pane (code with its
# disassembly, stack) and the locals are compared with the trace; a toggle
# during the stop goes through the hand-over; F10 (its command: the hook's
# key verb sends plain key-downs, and F10 comes as a system key) moves the
# arrow; the stop
# command ends the run and empties the panes, while the flag names stay.
# The stack view's copy is read back through the clipboard; a byte typed
# into the stack view is saved into the program and fetched back. Screenshots of
# both states are left in $work/zlide-debugger/.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
dzasm_dll=$build/dzasm/DzasmDll.dll
zdbg_native=$NATIVE/tests/debugger/zdbg
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ] || [ ! -f "$dzasm_dll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe, SciLexer.dll or DzasmDll.dll is not built"
  return 0
fi
if [ ! -x "$zdbg_native" ] || ! command -v lld-link >/dev/null; then
  echo "wine-smoke: SKIPPED: the debugger check needs the native zdbg (build/native) and lld-link"
  return 0
fi
display_wrap=()
if [ -z "${DISPLAY:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    display_wrap=(xvfb-run -a -s "-screen 0 1280x900x24")
  else
    echo "wine-smoke: SKIPPED: ZLIDE checks need an X display or xvfb-run (apt-get install xvfb)"
    return 0
  fi
fi
wine_wait
d=$work/zlide-debugger
rm -rf "$d"
app=$d/app
mkdir -p "$app/zasm/language" "$d/cwd"
cp "$zlide" "$scidll" "$app/"
cp "$dzasm_dll" "$app/zasm/"
cp "$repo/dzasm/language/chinese.zic" "$app/zasm/language/"

cd "$d/cwd" || return 0
if ! run "$d/new.out" "$ZT_WS" new-solution . S || ! run "$d/new.out" "$ZT_WS" new-project 'S\S.zsl' Loops 102; then
  fail "ZLIDE debugger: zt_ws.exe could not make the solution: $(cat "$d/new.out")"
  return 0
fi
src=$d/cwd/S/Loops/代码
out=$d/cwd/S/Loops/输出/调试
mkdir -p "$out"
cp "$repo/examples/loops.zmp" "$repo/examples/print.zmh" "$src/"
# Compiled under wine, the debug data names the source by its wine path.
(cd "$out" && run "$d/zml.out" "$ZML" --in-source-file "$(winpath "$src/loops.zmp")" \
   --in-language-file "$(winpath "$repo/zml/language/default.zic")" --out-obj-file Loops.obj --debug)
# ZML writes the debug data beside the source; the debugger looks beside the program.
if [ ! -f "$out/Loops.obj" ] || [ ! -f "$src/loops.zdb" ]; then
  fail "ZLIDE debugger: ZML.exe did not compile loops.zmp: $(iconv -f GBK -t UTF-8 "$d/zml.out" 2>/dev/null | head -n 5)"
  return 0
fi
mv "$src/loops.zdb" "$out/Loops.zdb"
if ! (cd "$out" && lld-link /NOLOGO /SAFESEH:NO /NODEFAULTLIB /SUBSYSTEM:CONSOLE /OUT:Loops.exe Loops.obj \
        "$build/zml/lib/kernel32.lib" "$build/zml/lib/user32.lib") >"$d/link.out" 2>&1; then
  fail "ZLIDE debugger: lld-link: $(head -n 3 "$d/link.out")"
  return 0
fi
# The trace: a breakpoint on line 12, one step over, then to the end.
if ! "$zdbg_native" --emulate "$out/Loops.exe" --zdb "$out/Loops.zdb" --break loops.zmp:12 \
       --script "regs;n;regs;c" --record "$d/trace.txt" >"$d/zdbg.out" 2>&1; then
  fail "ZLIDE debugger: zdbg --record failed: $(head -n 5 "$d/zdbg.out")"
  return 0
fi
stop_line=$(sed -n 's/^stop loops.zmp:\([0-9]*\).*/\1/p' "$d/zdbg.out" | sed -n 2p)
eip1=$(sed -n 's/.*EIP=\([0-9A-F]*\).*/\1/p' "$d/zdbg.out" | sed -n 1p)
esp1=$(sed -n 's/.*ESP=\([0-9A-F]*\).*/\1/p' "$d/zdbg.out" | sed -n 1p)
eax1=$(sed -n 's/.*EAX=\([0-9A-F]*\).*/\1/p' "$d/zdbg.out" | sed -n 1p)
if [ -z "$stop_line" ] || [ -z "$eip1" ]; then
  fail "ZLIDE debugger: the recorded run did not stop twice: $(head -n 8 "$d/zdbg.out")"
  return 0
fi
eip_shown=$(printf '%08X' $((0x$eip1 - 1)))

cat >"$d/debug.script" <<SCRIPT
wait 1500
open $(winpath "$src/loops.zmp")
wait 300
goto 11 4
key F9
key F5
wait 2500
debug-expand
screenshot $(winpath "$d/stop.bmp")
area-tab 2 1
debug-click stack 2 8
debug-dump $(winpath "$d/stop.txt")
screenshot $(winpath "$d/memory.bmp")
area-tab 2 3
screenshot $(winpath "$d/locals.bmp")
watch-click locals 0 2
key Left
key Down
debug-dump $(winpath "$d/watchmoved.txt")
key Up
key Enter
debug-dump $(winpath "$d/watchediting.txt")
key 4 2
key Enter
debug-dump $(winpath "$d/watchedited.txt")
screenshot $(winpath "$d/watchedited.bmp")
goto 19 0
key F9
debug-dump $(winpath "$d/toggled.txt")
key F9
debug-copy $(winpath "$d/copy.txt")
area-tab 2 1
debug-rclick stack 2 8
popup Copy
debug-clipboard $(winpath "$d/menucopy.txt")
debug-click stack 2 8
debug-type stack a5
debug-dump $(winpath "$d/typed.txt")
debug-button 1044
debug-set 1029 0x$esp1
debug-set 1030 8
debug-button 1031
debug-dump $(winpath "$d/written.txt")
area-tab 2 1
debug-button 1048
debug-dump $(winpath "$d/dataonly.txt")
screenshot $(winpath "$d/dataonly.bmp")
debug-button 1048
debug-dump $(winpath "$d/alldata.txt")
key F10
wait 2500
debug-dump $(winpath "$d/stepped.txt")
menu 调试/停止调试
wait 1500
debug-dump $(winpath "$d/ended.txt")
screenshot $(winpath "$d/ended.bmp")
quit
SCRIPT
(cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/debug.script")" ZLIDE_DEBUG_SCRIPT="$(winpath "$d/trace.txt")" \
   timeout 180 "${display_wrap[@]}" "$WINE" "$app/ZLIDE.exe" "$(winpath "$d/cwd/S/S.zsl")" >"$d/zlide.stdout" 2>&1)

dbg_has() {  # FILE TEXT WHAT
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE debugger: $3"; else fail "ZLIDE debugger: $3 (no '$2' in $1)"; fi
}
dbg_lacks() {  # FILE TEXT WHAT
  if [ -f "$1" ] && ! grep -qF -- "$2" "$1"; then ok "ZLIDE debugger: $3"; else fail "ZLIDE debugger: $3 ('$2' in $1)"; fi
}
srcwin=$(winpath "$src/loops.zmp")
dbg_has "$d/stop.txt" "$srcwin:11 breakpoint arrow" "F5 stops on the F9 line with the arrow there"
dbg_has "$d/stop.txt" "1018=$eip_shown" "the CPU pane shows the recorded EIP - 1"
dbg_has "$d/stop.txt" "1015=$esp1" "the CPU pane shows the recorded ESP"
dbg_has "$d/stop.txt" "1011=$eax1" "the CPU pane shows the recorded EAX"
dbg_has "$d/stop.txt" "flags4=0|NT|IO|PL|OF|DF|IF|TF|SF|ZF|0|AF|0|PF|1|CF" "the flag names are in the table"
dbg_has "$d/stop.txt" "$eip_shown " "the code view starts at EIP - 1"
dbg_has "$d/stop.txt" "$eip_shown    " "the disassembly starts at EIP - 1"
# The byte column is cut to the listing's longest instruction: the
# instruction text follows the bytes within 30 columns, not after all 15.
if sed -n "/^\[disassembly\]/,/^\[readout\]/p" "$d/stop.txt" | grep "^$eip_shown    " | head -n 1 |
   awk '{ rest = substr($0, 13); if (match(rest, /^[0-9A-F]+ +[^ ]/) && RLENGTH < 30) ok = 1 } END { exit !ok }'; then
  ok "ZLIDE debugger: the disassembly shows the instruction right after its bytes"
else
  fail "ZLIDE debugger: the disassembly line at EIP - 1 keeps a wide byte column: $(grep "^$eip_shown    " "$d/stop.txt" | tail -n 1)"
fi
dbg_has "$d/stop.txt" "$esp1 " "the stack view starts at ESP"
dbg_has "$d/stop.txt" "1038=0x$esp1" "a click on the stack view's first byte reads out its address"
dbg_has "$d/stop.txt" "1036=0x00000000" "the readout shows the 32-bit value under the caret"
if sed -n '/^\[locals\]/,/^\[markers\]/p' "$d/stop.txt" | grep -q ' | 0x'; then
  ok "ZLIDE debugger: the locals pane shows rows with values"
else
  fail "ZLIDE debugger: the locals pane shows no values"
fi
dbg_lacks "$d/stop.txt" '_$AddVar@' "the locals pane lists no compiler temporaries"
dbg_has "$d/toggled.txt" "$srcwin:19 breakpoint" "F9 during the stop sets a breakpoint through the hand-over"
dbg_has "$d/typed.txt" "$esp1 A5 " "typing a5 on the stack view's first byte changes it"
dbg_has "$d/typed.txt" "buttons=1042- 1043- 1044+ 1046- 1047-" "an edit in the stack view enables its save button only"
dbg_has "$d/written.txt" "buttons=1042- 1043- 1044- 1046- 1047-" "a successful write disables the save button again"
if sed -n '/^\[data\]/,/^\[stack\]/p' "$d/written.txt" | grep -q "^$esp1 A5 "; then
  ok "ZLIDE debugger: the written byte reads back through a fetch into the data view"
else
  fail "ZLIDE debugger: the fetch after the write does not show A5 at $esp1"
fi
dbg_has "$d/dataonly.txt" "visible=1028- 1045- 1041- 1040+ " "只显示数据段窗口 hides the code, disassembly and stack"
dbg_has "$d/dataonly.txt" "data-left=5" "只显示数据段窗口 moves the data view to the left edge"
dbg_has "$d/alldata.txt" "visible=1028+ 1045+ 1041+ 1040+ " "a second click shows them again"
dbg_lacks "$d/alldata.txt" "data-left=5" "the data view goes back to its place"
dbg_has "$d/copy.txt" "copied=1" "the stack view copies"
if grep -q '^block=[0-9A-F]\{8\}' "$d/menucopy.txt" 2>/dev/null; then
  ok "ZLIDE debugger: a right click on the stack view opens its menu, and Copy there copies the bytes"
else
  fail "ZLIDE debugger: the stack view's menu did not copy: $(head -c 200 "$d/menucopy.txt" 2>/dev/null)"
fi
# The variable grid: a click picks a cell, the arrows move cell by cell,
# Enter opens an editor on the cell, and the typed text stays in the grid.
dbg_has "$d/watchmoved.txt" "rows=2 cell=1,1 editor=0" "a click and Left, Down move the locals grid's cell to row 2, column 2"
dbg_has "$d/watchediting.txt" "rows=2 cell=0,1 editor=1" "Up and Enter open the cell editor on the value of row 1"
dbg_has "$d/watchedited.txt" "rows=2 cell=0,1 editor=0" "Enter ends the edit"
if sed -n '/^\[locals\]/,/^\[markers\]/p' "$d/watchedited.txt" | grep -q '^和 | 42 | int32 |'; then
  ok "ZLIDE debugger: the typed value 42 replaces the cell's text"
else
  fail "ZLIDE debugger: the edited cell does not read 42: $(sed -n '/^\[locals\]/,/^\[markers\]/p' "$d/watchedited.txt" | head -n 3)"
fi
if grep -q '^block=[0-9A-F]\{8\}' "$d/copy.txt" && grep -q '^text=[0-9A-F][0-9A-F] ' "$d/copy.txt"; then
  ok "ZLIDE debugger: the copy reads back as Unicode text and a BinaryData block"
else
  fail "ZLIDE debugger: the clipboard did not hold both formats: $(head -c 200 "$d/copy.txt")"
fi
if grep -F "$srcwin:$((stop_line - 1)) " "$d/stepped.txt" 2>/dev/null | grep -q ' arrow$' &&
   [ "$(grep -c ' arrow$' "$d/stepped.txt")" = 1 ] && [ "$stop_line" != 12 ]; then
  ok "ZLIDE debugger: F10 moves the arrow to the recorded line $stop_line"
else
  fail "ZLIDE debugger: F10 did not move the arrow to line $stop_line: $(sed -n '/^\[markers\]/,$p' "$d/stepped.txt" 2>/dev/null)"
fi
dbg_has "$d/stepped.txt" "1011=$(sed -n 's/.*EAX=\([0-9A-F]*\).*/\1/p' "$d/zdbg.out" | sed -n 2p)" "the CPU pane shows the registers of the second stop"
dbg_lacks "$d/stepped.txt" "$srcwin:19 breakpoint" "the second F9 removed the breakpoint again"
dbg_has "$d/ended.txt" "thread=0" "the stop command ends the run"
dbg_has "$d/ended.txt" "1018=" "the CPU boxes are there after the end"
dbg_lacks "$d/ended.txt" "1018=$eip_shown" "the CPU pane is empty after the end"
dbg_has "$d/ended.txt" "flags1=－|－|－|－|－|－|－|－|－|－|ID|VP|VI|AC|VM|RF" "the flag names stay after the end"
dbg_has "$d/ended.txt" "[code] length=0 " "the code view is empty after the end"
dbg_has "$d/ended.txt" "1030=0x100" "the length box reads 0x100 after the end"
if [ "$(sed -n '/^\[locals\]/,/^\[markers\]/p' "$d/ended.txt" | grep -c '^rows=0')" = 1 ] &&
   [ "$(sed -n '/^\[globals\]/,/^\[locals\]/p' "$d/ended.txt" | grep -c '^rows=0')" = 1 ]; then
  ok "ZLIDE debugger: the variable panes are empty after the end"
else
  fail "ZLIDE debugger: the variable panes kept rows after the end"
fi
dbg_lacks "$d/ended.txt" " arrow" "no arrow after the end"
for shot in stop memory dataonly locals watchedited ended; do
  [ -f "$d/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$d/$shot.bmp" "$d/$shot.png" 2>/dev/null
done

# The debugger panes' first layout at 1280x1024 and at 1024x768, started and
# stopped through the keys and the menu: the areas grow so that the CPU
# pane's boxes and the memory pane's views are all shown, and the area
# captions name the panes the debugger switched to.
for size in 1280x1024 1024x768; do
  w=${size%x*}
  h=${size#*x}
  cat >"$d/layout$w.script" <<SCRIPT
wait 1500
window-size $w $h
wait 300
open $(winpath "$src/loops.zmp")
wait 300
goto 11 4
key F9
wait 200
screenshot-caption 2 $(winpath "$d/caption${w}_before.bmp")
dump $(winpath "$d/layout${w}_before.txt")
key F5
wait 2500
dump $(winpath "$d/layout${w}_stop.txt")
debug-dump $(winpath "$d/layout${w}_cpu.txt")
screenshot-caption 2 $(winpath "$d/caption${w}_after.bmp")
screenshot $(winpath "$d/layout${w}_globals.bmp")
area-tab 2 1
wait 300
screenshot $(winpath "$d/layout${w}_memory.bmp")
dump $(winpath "$d/layout${w}_memory.txt")
debug-dump $(winpath "$d/layout${w}_mempanes.txt")
menu 调试/停止调试
wait 1500
quit
SCRIPT
  (cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/layout$w.script")" ZLIDE_DEBUG_SCRIPT="$(winpath "$d/trace.txt")" \
     timeout 120 "${display_wrap[@]}" "$WINE" "$app/ZLIDE.exe" "$(winpath "$d/cwd/S/S.zsl")" >"$d/layout$w.stdout" 2>&1)
  if [ -f "$d/layout$w.script.log" ] && ! grep -q FAIL "$d/layout$w.script.log"; then
    ok "ZLIDE debugger: at ${size} every layout step ran"
  else
    fail "ZLIDE debugger: at ${size}: $(grep FAIL "$d/layout$w.script.log" 2>/dev/null | head -n 3)"
  fi
  dbg_has "$d/layout${w}_stop.txt" "area0 rect=" "at ${size} the left area is laid out"
  # The CPU dialog's width and the memory dialog's height, as the panes report them.
  left_w=$(sed -n 's/^area0 rect=\([0-9-]*\),[0-9-]*,\([0-9-]*\),.*/\2 \1/p' "$d/layout${w}_stop.txt" | awk '{print $1 - $2}')
  bottom_h=$(sed -n 's/^area2 rect=[0-9-]*,\([0-9-]*\),[0-9-]*,\([0-9-]*\) .*/\2 \1/p' "$d/layout${w}_stop.txt" | awk '{print $1 - $2}')
  cpu_need=$(sed -n 's/^content0=\([0-9]*\)$/\1/p' "$d/layout${w}_stop.txt")
  mem_need=$(sed -n 's/^content2=\([0-9]*\)$/\1/p' "$d/layout${w}_stop.txt")
  # A first-showing pane takes what it needs, up to 60% of the frame (the
  # left area runs the docking height; the status pane names the width).
  span_w=$(sed -n 's/^client=\([0-9]*\) .*/\1/p' "$d/layout${w}_stop.txt")
  span_h=$(sed -n 's/^area0 rect=[0-9-]*,\([0-9-]*\),[0-9-]*,\([0-9-]*\) .*/\2 \1/p' "$d/layout${w}_stop.txt" | awk '{print $1 - $2}')
  if [ -n "$cpu_need" ] && [ -n "$span_w" ]; then
    cap=$((span_w * 60 / 100 - 1)); [ "$cpu_need" -gt "$cap" ] && cpu_need=$cap
  fi
  if [ -n "$mem_need" ] && [ -n "$span_h" ]; then
    cap=$((span_h * 60 / 100 - 1)); [ "$mem_need" -gt "$cap" ] && mem_need=$cap
  fi
  if [ -n "$left_w" ] && [ -n "$cpu_need" ] && [ "$left_w" -ge "$cpu_need" ]; then
    ok "ZLIDE debugger: at ${size} the left area (${left_w}) holds the CPU pane (${cpu_need})"
  else
    fail "ZLIDE debugger: at ${size} the left area (${left_w:-?}) is narrower than the CPU pane (${cpu_need:-?})"
  fi
  if [ -n "$bottom_h" ] && [ -n "$mem_need" ] && [ "$bottom_h" -ge "$mem_need" ]; then
    ok "ZLIDE debugger: at ${size} the bottom area (${bottom_h}) holds the memory pane (${mem_need})"
  else
    fail "ZLIDE debugger: at ${size} the bottom area (${bottom_h:-?}) is lower than the memory pane (${mem_need:-?})"
  fi
  dbg_has "$d/layout${w}_cpu.txt" "cpu-clipped=0 " "at ${size} no CPU control reaches past the pane's right edge"
  dbg_has "$d/layout${w}_mempanes.txt" "mem-clipped=0 " "at ${size} the memory pane's four views stay inside it"
  dbg_has "$d/layout${w}_mempanes.txt" "mem-controls-clipped=0 mem-controls-below=0 " \
    "at ${size} every control of the memory pane (the fetch button, 只显示数据段窗口, the readouts) stays inside it"
  if [ "$w" = 1024 ]; then
    dbg_has "$d/layout${w}_cpu.txt" "cpu-layout=narrow" "at ${size} the CPU dialog reflows to its narrow form"
    # The rows above the memory views take more lines there, and the pane scrolls.
    if grep -Eq 'mem-rows-extra=[1-9][0-9]* ' "$d/layout${w}_mempanes.txt"; then
      ok "ZLIDE debugger: at ${size} the memory pane's top rows flow into more lines"
    else
      fail "ZLIDE debugger: at ${size} the memory pane's top rows did not flow: $(grep mem-rows "$d/layout${w}_mempanes.txt")"
    fi
    # The editor beside the left area keeps at least a third of the frame.
    if [ -n "$left_w" ] && [ -n "$span_w" ] && [ $((span_w - left_w - 200)) -ge $((span_w / 3)) ]; then
      ok "ZLIDE debugger: at ${size} the editor keeps $((span_w - left_w - 200)) px of ${span_w}"
    else
      fail "ZLIDE debugger: at ${size} the left area (${left_w:-?}) leaves the editor too little of ${span_w:-?}"
    fi
  fi
  dbg_has "$d/layout${w}_stop.txt" "panes=4 active=全局变量" "at ${size} the debugger brings the variable panes up"
  if [ -f "$d/caption${w}_before.bmp" ] && [ -f "$d/caption${w}_after.bmp" ] &&
     ! cmp -s "$d/caption${w}_before.bmp" "$d/caption${w}_after.bmp"; then
    ok "ZLIDE debugger: at ${size} the bottom caption is painted again for the pane the debugger shows"
  else
    fail "ZLIDE debugger: at ${size} the bottom caption did not change with its pane"
  fi
  for shot in layout${w}_globals layout${w}_memory; do
    [ -f "$d/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$d/$shot.bmp" "$d/$shot.png" 2>/dev/null
  done
done
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$d" "ZLIDE debugger"
