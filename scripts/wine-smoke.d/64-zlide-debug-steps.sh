# ZLIDE's debug session stepping through an if … else and a recursion, as
# the command line steps: a one-source project (a recursive function 阶 and
# a main function with an if whose else runs) is compiled with F7 by
# ZLIDE.exe under wine, linked natively with lld-link, and run once by zdbg
# --emulate --record with a breakpoint on the if and a script of step over,
# step into and step out (into the recursion, over the recursive call in a
# deeper frame, out of it into the caller's frame). ZLIDE replays that trace
# (ZLIDE_DEBUG_SCRIPT) with F9 on the same line, F5 and the same F10, F11
# and Shift+F11 keys, waiting for each stop: after each the arrow must stand
# on zdbg's line, and at the stops in the recursion the locals pane must
# show the frame zdbg showed.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
dzasm_dll=$build/dzasm/DzasmDll.dll
zdbg_native=$NATIVE/tests/debugger/zdbg
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ] || [ ! -f "$dzasm_dll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe, SciLexer.dll or DzasmDll.dll is not built"
  return 0
fi
if [ ! -x "$zdbg_native" ] || ! command -v lld-link >/dev/null; then
  echo "wine-smoke: SKIPPED: the stepping check needs the native zdbg (build/native) and lld-link"
  return 0
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-smoke: SKIPPED: the stepping check needs an X display"
  return 0
fi
wine_wait
d=$work/zlide-debug-steps
rm -rf "$d"
app=$d/app
mkdir -p "$app/zasm/language" "$app/zml/language" "$app/zml/config" "$app/zasm/config" "$d/cwd"
cp "$zlide" "$scidll" "$app/"
cp "$dzasm_dll" "$app/zasm/"
cp "$repo/dzasm/language/chinese.zic" "$app/zasm/language/"
cp "$ZML" "$ZMOUNT_DIR/ZMount.dll" "$app/zml/"
[ -f "$build/zml/zfl.dll" ] && cp "$build/zml/zfl.dll" "$app/zml/"
cp "$repo/zml/language/default.zic" "$app/zml/language/"
cp -r "$build/zml/Include" "$app/zml/"
for lang in zasm zml; do
  cp "$repo/ide/scilexer/config/$lang/"*.zhc "$app/$lang/config/"
  cp -r "$repo/ide/scilexer/config/$lang/Template" "$app/$lang/"
done
cp "$LINK_RECORDER" "$app/zasm/link.exe"

cd "$d/cwd" || return 0
if ! run "$d/new.out" "$ZT_WS" new-solution . S || ! run "$d/new.out" "$ZT_WS" new-project 'S\S.zsl' Rec 102; then
  fail "ZLIDE steps: zt_ws.exe could not make the solution: $(cat "$d/new.out")"
  return 0
fi
src=$d/cwd/S/Rec/代码
out=$d/cwd/S/Rec/输出/调试
mkdir -p "$src"
iconv -f UTF-8 -t GBK >"$src/main.zmp" <<'EOF'
.包含文本 <*kernel32.zmh>
函数 阶(整数32 n) => 整数32
{
    整数32 层 = n;
    整数32 r = 1;
    如果 (n > 1)
    {
        r = n * 阶(n - 1);
    }
    返回 r;
}
主函数 入口()
{
    整数32 a = 2;
    如果 (a > 5)
    {
        a = a + 1;
    }
    否则
    {
        a = a + 20;
    }
    a = a + 阶(3);
    UINT 码 = a;
    ExitProcess(码);
}
EOF

cat >"$d/build.script" <<SCRIPT
wait-for tree /Rec
tree-click /Rec
key F7
dump $(winpath "$d/built.txt")
quit
SCRIPT
(cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/build.script")" timeout 180 "$WINE" "$app/ZLIDE.exe" \
   "$(winpath "$d/cwd/S/S.zsl")" >"$d/build.stdout" 2>&1)
wine_wait
if ! grep -qF -- '---------完成---------' "$d/built.txt" 2>/dev/null || [ ! -f "$out/main.obj" ] ||
   [ ! -f "$out/Rec.zdb" ]; then
  fail "ZLIDE steps: F7 did not compile main.zmp: $(sed -n '/^\[output\]/,/^\[messages\]/p' "$d/built.txt" 2>/dev/null | head -n 12)"
  return 0
fi
if ! (cd "$out" && lld-link /NOLOGO /SAFESEH:NO /NODEFAULTLIB /SUBSYSTEM:CONSOLE /OUT:Rec.exe main.obj \
        "$build/zml/lib/kernel32.lib" "$build/zml/lib/user32.lib") >"$d/link.out" 2>&1; then
  fail "ZLIDE steps: lld-link: $(head -n 3 "$d/link.out")"
  return 0
fi

# The steps, as zdbg's commands and as the IDE's keys; each one stop.
steps="n n s n n n n s n n s n n o n s s n"
script=""
keys=""
for s in $steps; do
  script+="$s;locals;"
  case $s in
    n) keys+="F10 " ;;
    s) keys+="F11 " ;;
    o) keys+="Shift+F11 " ;;
  esac
done
if ! "$zdbg_native" --emulate "$out/Rec.exe" --zdb "$out/Rec.zdb" --break main.zmp:15 --script "locals;$script" \
       --record "$d/trace.txt" >"$d/zdbg.out" 2>&1; then
  fail "ZLIDE steps: zdbg --record failed: $(head -n 5 "$d/zdbg.out")"
  return 0
fi
# Into the recursion (层 = 3, then 2), over the recursive call in the frame
# 层 = 2, out of it into the frame 层 = 3 (the call returns into line 8),
# and back to main's line 23, where the call to 阶 returns.
want="15 21 23 2 4 5 6 8 2 4 5 6 8 10 8 10 11 23 24"
stops=$(sed -n 's/^stop main\.zmp:\([0-9]*\)$/\1/p' "$d/zdbg.out" | tr '\n' ' ' | sed 's/ $//')
if [ "$stops" = "$want" ]; then
  ok "ZLIDE steps: zdbg steps through the else and the recursion: $stops"
else
  fail "ZLIDE steps: zdbg stops at $stops, expected $want"
  return 0
fi

mainwin=$(winpath "$src/main.zmp")
{
  echo "wait-for tree /Rec"
  echo "open $mainwin"
  echo "wait-for tab main.zmp"
  echo "goto 14 4"
  echo "key F9"
  echo "key F5"
  echo "wait-for stops 1"
  echo "debug-dump $(winpath "$d/stop0.txt")"
  n=0
  for k in $keys; do
    n=$((n + 1))
    echo "key $k"
    echo "wait-for stops $((n + 1))"
    echo "debug-dump $(winpath "$d/stop$n.txt")"
    [ $n = 14 ] && echo "screenshot $(winpath "$d/recursion.bmp")"
  done
  echo "menu 调试/停止调试"
  echo "quit"
} >"$d/debug.script"
(cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/debug.script")" ZLIDE_DEBUG_SCRIPT="$(winpath "$d/trace.txt")" \
   timeout 300 "$WINE" "$app/ZLIDE.exe" "$(winpath "$d/cwd/S/S.zsl")" >"$d/zlide.stdout" 2>&1)
if [ -f "$d/debug.script.log" ] && ! grep -q FAIL "$d/debug.script.log"; then
  ok "ZLIDE steps: every key of the debug script ran and each stop came"
else
  fail "ZLIDE steps: $(grep FAIL "$d/debug.script.log" 2>/dev/null | head -n 3)"
fi
# The arrow after each stop: zdbg's line (the IDE counts lines from 0).
n=0
bad=""
for line in $want; do
  if ! grep -qE "main\.zmp:$((line - 1))( breakpoint)? arrow\$" "$d/stop$n.txt" 2>/dev/null; then
    bad+=" stop $n (line $line): $(grep arrow "$d/stop$n.txt" 2>/dev/null | tr '\n' ' ')"
  fi
  n=$((n + 1))
done
if [ -z "$bad" ]; then
  ok "ZLIDE steps: F10, F11 and Shift+F11 put the arrow where zdbg stops, the else's statement included"
else
  fail "ZLIDE steps: the arrow stands elsewhere:$bad"
fi
steps_has() {  # STOP TEXT WHAT
  if grep -qF -- "$2" "$d/stop$1.txt" 2>/dev/null; then ok "ZLIDE steps: $3"; else
    fail "ZLIDE steps: $3 (no '$2' in stop$1.txt: $(sed -n '/^\[locals\]/,/^\[markers\]/p' "$d/stop$1.txt" 2>/dev/null | tr '\n' ' '))"; fi
}
steps_has 12 "层 | 0x00000002 | " "F11 into the recursion shows the frame 层 = 2"
steps_has 13 "r | 0x00000002 | " "F10 over the recursive call stops in the same frame (层 = 2, r = 2)"
steps_has 14 "层 | 0x00000003 | " "Shift+F11 from the frame 层 = 2 stops in its caller's frame 层 = 3"
steps_has 15 "r | 0x00000006 | " "F10 in the frame 层 = 3 finishes its line (r = 6)"
steps_has 17 "a | 0x00000016 | " "the return into main shows main's a = 22"
[ -f "$d/recursion.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$d/recursion.bmp" "$d/recursion.png" 2>/dev/null
