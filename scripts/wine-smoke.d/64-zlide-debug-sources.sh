# ZLIDE's own build of a two-source project, debugged: a new project with
# main.zmp (the entry, which calls a function of the other source through a
# header) and lib.zmp (a global and the function), compiled with F7 by
# ZLIDE.exe under wine, as a user builds it (the sources in the folder's
# order, lib.zmp before main.zmp, both into the project's one .zdb). The
# objects are linked natively with lld-link (the IDE's linker here only
# records its command line) and run once by zdbg --emulate --record with a
# breakpoint in each source, then a step out of lib.zmp's function; ZLIDE
# replays that trace (ZLIDE_DEBUG_SCRIPT) with F9 on the same two lines, F5,
# F5 and Shift+F11: the arrow must stand in main.zmp (its tab brought in
# front of lib.zmp's), then in lib.zmp with the function's local and
# lib.zmp's global in the panes, then back in main.zmp's calling line; after
# 停止调试 every dock side has its size of before the run again.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
dzasm_dll=$build/dzasm/DzasmDll.dll
zdbg_native=$NATIVE/tests/debugger/zdbg
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ] || [ ! -f "$dzasm_dll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe, SciLexer.dll or DzasmDll.dll is not built"
  return 0
fi
if [ ! -x "$zdbg_native" ] || ! command -v lld-link >/dev/null; then
  echo "wine-smoke: SKIPPED: the two-source debugger check needs the native zdbg (build/native) and lld-link"
  return 0
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-smoke: SKIPPED: the two-source debugger check needs an X display"
  return 0
fi
wine_wait
d=$work/zlide-debug-sources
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
if ! run "$d/new.out" "$ZT_WS" new-solution . S || ! run "$d/new.out" "$ZT_WS" new-project 'S\S.zsl' Two 102; then
  fail "ZLIDE two sources: zt_ws.exe could not make the solution: $(cat "$d/new.out")"
  return 0
fi
src=$d/cwd/S/Two/代码
out=$d/cwd/S/Two/输出/调试
mkdir -p "$src"
gbk() { iconv -f UTF-8 -t GBK >"$1"; }
gbk "$src/lib.zmh" <<'EOF'
外部引用块
{
    函数 标准调用 库加(整数32 v) => 整数32;
}
EOF
gbk "$src/lib.zmp" <<'EOF'
.包含文本 <*kernel32.zmh>
整数32 库全 = 500;
函数 标准调用 库加(整数32 v) => 整数32
{
    整数32 库局 = v + 库全;
    返回 库局;
}
EOF
gbk "$src/main.zmp" <<'EOF'
.包含文本 <*kernel32.zmh>
.包含文本 <lib.zmh>
整数32 主全 = 7;
主函数 入口()
{
    整数32 主局 = 5;
    主局 = 库加(主局);
    UINT 码 = 主局;
    ExitProcess(码);
}
EOF

# F7 on the project: the IDE's own compile of both sources into Two.zdb.
cat >"$d/build.script" <<SCRIPT
wait 1500
tree-click /Two
key F7
wait 3000
dump $(winpath "$d/built.txt")
quit
SCRIPT
(cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/build.script")" timeout 180 "$WINE" "$app/ZLIDE.exe" \
   "$(winpath "$d/cwd/S/S.zsl")" >"$d/build.stdout" 2>&1)
wine_wait
if grep -qF -- '---------完成---------' "$d/built.txt" 2>/dev/null &&
   ! sed -n '/^\[output\]/,/^\[messages\]/p' "$d/built.txt" | grep -q '错误'; then
  ok "ZLIDE two sources: F7 compiles both sources without errors"
else
  fail "ZLIDE two sources: F7 did not compile cleanly: $(sed -n '/^\[output\]/,/^\[messages\]/p' "$d/built.txt" 2>/dev/null | head -n 12)"
  return 0
fi
if [ ! -f "$out/main.obj" ] || [ ! -f "$out/lib.obj" ] || [ ! -f "$out/Two.zdb" ]; then
  fail "ZLIDE two sources: the build left no main.obj, lib.obj and Two.zdb in $out: $(ls "$out" 2>&1 | tr '\n' ' ')"
  return 0
fi
# The folder's order: lib.zmp was compiled first, so it comes first in the
# debug data's file list.
files=$(iconv -f GBK -t UTF-8 "$out/Two.zdb" | sed -n 's:.*<文件名>\(.*\)</文件名>.*:\1:p' | sed 's:.*\\::' | tr '\n' ' ')
case "$files" in
  lib.zmp*main.zmp*) ok "ZLIDE two sources: the build compiled lib.zmp, then main.zmp, into one .zdb ($files)" ;;
  *) fail "ZLIDE two sources: the .zdb's files are not lib.zmp before main.zmp: $files" ;;
esac
if ! (cd "$out" && lld-link /NOLOGO /SAFESEH:NO /NODEFAULTLIB /SUBSYSTEM:CONSOLE /OUT:Two.exe main.obj lib.obj \
        "$build/zml/lib/kernel32.lib" "$build/zml/lib/user32.lib") >"$d/link.out" 2>&1; then
  fail "ZLIDE two sources: lld-link: $(head -n 3 "$d/link.out")"
  return 0
fi
# The trace: a stop in each source, then a step out of lib.zmp's function.
if ! "$zdbg_native" --emulate "$out/Two.exe" --zdb "$out/Two.zdb" --break main.zmp:7 --break lib.zmp:6 \
       --script "c;locals;o;locals;c" --record "$d/trace.txt" >"$d/zdbg.out" 2>&1; then
  fail "ZLIDE two sources: zdbg --record failed: $(head -n 5 "$d/zdbg.out")"
  return 0
fi
if [ "$(grep '^stop ' "$d/zdbg.out" | tr '\n' ' ')" = "stop main.zmp:7 stop lib.zmp:6 stop main.zmp:7 " ] &&
   grep -qF 'local 库局 = 505' "$d/zdbg.out"; then
  ok "ZLIDE two sources: the recorded run stops in main.zmp, in lib.zmp (库局 = 505) and, stepped out, in main.zmp"
else
  fail "ZLIDE two sources: the recorded run: $(tr '\n' ' ' <"$d/zdbg.out" | head -c 600)"
  return 0
fi

cat >"$d/debug.script" <<SCRIPT
wait 1500
open $(winpath "$src/main.zmp")
wait 300
goto 6 4
key F9
open $(winpath "$src/lib.zmp")
wait 300
goto 5 4
key F9
dock-dump $(winpath "$d/dock-before.txt")
key F5
wait 2500
debug-dump $(winpath "$d/stop1.txt")
documents-dump $(winpath "$d/stop1-documents.txt")
key F5
wait 2500
debug-dump $(winpath "$d/stop2.txt")
screenshot $(winpath "$d/stop2.bmp")
key Shift+F11
wait 2500
debug-dump $(winpath "$d/stop3.txt")
dock-dump $(winpath "$d/dock-during.txt")
menu 调试/停止调试
wait 1500
dock-dump $(winpath "$d/dock-after.txt")
quit
SCRIPT
(cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/debug.script")" ZLIDE_DEBUG_SCRIPT="$(winpath "$d/trace.txt")" \
   timeout 180 "$WINE" "$app/ZLIDE.exe" "$(winpath "$d/cwd/S/S.zsl")" >"$d/zlide.stdout" 2>&1)
if [ -f "$d/debug.script.log" ] && ! grep -q FAIL "$d/debug.script.log"; then
  ok "ZLIDE two sources: every step of the debug script ran"
else
  fail "ZLIDE two sources: $(grep FAIL "$d/debug.script.log" 2>/dev/null | head -n 3)"
fi
two_has() {  # FILE TEXT WHAT
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE two sources: $3"; else fail "ZLIDE two sources: $3 (no '$2' in $1)"; fi
}
mainwin=$(winpath "$src/main.zmp")
libwin=$(winpath "$src/lib.zmp")
two_has "$d/stop1.txt" "$mainwin:6 breakpoint arrow" "F5 stops at the breakpoint in main.zmp"
two_has "$d/stop1.txt" "$libwin:5 breakpoint" "the breakpoint in lib.zmp is placed"
two_has "$d/stop2.txt" "$libwin:5 breakpoint arrow" "F5 again stops at the breakpoint in lib.zmp"
two_has "$d/stop2.txt" "库局 | 0x000001F9 | " "the locals pane shows lib.zmp's local 库局 = 505"
two_has "$d/stop2.txt" "库全 | 0x000001F4 | " "the globals pane shows lib.zmp's global 库全 = 500"
two_has "$d/stop2.txt" "主全 | 0x00000007 | " "the globals pane shows main.zmp's global 主全 = 7"
two_has "$d/stop3.txt" "$mainwin:6 breakpoint arrow" "Shift+F11 steps out of lib.zmp's function to main.zmp's calling line"
# The first stop is in main.zmp while lib.zmp's tab is in front: main.zmp's
# tab comes forward with the arrow.
two_has "$d/stop1-documents.txt" "title=ZLIDE - [main.zmp]" "the stop in main.zmp, open in a tab behind lib.zmp's, brings that tab forward"
# The run's end gives every dock side the debug panes grew its size back.
before=$(grep '^sides=' "$d/dock-before.txt" 2>/dev/null)
during=$(grep '^sides=' "$d/dock-during.txt" 2>/dev/null)
after=$(grep '^sides=' "$d/dock-after.txt" 2>/dev/null)
if [ -n "$before" ] && [ "$before" = "$after" ]; then
  ok "ZLIDE two sources: after 停止调试 the dock sides are as before the run ($before; during it $during)"
else
  fail "ZLIDE two sources: dock sides before the run '$before', during '$during', after '$after'"
fi
[ -f "$d/stop2.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$d/stop2.bmp" "$d/stop2.png" 2>/dev/null
