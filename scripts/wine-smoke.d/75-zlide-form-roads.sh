# The roads between two of ZLIDE's features, driven as a person drives them
# (the tree, its popup menus, F2, a drag in the tree, Ctrl+O, 文件/另存为,
# 文件/关闭方案 and 打开方案, the form designer's properties, F7, F9, F5),
# each step waiting for the window, tab or state it needs, and judged by
# the disk and by ZML compiling what the IDE wrote:
# - a form whose companion holds the user's handler code, renamed in the
#   tree (form1.zfl -> 主界面.zfl), edited and saved, the solution closed
#   and opened again, saved again, compiled by F7; then dragged to another
#   folder of the project and the same again: the companion goes with its
#   form every time (主界面.zmh holds the user's code, no form1.zmh is left,
#   no handler body is emptied) and the project compiles;
# - a folder that the Open and the Save As dialogs have browsed is renamed
#   by F2 in the tree;
# - a breakpoint set in a source opened under a second spelling (other
#   letter case, a ".\" segment, a trailing dot, a second drive letter) is
#   hit when the recorded run is replayed under the debugger (F5);
# - a solution and forms written by an earlier release (a project listed in
#   other letter case, companions laid out as that release wrote them)
#   open, save and compile.
# Cost: about 50 s (five ZLIDE starts, two ZML builds, one native link).
. "$repo/scripts/wine-smoke.d/zlide.common"
zfldll=$build/zml/zfl.dll
dzasm_dll=$build/dzasm/DzasmDll.dll
zdbg_native=$NATIVE/tests/debugger/zdbg
if [ ! -f "$ZT_WS" ] || [ ! -f "$zfldll" ] || [ ! -f "$dzasm_dll" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe, zfl.dll or DzasmDll.dll is not built"
  return 0
fi
if [ ! -x "$zdbg_native" ] || ! command -v lld-link >/dev/null; then
  echo "wine-smoke: SKIPPED: the form roads check needs the native zdbg (build/native) and lld-link"
  return 0
fi
fr=$work/form-roads
zlide_setup "$fr" "the form roads check" || return 0
app=$fr/app
mkdir -p "$app/zasm/language" "$fr/cwd"
zlide_tools "$app"
cp "$dzasm_dll" "$app/zasm/"
cp "$repo/dzasm/language/chinese.zic" "$app/zasm/language/"
w() { winpath "$fr/$1"; }
gbk() { iconv -f UTF-8 -t GBK | sed 's/$/\r/' >"$1"; }
frun() {  # NAME TRACE SOLUTION: ZLIDE.exe with the script $fr/NAME.script
  # (and, when TRACE is not empty, the recorded run $fr/trace.txt to replay)
  # (the last start's wine programs have ended first; this start's end is
  # not waited for, so that what follows runs while wine closes)
  wine_wait
  (cd "$fr/cwd" && env ZLIDE_TEST_SCRIPT="$(w "$1.script")" ${2:+"ZLIDE_DEBUG_SCRIPT=$(w trace.txt)"} \
     timeout 180 "$WINE" "$app/ZLIDE.exe" "$(winpath "$3")" >"$fr/$1.stdout" 2>&1)
}
fran() {  # NAME WHAT: every step ran, none failed
  local log=$fr/$1.script.log
  if ! grep -q '^STEP quit' "$log" 2>/dev/null; then
    fail "form roads: $2: the session did not finish: $(grep FAIL "$log" 2>/dev/null | head -3 | tr '\n' '|') (last: $(tail -n 1 "$log" 2>/dev/null))"
  elif grep -q FAIL "$log"; then
    fail "form roads: $2: failed steps: $(grep FAIL "$log" | head -5 | tr '\n' '|')"
  else
    ok "form roads: $2: every step ran, each after what it waited for"
  fi
}
fhas() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "form roads: $3"; else fail "form roads: $3 (no '$2' in ${1#$fr/})"; fi
}
# built FILE WHAT: the dump's build output ends 完成 with no error line.
built() {
  if grep -qF -- '---------完成---------' "$1" 2>/dev/null &&
     ! sed -n '/^\[output\]/,/^\[messages\]/p' "$1" | grep -q '错误'; then
    ok "form roads: $2"
  else
    fail "form roads: $2: $(sed -n '/^\[output\]/,/^\[messages\]/p' "$1" 2>/dev/null | head -n 12 | tr '\n' '|')"
  fi
}
# companion ZMH WHAT: the companion holds the user's handler code, once,
# and no handler's body is empty.
companion() {
  local text
  text=$(iconv -f GBK -t UTF-8 "$1" 2>/dev/null | tr -d '\r')
  if [ "$(grep -c '整数32 用户值 = 42;' <<<"$text")" = 1 ] && [ "$(grep -c '函数 窗口1_创建(' <<<"$text")" = 1 ] &&
     ! tr '\n' ' ' <<<"$text" | grep -qE '\)[^{};]*\{ *\}'; then
    ok "form roads: $2"
  else
    fail "form roads: $2: $(tr '\n' '|' <<<"$text" | head -c 400)"
  fi
}
# The user's source: the entry registers the form's handlers through the
# companion, which it includes by name (the include is the line a person
# edits after the form's companion was renamed or moved).
main_source() {  # INCLUDE
  gbk "$1" <<EOF
.包含文本 <*windows.zmh>
函数 界面_添加函数(地址 名称, 地址 处理函数)
{
}
.包含文本 <$2>
主函数 入口()
{
    添加界面描述事件处理函数();
    ExitProcess(0);
}
EOF
}

# ---- The form renamed and moved in the tree, with its companion.
if ! run "$fr/sln.out" "$ZT_WS" new-solution "$(w cwd)" S ||
   ! run "$fr/proj.out" "$ZT_WS" new-project "$(w cwd/S/S.zsl)" A 102; then
  fail "form roads: zt_ws.exe could not make the solution: $(head -n 3 "$fr/sln.out" "$fr/proj.out")"
  return 0
fi
A=$fr/cwd/S/A
wa=$(winpath "$A")
mkdir -p "$A/代码/窗体" "$A/包含/浏览"
main_source "$A/代码/main.zmp" form1.zmh
gbk "$A/代码/form1.zfl" <<'EOF'
<LanguageType = 2>
窗口 窗口1<类型=2/*重叠式窗口*/,标题="旧标题",边框=1,客户区风格=0,背景类型=0,坐标X=10,坐标Y=10,宽度=300,高度=200>
{
    事件映射<0x00000001,窗口1_创建> /*事件_窗口_创建*/
    层 第一层
    {
    }
}
EOF
gbk "$A/代码/form1.zmh" <<'EOF'
函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32
{
    // 用户写的代码
    整数32 用户值 = 42;
    返回 用户值;
}
函数 添加界面描述事件处理函数()
{
    界面_添加函数(&"窗口1_创建",窗口1_创建);
}
EOF
printf '// x\r\n' >"$A/包含/浏览/x.zmh"
printf '// 用户的头文件\r\n' | iconv -f UTF-8 -t GBK >"$A/代码/占用.zmh"
cp "$A/代码/占用.zmh" "$fr/占用.orig"
mkdir -p "$fr/cwd2"
if ! run "$fr/sln2.out" "$ZT_WS" new-solution "$(w cwd2)" S2 ||
   ! run "$fr/proj2.out" "$ZT_WS" new-project "$(w cwd2/S2/S2.zsl)" Two 102; then
  fail "form roads: zt_ws.exe could not make the second solution: $(head -n 3 "$fr/sln2.out" "$fr/proj2.out")"
  return 0
fi
T=$fr/cwd2/S2/Two
mkdir -p "$T/代码"
gbk "$T/代码/main.zmp" <<'EOF'
.包含文本 <*kernel32.zmh>
整数32 主全 = 7;
主函数 入口()
{
    整数32 主局 = 5;
    主局 = 主局 + 主全;
    UINT 码 = 主局;
    ExitProcess(码);
}
EOF
mkdir -p "$fr/cwd3"
if ! run "$fr/sln3.out" "$ZT_WS" new-solution "$(w cwd3)" S3 ||
   ! run "$fr/proj3.out" "$ZT_WS" new-project "$(w cwd3/S3/S3.zsl)" Old 102; then
  fail "form roads: zt_ws.exe could not make the third solution: $(head -n 3 "$fr/sln3.out" "$fr/proj3.out")"
  return 0
fi
O=$fr/cwd3/S3/Old
mkdir -p "$O/代码"
layouts="stdcall-handler header-on-two-lines lone-cr commented-function-inside"
for l in $layouts; do
  cp "$repo/tests/forms/companions/$l.zfl" "$repo/tests/forms/companions/$l.zmh" "$O/代码/"
  chmod u+w "$O/代码/$l.zfl" "$O/代码/$l.zmh"
done
main_source "$O/代码/main.zmp" stdcall-handler.zmh
# The project's entry in other letter case.
sed -i 's/Old\\Old\.zpr/old\\OLD.ZPR/' "$fr/cwd3/S3/S3.zsl"
cp "$fr/cwd3/S3/S3.zsl" "$fr/S3.zsl.orig"
# edit_include TEXT: main.zmp's include line typed anew, saved.
edit_include() {
  cat <<SCRIPT
tree-dblclick /A/代码/main.zmp
wait-for active main.zmp
goto 4 0
key Home Shift+End
type .包含文本 <$1>
key Ctrl+S
SCRIPT
}
# edit_form CAPTION: the open form's window caption typed in the grid, Ctrl+S.
edit_form() {
  cat <<SCRIPT
form-prop-type 外观/标题 $1
key Ctrl+S
SCRIPT
}
# reopen FILE...: 文件/关闭方案, then 文件/打开方案 of the same solution.
reopen() {
  cat <<SCRIPT
menu 文件/关闭方案
wait-for no-tab main.zmp
menu 文件/打开方案
wait-for box
file-dialog $(w cwd/S/S.zsl)
wait-for tree $1
SCRIPT
}
{
  cat <<SCRIPT
wait-for tree /A/代码/form1.zfl
window-size 1280 1024
tree-click /A/代码/form1.zfl
key F2
wait-for label-edit
type-focus 占用.zfl
key Enter
wait-for label-edit
key Escape
documents-dump $(w refused.txt)
tree-click /A/代码/form1.zfl
key F2
wait-for label-edit
type-focus 主界面.zfl
key Enter
wait-for tree /A/代码/主界面.zfl
dump $(w renamed-tree.txt)
tree-dblclick /A/代码/主界面.zfl
wait-for active 主界面.zfl
SCRIPT
  edit_form 改名之后
  cat <<SCRIPT
documents-dump $(w renamed.txt)
screenshot $(w renamed.bmp)
SCRIPT
  edit_include 主界面.zmh
  reopen /A/代码/主界面.zfl
  cat <<SCRIPT
dump $(w reopened1.txt)
tree-dblclick /A/代码/主界面.zfl
wait-for active 主界面.zfl
SCRIPT
  edit_form 重开之后
  cat <<SCRIPT
tree-click /A
key F7
wait-for no-build
dump $(w built1.txt)
tree-dblclick /A/代码/主界面.zmh
wait-for active 主界面.zmh
key Ctrl+End
type // 编辑器里加的
key Ctrl+S
tab-click 主界面.zfl
wait-for active 主界面.zfl
tree-press /A/代码/主界面.zfl
wait 250
tree-move-to /A/代码/窗体
tree-move-to /A/代码/窗体
tree-release
wait-for tree /A/代码/窗体/主界面.zfl
documents-dump $(w moved.txt)
dump $(w moved-tree.txt)
screenshot $(w moved.bmp)
tab-click 主界面.zfl
wait-for active 主界面.zfl
SCRIPT
  edit_form 移动之后
  edit_include '窗体\主界面.zmh'
  reopen /A/代码/窗体/主界面.zfl
  cat <<SCRIPT
dump $(w reopened2.txt)
tree-dblclick /A/代码/窗体/主界面.zfl
wait-for active 主界面.zfl
SCRIPT
  edit_form 再开之后
  cat <<SCRIPT
tree-click /A
key F7
wait-for no-build
dump $(w built2.txt)
screenshot $(w built2.bmp)
tree-click /A/代码/窗体
key F2
wait-for label-edit
type-focus 界面
key Enter
wait-for tree /A/代码/界面/主界面.zfl
tab-click 主界面.zfl
wait-for active 主界面.zfl
SCRIPT
  edit_form 文件夹改名之后
  cat <<SCRIPT
documents-dump $(w folder-renamed.txt)
tree-press /A/代码/界面
wait 250
tree-move-to /A/包含
tree-move-to /A/包含
tree-release
wait-for tree /A/包含/界面/主界面.zfl
tab-click 主界面.zfl
wait-for active 主界面.zfl
SCRIPT
  edit_form 文件夹移动之后
  cat <<SCRIPT
documents-dump $(w folder-moved.txt)
screenshot $(w folder-moved.bmp)
SCRIPT
  edit_include '..\包含\界面\主界面.zmh'
  cat <<SCRIPT
tree-click /A
key F7
wait-for no-build
dump $(w built3.txt)
SCRIPT
  # A folder the Open and the Save As dialogs browsed, renamed in the tree.
  cat <<SCRIPT
key Ctrl+O
wait-for box
file-dialog $wa\\包含\\浏览
file-dialog-folder $(w open-folder.txt)
file-dialog x.zmh
wait-for active x.zmh
menu 文件/另存为
wait-for box
file-dialog $wa\\包含\\浏览
file-dialog-folder $(w save-folder.txt)
file-dialog y.zmh
wait-for active y.zmh
documents-dump $(w browsed.txt)
tree-click /A/包含/浏览
key F2
wait-for label-edit
type-focus 改名
key Enter
wait-for tree /A/包含/改名
documents-dump $(w browsed-renamed.txt)
SCRIPT
  # The program to debug, built by F7 in the second solution.
  cat <<SCRIPT
menu 文件/关闭方案
menu 文件/打开方案
wait-for box
file-dialog $(w cwd2/S2/S2.zsl)
wait-for tree /Two/代码/main.zmp
tree-click /Two
key F7
wait-for no-build
dump $(w dbuilt.txt)
answer no
quit
SCRIPT
} >"$fr/roads.script"
frun roads "" "$fr/cwd/S/S.zsl"
for b in "$fr"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
fran roads "the rename, move and reopen of a form with its companion"
C=$A/代码
F=$A/包含/界面
# A rename onto a name whose companion would replace a file of the user's.
if grep -A1 '^MESSAGEBOX' "$fr/roads.script.log" | grep -q '要随它改名为 .*占用.zmh，这个文件已经存在'; then
  ok "form roads: F2 of the form to 占用.zfl beside the user's 占用.zmh is refused with the reason"
else
  fail "form roads: no refusal of the rename to 占用.zfl: $(grep -A1 '^MESSAGEBOX' "$fr/roads.script.log" | head -n 4 | tr '\n' '|')"
fi
cmp -s "$C/占用.zmh" "$fr/占用.orig" && [ ! -e "$C/占用.zfl" ] &&
  ok "form roads: and 占用.zmh is as it was, no 占用.zfl made" || fail "form roads: after the refused rename: $(ls "$C" | tr '\n' ' ')"
if [ -f "$F/主界面.zfl" ] && [ -f "$F/主界面.zmh" ] && [ ! -e "$C/窗体" ] && [ ! -e "$C/界面" ] &&
   [ "$(ls "$C" | wc -l)" = 2 ] && [ "$(ls "$F" | wc -l)" = 2 ]; then
  ok "form roads: renamed, dragged, its folder renamed and dragged: the form and its companion are together in 包含\\界面, nothing left behind"
else
  fail "form roads: after the renames and moves: 代码: $(ls -R "$C" | tr '\n' ' ') 包含: $(ls -R "$A/包含" | tr '\n' ' ')"
fi
companion "$F/主界面.zmh" "the companion keeps the user's handler code through six form saves"
iconv -f GBK -t UTF-8 "$F/主界面.zmh" 2>/dev/null | grep -q '// 编辑器里加的' && ok "form roads: and the line the editor saved in it" ||
  fail "form roads: the companion lost the line its editor saved"
fhas "$fr/renamed.txt" "document path=$(winpath "$C/主界面.zfl") title=主界面.zfl modified=0" \
  "the renamed form's tab has the new name and is saved"
tree=$(sed -n '/^\[tree\]/,/^\[view\]/p' "$fr/renamed-tree.txt" 2>/dev/null)
if grep -q '主界面.zmh' <<<"$tree" && ! grep -q 'form1' <<<"$tree"; then
  ok "form roads: right after the rename, before any save, the tree shows the companion under the form's new name and nothing of form1"
else
  fail "form roads: the tree after the rename: $(grep -E 'form1|主界面' <<<"$tree" | tr '\n' '|')"
fi
fhas "$fr/reopened1.txt" '主界面.zmh' "the solution opened again lists the renamed companion"
fhas "$fr/moved.txt" "document path=$(winpath "$C/窗体/主界面.zfl") title=主界面.zfl" "the drag takes the open form's tab along"
fhas "$fr/moved.txt" "document path=$(winpath "$C/窗体/主界面.zmh") title=主界面.zmh" "and the open companion's tab"
for f in folder-renamed:"$C/界面" folder-moved:"$F"; do
  fhas "$fr/${f%%:*}.txt" "document path=$(winpath "${f#*:}/主界面.zfl") title=主界面.zfl modified=0" \
    "the form's tab follows its folder's ${f%%:*} and its save"
done
built "$fr/built1.txt" "F7 after the rename and reopen compiles the project with the renamed companion"
built "$fr/built2.txt" "F7 after the move and reopen compiles the project with the moved companion"
built "$fr/built3.txt" "F7 after the form's folder was renamed and moved compiles the project with the companion there"
iconv -f GBK -t UTF-8 "$F/主界面.zfl" 2>/dev/null | grep -q '标题="文件夹移动之后"' &&
  ok "form roads: the last caption typed is in the form" ||
  fail "form roads: the form: $(iconv -f GBK -t UTF-8 "$F/主界面.zfl" 2>/dev/null | head -n 2 | tr '\n' '|')"
# The dialogs' folder and the rename.
fhas "$fr/open-folder.txt" '浏览' "the Open dialog browsed 浏览"
fhas "$fr/save-folder.txt" '浏览' "the Save As dialog browsed 浏览"
if [ -d "$A/包含/改名" ] && [ ! -e "$A/包含/浏览" ] && [ -f "$A/包含/改名/y.zmh" ]; then
  ok "form roads: F2 renames the folder both dialogs browsed"
else
  fail "form roads: the folder after F2: $(ls "$A/包含" | tr '\n' ' ') $(grep -A1 '^MESSAGEBOX' "$fr/roads.script.log" | tail -n 2 | tr '\n' '|')"
fi
fhas "$fr/browsed-renamed.txt" "path=$(winpath "$A/包含/改名/y.zmh")" "the tab of the file saved there follows the rename"
if grep -q '^cwd=.*浏览' "$fr/browsed.txt"; then
  fail "form roads: the dialogs left the process's current folder in the folder they browsed: $(grep '^cwd=' "$fr/browsed.txt")"
else
  ok "form roads: the dialogs left the process's current folder where it was ($(grep '^cwd=' "$fr/browsed.txt"))"
fi

# ---- A breakpoint set in a source opened under a second spelling.
# (The plain spelling is the two-source debugger check's.) The program is
# built by F7 at the end of the first session, linked natively and run once
# by zdbg with a breakpoint on main.zmp's line 6; ZLIDE replays that run
# under F5 with the breakpoint set by F9 in a tab opened under each
# spelling in turn (its tab closed before the next, so that the next
# spelling opens its own).
built "$fr/dbuilt.txt" "F7 compiles the program to debug"
out=$T/输出/调试
if ! (cd "$out" && lld-link /NOLOGO /SAFESEH:NO /NODEFAULTLIB /SUBSYSTEM:CONSOLE /OUT:Two.exe main.obj \
        "$build/zml/lib/kernel32.lib") >"$fr/link.out" 2>&1; then
  fail "form roads: lld-link: $(head -n 3 "$fr/link.out")"
  return 0
fi
if ! "$zdbg_native" --emulate "$out/Two.exe" --zdb "$out/Two.zdb" --break main.zmp:6 --script "c" \
       --record "$fr/trace.txt" >"$fr/zdbg.out" 2>&1 || ! grep -q '^stop main.zmp:6' "$fr/zdbg.out"; then
  fail "form roads: zdbg --record: $(head -n 5 "$fr/zdbg.out" | tr '\n' '|')"
  return 0
fi
# The second drive letter: a letter of this prefix mapped onto the project's
# folder (wine keeps its drive letters as links in dosdevices), taken away
# again at the end. A junction cannot be made under wine 8: that spelling is
# left to the same-file check's linked folder.
dosdev=$WINEPREFIX/dosdevices/r:
rm -f "$dosdev"
ln -s "$T" "$dosdev"
wt2=$(winpath "$T")
spellings="MAIN.ZMP|$wt2\\代码\\MAIN.ZMP
main.zmp|$wt2\\代码\\.\\main.zmp
main.zmp|$wt2\\代码\\main.zmp.
main.zmp|R:\\代码\\main.zmp"
{
  echo "wait-for tree /Two/代码/main.zmp"
  # The earlier release's solution first, while the solution's tree is
  # in front of the left area (the debug panes take it later).
  cat <<SCRIPT
menu 文件/关闭方案
menu 文件/打开方案
wait-for box
file-dialog $(w cwd3/S3/S3.zsl)
wait-for tree /Old/代码/main.zmp
SCRIPT
  for l in $layouts; do
    cat <<SCRIPT
tree-dblclick /Old/代码/$l.zfl
wait-for active $l.zfl
form-prop-type 外观/标题 旧版$l
key Ctrl+S
SCRIPT
  done
  cat <<SCRIPT
documents-dump $(w old-saved.txt)
menu 文件/关闭方案
wait-for no-tab stdcall-handler.zfl
menu 文件/打开方案
wait-for box
file-dialog $(w cwd3/S3/S3.zsl)
wait-for tree /Old/代码/main.zmp
tree-click /Old
key F7
wait-for no-build
dump $(w old-built.txt)
tree-rclick /Old/代码
popup 重命名
wait-for label-edit
type-focus 源码
key Enter
wait-for tree /Old/源码/main.zmp
menu 文件/关闭方案
menu 文件/打开方案
wait-for box
file-dialog $(w cwd3/S3/S3.zsl)
wait-for tree /Old/源码/main.zmp
tree-click /Old
key F7
wait-for no-build
dump $(w old-built2.txt)
menu 文件/关闭方案
menu 文件/打开方案
wait-for box
file-dialog $(w cwd2/S2/S2.zsl)
wait-for tree /Two/代码/main.zmp
tree-click /Two
SCRIPT
  n=0
  while IFS='|' read -r title path; do
    n=$((n + 1))
    cat <<SCRIPT
key Ctrl+O
wait-for box
file-dialog $path
wait-for active $title
goto 5 4
key F9
documents-dump $(w "spelling$n-open.txt")
key F5
wait-for stops $n
debug-dump $(w "spelling$n.txt")
key F5
wait-for no-debug
menu 文件/关闭
wait-for no-tab $title
SCRIPT
  done <<<"$spellings"
  echo quit
} >"$fr/debug.script"
frun debug trace "$fr/cwd2/S2/S2.zsl"
rm -f "$dosdev"
fran debug "a breakpoint set under each spelling, F5; the earlier release's solution and forms opened, saved, opened again, compiled"
n=0
while IFS='|' read -r title path; do
  n=$((n + 1))
  # The one document open is the tab that spelling opened; the stop's
  # arrow stands on its breakpoint.
  doc=$(sed -n 's/^document path=\(.*\) title=.*/\1/p' "$fr/spelling$n-open.txt" 2>/dev/null)
  if [ "$(grep -c '^document' "$fr/spelling$n-open.txt" 2>/dev/null)" = 1 ] &&
     [ "$(sed -n '/^\[markers\]/,$p' "$fr/spelling$n.txt" 2>/dev/null | sed 1d)" = "$doc:5 breakpoint arrow" ]; then
    ok "form roads: a breakpoint set in main.zmp opened as $path is hit under F5"
  else
    fail "form roads: the breakpoint set in main.zmp opened as $path is not hit: $(sed -n '/^\[markers\]/,$p' "$fr/spelling$n.txt" 2>/dev/null | tr '\n' '|') (opened: $(grep '^document' "$fr/spelling$n-open.txt" 2>/dev/null | tr '\n' '|'))"
  fi
done <<<"$spellings"

# ---- A solution and forms written by an earlier release: the project
# listed in other letter case (as an earlier Add Existing Project wrote it)
# and companions laid out as that release wrote them (a calling
# convention, a function header over two lines, lone CRs, a comment in a
# handler holding a line that begins 函数). Each form is opened, edited and
# saved; the solution is closed and opened again; F7 compiles the project,
# whose source includes the first companion, and ZML compiles every saved
# companion with a stand-in registration beside it. Then the sources' folder
# is renamed in the tree, the solution opened again and compiled.
fhas "$fr/S3.zsl.orig" 'OLD.ZPR' "the earlier release's solution names its project in other letter case"
cmp -s "$fr/S3.zsl.orig" "$fr/cwd3/S3/S3.zsl" && ok "form roads: that solution file is as the earlier release wrote it" ||
  fail "form roads: the earlier release's solution file changed: $(iconv -f GBK -t UTF-8 "$fr/cwd3/S3/S3.zsl" | tr '\r\n' '||')"
[ "$(grep -c 'Old \[kind 2' "$fr/old-built.txt")" = 1 ] &&
  ok "form roads: and ZLIDE opens it as one project Old" ||
  fail "form roads: the tree of the earlier release's solution: $(grep 'kind 2' "$fr/old-built.txt" | tr '\n' '|')"
built "$fr/old-built.txt" "F7 compiles the earlier release's project after its forms were saved"
built "$fr/old-built2.txt" "its sources' folder renamed in the tree and the solution opened again, F7 compiles it"
fhas "$fr/old-built2.txt" 'main.zmp' "and that compile took main.zmp from the renamed folder"
zml_native=$NATIVE_ZML
zc=$fr/zmh-compile
mkdir -p "$zc"
for l in $layouts; do
  sed "s/^\.包含文本 <stdcall-handler.zmh>/.包含文本 <companion.zmh>/" <(iconv -f GBK -t UTF-8 "$O/源码/main.zmp") |
    iconv -f UTF-8 -t GBK >"$zc/main.zmp"
  cp "$O/源码/$l.zmh" "$zc/companion.zmh"
  if (cd "$zc" && "$zml_native" --in-source-file main.zmp --in-language-file "$repo/zml/language/default.zic" \
        --out-obj-file main.obj) >"$fr/zml-$l.out" 2>&1; then
    ok "form roads: ZML compiles the companion of the earlier release's $l.zfl after its save"
  else
    fail "form roads: ZML refuses the saved companion of $l.zfl: $(head -n 2 "$fr/zml-$l.out" | tr '\n' '|')"
  fi
  [ "$(iconv -f GBK -t UTF-8 "$O/源码/$l.zmh" | grep -c '返回 1;')" = 1 ] &&
    ok "form roads: the handler code of the earlier release's $l.zmh is kept once" ||
    fail "form roads: $l.zmh after the save: $(iconv -f GBK -t UTF-8 "$O/源码/$l.zmh" | tr '\r\n' '||' | head -c 300)"
  iconv -f GBK -t UTF-8 "$O/源码/$l.zfl" 2>/dev/null | grep -q "标题=\"旧版$l\"" &&
    ok "form roads: the earlier release's $l.zfl holds the caption typed" ||
    fail "form roads: $l.zfl lacks the caption typed: $(iconv -f GBK -t UTF-8 "$O/源码/$l.zfl" 2>/dev/null | head -n 2 | tr '\n' '|')"
done
zlide_windows "$fr" "form roads"
