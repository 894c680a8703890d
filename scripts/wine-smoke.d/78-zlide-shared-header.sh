# ZLIDE's 生成 saves an open, modified header the build reads even when it
# lies outside the project's folders: a solution 方案 whose project Hello
# has a.zmp and b.zmp in 代码, each including 方案\公共\h.zmh by a relative
# path. 生成 once; h.zmh opened with 文件 ▸ 打开, 3 changed to 4 and left
# unsaved; 生成 again through the menu. On disk h.zmh then says 4, both
# sources were compiled again, the tab lost its '*', and the program (the
# recorded link replayed with the native lld-link, run under zt_run)
# returns 404.
. "$repo/scripts/wine-smoke.d/zlide.common"
zt_run=$NATIVE/tests/support/zt_run
if [ ! -f "$ZT_WS" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe is not built"
  return 0
fi
if [ ! -x "$zt_run" ] || ! command -v lld-link >/dev/null; then
  echo "wine-smoke: SKIPPED: the shared header check needs the native zt_run (build/native) and lld-link"
  return 0
fi
sh=$work/zlide-shared-header
zlide_setup "$sh" "the shared header check" || return 0
app=$sh/app
mkdir -p "$sh/cwd"
zlide_tools "$app"
if ! run "$sh/sln.out" "$ZT_WS" new-solution "$(winpath "$sh/cwd")" 方案 ||
   ! run "$sh/proj.out" "$ZT_WS" new-project "$(winpath "$sh/cwd/方案/方案.zsl")" Hello 102; then
  fail "ZLIDE shared header: zt_ws.exe could not make the solution: $(head -n 3 "$sh/sln.out" "$sh/proj.out")"
  return 0
fi
S=$sh/cwd/方案
H=$S/Hello
mkdir -p "$H/代码" "$S/公共"
gbk() { sed 's/$/\r/' | iconv -f UTF-8 -t GBK; }
gbk >"$H/代码/a.zmp" <<'SRC'
.包含文本 <*kernel32.zmh>
.包含文本 <..\..\公共\h.zmh>
外部引用块
{
    函数 标准调用 乙函数(整数32 v) => 整数32;
}
主函数 入口()
{
    UINT 码 = 乙函数(基);
    ExitProcess(码);
}
SRC
gbk >"$H/代码/b.zmp" <<'SRC'
.包含文本 <*kernel32.zmh>
.包含文本 <..\..\公共\h.zmh>
函数 标准调用 乙函数(整数32 v) => 整数32
{
    返回 v * 100 + 基;
}
SRC
echo '整数32 基 = 3;' | gbk >"$S/公共/h.zmh"
cat >"$sh/edit.script" <<SCRIPT
wait-for tree /Hello/代码/b.zmp
window-size 1280 1024
menu 生成/生成
wait-for no-build
dump $(winpath "$sh/first.txt")
menu 文件/打开
wait 800
file-dialog $(winpath "$S/公共/h.zmh")
wait 800
key Ctrl+Home End Left Back
type 4
wait 300
tabs-dump
documents-dump $(winpath "$sh/edited.txt")
menu 生成/生成
wait-for no-build
wait 300
dump $(winpath "$sh/second.txt")
documents-dump $(winpath "$sh/after.txt")
tabs-dump
screenshot $(winpath "$sh/after.bmp")
answer no
quit
SCRIPT
(cd "$sh/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$sh/edit.script")" timeout 120 "$WINE" "$app/ZLIDE.exe" \
   "$(winpath "$S/方案.zsl")" >"$sh/edit.stdout" 2>&1)
if [ -f "$sh/edit.script.log" ] && ! grep -q FAIL "$sh/edit.script.log" && grep -q '^STEP quit' "$sh/edit.script.log"; then
  ok "ZLIDE shared header: 生成, 文件 ▸ 打开, the edit and 生成 again ran through the menus and keys"
else
  fail "ZLIDE shared header: the steps: $(grep FAIL "$sh/edit.script.log" 2>/dev/null | head -n 3) (last: $(tail -n 1 "$sh/edit.script.log" 2>/dev/null))"
fi
output() { sed -n '/^\[output\]/,/^\[messages\]/p' "$1" 2>/dev/null; }
if output "$sh/first.txt" | grep -q '^a.zmp' && output "$sh/first.txt" | grep -q '^b.zmp' &&
   output "$sh/first.txt" | grep -q -- '---------完成---------'; then
  ok "ZLIDE shared header: the first 生成 compiles both sources and ends 完成"
else
  fail "ZLIDE shared header: the first 生成: $(output "$sh/first.txt" | head -n 8 | tr '\n' '|')"
fi
tabs_before=$(grep '^TABS ' "$sh/edit.script.log" 2>/dev/null | sed -n 1p)
tabs_after=$(grep '^TABS ' "$sh/edit.script.log" 2>/dev/null | sed -n 2p)
if grep -q 'h.zmh modified=1' "$sh/edited.txt" 2>/dev/null && [[ $tabs_before == *'h.zmh*'* ]]; then
  ok "ZLIDE shared header: before the second 生成 h.zmh is modified and its tab shows h.zmh*"
else
  fail "ZLIDE shared header: h.zmh before the second 生成: $(grep h.zmh "$sh/edited.txt" 2>/dev/null) $tabs_before"
fi
if iconv -f GBK -t UTF-8 "$S/公共/h.zmh" 2>/dev/null | grep -q '^整数32 基 = 4;'; then
  ok "ZLIDE shared header: 生成 saved the edited header: h.zmh says 4 on disk"
else
  fail "ZLIDE shared header: h.zmh on disk: $(iconv -f GBK -t UTF-8 "$S/公共/h.zmh" 2>/dev/null | head -n 2)"
fi
if grep -q 'h.zmh modified=0' "$sh/after.txt" 2>/dev/null && [[ $tabs_after == *h.zmh* ]] &&
   [[ $tabs_after != *'h.zmh*'* ]]; then
  ok "ZLIDE shared header: after 生成 h.zmh is no longer modified and its tab shows no '*'"
else
  fail "ZLIDE shared header: h.zmh after 生成: $(grep h.zmh "$sh/after.txt" 2>/dev/null) $tabs_after"
fi
if output "$sh/second.txt" | grep -q '^a.zmp' && output "$sh/second.txt" | grep -q '^b.zmp' &&
   output "$sh/second.txt" | grep -q -- '---------完成---------'; then
  ok "ZLIDE shared header: the second 生成 compiles both sources again and ends 完成"
else
  fail "ZLIDE shared header: the second 生成: $(output "$sh/second.txt" | head -n 8 | tr '\n' '|')"
fi
# The recorded link line of the second 生成 replayed natively; the program
# runs under zt_run.
record=$app/zasm/link_record.txt
folder=$(sed -n 's/^folder //p' "$record" 2>/dev/null)
folder=${folder#Z:}
folder=${folder//\\//}
args=()
while IFS= read -r a; do
  a=${a//Z:\\/\\}
  args+=("${a//\\//}")
done < <(sed -n 's/^arg //p' "$record" 2>/dev/null)
if [ -z "$folder" ] || ! (cd "$folder" && lld-link /NOLOGO "${args[@]}" /SAFESEH:NO /NODEFAULTLIB "$build"/zml/lib/*.lib) \
    >"$sh/replay.out" 2>&1; then
  fail "ZLIDE shared header: the recorded link does not link natively: $(head -n 3 "$sh/replay.out" 2>/dev/null)"
elif "$zt_run" "$H/输出/调试/Hello.exe" >"$sh/run.out" 2>&1; grep -qx '\[exit code 404\]' "$sh/run.out"; then
  ok "ZLIDE shared header: the program built after the edit returns 404"
else
  fail "ZLIDE shared header: the program: $(tail -n 3 "$sh/run.out" | tr '\n' '|')"
fi
[ -f "$sh/after.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$sh/after.bmp" "$sh/after.png" 2>/dev/null
zlide_windows "$sh" "ZLIDE shared header"
