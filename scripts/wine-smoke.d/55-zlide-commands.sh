# ZLIDE.exe's remaining commands under Xvfb, driven by the test hook as a
# person uses them: a new solution, project and file through the new-item
# dialog; renaming, a new folder, dragging with the "重名_" rule, deleting to
# the recycle bin and removing the project; the options dialog (a ZASM
# editor page shown twice, "默认" on 指令颜色, a language file chosen
# without extension) and the project properties; the editing commands, the
# quick-input and word lists and F9; the file associations (the missing
# ones at start-up, all seven through 工具/关联Z文件); the update check
# against a local HTTP server.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe or SciLexer.dll is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-smoke: SKIPPED: the ZLIDE command checks need an X display"
  return 0
fi
wine_wait
c=$work/zlide-commands
rm -rf "$c"
app=$c/app
mkdir -p "$app/zml/config" "$app/zasm/config" "$c/cwd"
cp "$zlide" "$scidll" "$app/"
for lang in zasm zml; do
  cp "$repo/ide/scilexer/config/$lang/"*.zhc "$app/$lang/config/"
  cp -r "$repo/ide/scilexer/config/$lang/Template" "$app/$lang/"
done
# cmd_run NAME ARGS...: ZLIDE.exe with the script $c/NAME.script; log $c/NAME.script.log.
cmd_run() {
  local name=$1
  shift
  (cd "$c/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$c/$name.script")" timeout 180 "$WINE" "$app/ZLIDE.exe" "$@" \
     >"$c/$name.stdout" 2>&1)
}
has() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE commands: $3"; else fail "ZLIDE commands: $3 (no '$2' in $1)"; fi
}
hasnt() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then fail "ZLIDE commands: $3 ('$2' in $1)"; else ok "ZLIDE commands: $3"; fi
}
xml_ok() {  # FILE CHECK
  if ! command -v xmllint >/dev/null; then
    echo "wine-smoke: SKIPPED: xmllint missing (apt-get install libxml2-utils)"
  elif xmllint --noout "$1" 2>"$c/xmllint.out"; then
    ok "ZLIDE commands: $2"
  else
    fail "ZLIDE commands: $2 ($(head -n 3 "$c/xmllint.out"))"
  fi
}
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
cwd_w=$(winpath "$c/cwd")
S=$c/cwd/S
H=$S/Hello

# 1. Creating items through the dialogs.
cat >"$c/create.script" <<SCRIPT
wait 1500
menu 文件/新建方案
wait 800
dlg-dump $(winpath "$c/new_solution.txt")
dlg-text 1009 $cwd_w
dlg-text 1005
dlg-ok
wait 300
dlg-text 1005 S
dlg-ok
wait 800
dump $(winpath "$c/tree1.txt")
tree-rclick
popup 新建工程
wait 800
dlg-dump $(winpath "$c/new_project.txt")
screenshot $(winpath "$c/new_project.bmp")
dlg-select 1
dlg-text 1005 Hello
dlg-ok
wait 800
dump $(winpath "$c/tree2.txt")
tree-rclick /Hello/代码
popup 新建文件
wait 800
dlg-dump $(winpath "$c/new_file.txt")
dlg-ok
wait 800
dump $(winpath "$c/tree3.txt")
quit
SCRIPT
cmd_run create
has "$c/new_solution.txt" 'dialog=添加新项' "新建方案 opens 添加新项"
has "$c/new_solution.txt" 'page1=添加工程 disabled' "the solution preset disables the project page"
has "$c/new_solution.txt" 'name=默认方案' "the solution preset names 默认方案"
has "$c/tree1.txt" '方案名称不能为空' "an empty name is refused with 方案名称不能为空"
has "$c/tree1.txt" '解决方案-"S"' "the new solution is in the tree"
[ -f "$S/S.zsl" ] && ok "ZLIDE commands: S\\S.zsl is created" || fail "ZLIDE commands: S\\S.zsl is missing"
has "$c/new_project.txt" 'name=默认工程' "the project preset names 默认工程"
has "$c/new_project.txt" 'activePage=1' "the project page is active"
[ -f "$H/Hello.zpr" ] && ok "ZLIDE commands: S\\Hello\\Hello.zpr is created" || fail "ZLIDE commands: Hello.zpr is missing"
for sub in 代码 资源 包含 输出; do
  [ -d "$H/$sub" ] && ok "ZLIDE commands: the project folder $sub exists" || fail "ZLIDE commands: no project folder $sub"
done
has "$c/tree2.txt" '  代码 [kind 3' "the new project shows its folders"
has "$c/new_file.txt" 'pathEnabled=0' "a new file's path box is disabled"
has "$c/new_file.txt" 'name=代码文件' "the file preset names 代码文件"
if [ -f "$H/代码/代码文件.zmp" ] && cmp -s "$H/代码/代码文件.zmp" <(gbk '//Z中间语言代码文件
'); then
  ok "ZLIDE commands: 代码\\代码文件.zmp holds exactly its first line"
else
  fail "ZLIDE commands: 代码\\代码文件.zmp is missing or holds other bytes"
fi
has "$c/tree3.txt" 'documents=1' "the new file is opened"
has "$c/tree3.txt" 'path=Z:' "the new file is the active document"
xml_ok "$S/S.zsl" "xmllint reads the new solution file"
if ! grep -qF 'FAIL' "$c/create.script.log"; then ok "ZLIDE commands: every creation step ran"; else
  fail "ZLIDE commands: $(grep -F FAIL "$c/create.script.log" | head -n 3)"; fi

# 2. Changing items.
printf 'a\n' >"$H/代码/a.zmp"
printf 'A\n' >"$H/资源/A.ZMP"
cat >"$c/change.script" <<SCRIPT
wait 1500
tree-select /Hello/代码/代码文件.zmp
tree-rename 主程序.zmp
tree-rclick /Hello
popup 新建文件夹
wait 300
tree-select /Hello
dump $(winpath "$c/change1.txt")
tree-drop /Hello/代码/主程序.zmp /Hello/新建文件夹0
tree-drop /Hello/代码/a.zmp /Hello/资源
dump $(winpath "$c/change2.txt")
answer no
tree-rclick /Hello/资源/重名_a.zmp
popup 删除
wait 300
dump $(winpath "$c/change3.txt")
tree-rclick /Hello
popup 移除工程
wait 300
dump $(winpath "$c/change4.txt")
file-answer $(winpath "$H/Hello.zpr")
tree-rclick
popup 添加工程
wait 500
dump $(winpath "$c/change5.txt")
quit
SCRIPT
cmd_run change "$(winpath "$S/S.zsl")"
has "$c/change.script.log" 'RENAME accepted' "renaming a file is accepted"
has "$c/change1.txt" '主程序.zmp [kind 4' "the renamed file shows its new name"
[ -d "$H/新建文件夹0" ] && ok "ZLIDE commands: 新建文件夹 makes 新建文件夹0" || fail "ZLIDE commands: no 新建文件夹0"
has "$c/change1.txt" '新建文件夹0 [kind 3' "the new folder is in the tree"
[ -f "$H/新建文件夹0/主程序.zmp" ] && ok "ZLIDE commands: dragging moves the file on disk" || fail "ZLIDE commands: the drag did not move 主程序.zmp"
has "$c/change2.txt" '重名_a.zmp [kind 4' "a clash in any letter case gives 重名_"
has "$c/change3.txt" '删除警告|要彻底删除文件吗，选择否将删除到回收站?' "deleting asks 删除警告"
[ ! -e "$H/资源/重名_a.zmp" ] && ok "ZLIDE commands: No deletes to the recycle bin" || fail "ZLIDE commands: 重名_a.zmp is still there"
hasnt "$c/change3.txt" '重名_a.zmp [kind' "the deleted file leaves the tree"
hasnt "$c/change4.txt" 'Hello [kind 2' "removing the project takes it from the tree"
[ -f "$H/Hello.zpr" ] && ok "ZLIDE commands: the removed project's files stay" || fail "ZLIDE commands: Hello.zpr went"
has "$c/change5.txt" 'Hello [kind 2' "添加工程 adds the removed project again"
has "$c/change5.txt" '新建文件夹0 [kind 3' "the added project shows its folders"
xml_ok "$S/S.zsl" "xmllint reads the solution file after the changes"
has "$S/S.zsl" 'Hello.zpr' "the saved solution lists the project added again"

# 3. Settings: options and project properties. The project comes back first.
cat >"$c/settings.script" <<SCRIPT
wait 1500
menu 工具/选项
wait 800
dlg-page 5
wait 300
dlg-page 2
grid-file 1 0 C:\\z\\lang
dlg-page 5
grid-default 1 12
dlg-dump $(winpath "$c/options.txt")
screenshot $(winpath "$c/options.bmp")
dlg-grow 120 90
dlg-dump $(winpath "$c/options_grown.txt")
dlg-ok
wait 500
dump $(winpath "$c/settings1.txt")
quit
SCRIPT
cmd_run settings
opt=$app/config/option.xml
if [ -f "$opt" ]; then
  iconv -f GBK -t UTF-8 "$opt" >"$c/option.utf8.xml"
  has "$c/option.utf8.xml" 'ZASM行号="-1"' "OK after showing the ZASM editor page stores ZASM行号=\"-1\""
  has "$c/option.utf8.xml" 'C:\z\lang.zic' "a language file chosen without extension gets .zic"
  has "$c/option.utf8.xml" 'ZASM指令颜色="16123779"' "默认 on 指令颜色 gives 0xF60783"
else
  fail "ZLIDE commands: OK in the options dialog wrote no option.xml"
fi
n=$(grep -c '^语法着色$' "$c/options.txt")
[ "$n" = 1 ] && ok "ZLIDE commands: a page shown twice adds its groups once" || fail "ZLIDE commands: 语法着色 appears $n times"
has "$c/options.txt" '  指令颜色 = 8307F6' "the grid shows the default colour of 指令颜色"
if grep -Eq '^  显示(行号|书签|折叠) = [是否]( \*)?$' "$c/options.txt" && ! grep -Eq ' = (True|False)( \*)?$' "$c/options.txt"; then
  ok "ZLIDE commands: the options' yes/no items read 是 or 否"
else
  fail "ZLIDE commands: a yes/no item of the options is not 是/否: $(grep -E '显示(行号|书签|折叠)| = (True|False)' "$c/options.txt" | head -n 3)"
fi
corner() { sed -n "s/^$1=//p" "$2"; }
if [ -n "$(corner okFromCorner "$c/options.txt")" ] &&
   [ "$(corner okFromCorner "$c/options.txt")" = "$(corner okFromCorner "$c/options_grown.txt")" ]; then
  ok "ZLIDE commands: OK stays at the bottom-right corner when the dialog grows"
else
  fail "ZLIDE commands: OK moved against the corner ($(corner okFromCorner "$c/options.txt") / $(corner okFromCorner "$c/options_grown.txt"))"
fi
s0=$(corner sheetSize "$c/options.txt")
s1=$(corner sheetSize "$c/options_grown.txt")
if [ -n "$s0" ] && [ "$((${s1%,*} - ${s0%,*})),$((${s1#*,} - ${s0#*,}))" = "120,90" ]; then
  ok "ZLIDE commands: the sheet grows with the dialog"
else
  fail "ZLIDE commands: the sheet did not grow with the dialog ($s0 / $s1)"
fi

# Project properties on a solution that holds the project again.
rm -rf "$c/cwd/P"
cat >"$c/props.script" <<SCRIPT
wait 1500
menu 文件/新建方案
wait 800
dlg-text 1009 $cwd_w
dlg-text 1005 P
dlg-ok
wait 800
tree-rclick
popup 新建工程
wait 800
dlg-select 0
dlg-text 1005 W
dlg-ok
wait 800
tree-rclick /W
popup 属性
wait 800
dlg-dump $(winpath "$c/props.txt")
grid-set 2 0 WINDOWS程序(/SUBSYSTEM:WINDOWS)
grid-set 1 0 库文件(.LIB)
dlg-ok
wait 500
quit
SCRIPT
cmd_run props
wzpr=$c/cwd/P/W/W.zpr
if [ -f "$wzpr" ]; then
  iconv -f GBK -t UTF-8 "$wzpr" >"$c/W.utf8.zpr"
  if grep -q '子系统' "$c/W.utf8.zpr" && grep -A1 '子系统' "$c/W.utf8.zpr" | grep -q '1'; then
    ok "ZLIDE commands: WINDOWS程序 stores subsystem 1"
  else
    fail "ZLIDE commands: the project file does not store subsystem 1"
  fi
  has "$c/props.txt" '  生成文件运行系统 = WINDOWS程序(/SUBSYSTEM:WINDOWS)' "a new Win32 application shows the Windows subsystem"
else
  fail "ZLIDE commands: no W.zpr for the project properties"
fi

# 4. Editing.
printf 'a\r\nb\r\n' >"$c/cwd/t.zam"
cat >"$c/edit.script" <<SCRIPT
wait 1500
open $(winpath "$c/cwd/t.zam")
wait 500
sel 0 4
toolbar 33131
editor-dump $(winpath "$c/edit1.txt")
toolbar 33133
editor-dump $(winpath "$c/edit2.txt")
sel 0 0
# 32842 is a button of the operators toolbar, hidden by default: run directly.
command 32842
editor-dump $(winpath "$c/edit3.txt")
key Tab
wait 300
editor-dump $(winpath "$c/edit4.txt")
screenshot $(winpath "$c/quick.bmp")
popup-char Escape
type x=reg
wait 300
editor-dump $(winpath "$c/edit5.txt")
screenshot $(winpath "$c/words.bmp")
popup-char Escape
key F9
editor-dump $(winpath "$c/edit6.txt")
key F9
editor-dump $(winpath "$c/edit7.txt")
key Tab
popup-char Back
editor-dump $(winpath "$c/edit8.txt")
popup-char h
editor-dump $(winpath "$c/edit9.txt")
popup-pick 6
editor-dump $(winpath "$c/edit10.txt")
key Ctrl+T
editor-dump $(winpath "$c/edit11.txt")
popup-pick 1
editor-dump $(winpath "$c/edit12.txt")
quit
SCRIPT
cmd_run edit
has "$c/edit1.txt" "$(printf '    a\r\n    b')" "增加缩进 indents the selected lines"
has "$c/edit2.txt" "$(printf '//    a\r\n    //b')" "增加注释 comments the selected lines"
has "$c/edit3.txt" '∮' "a symbol command inserts its symbol"
has "$c/edit4.txt" 'popup=1' "Tab opens the quick-input list"
has "$c/edit4.txt" 'item=累加32' "the quick-input list shows the first group"
has "$c/edit5.txt" 'popup=3' "a completion word after = opens the word list"
has "$c/edit5.txt" 'item=基数32' "the word list holds the word's choices"
sel=$(sed -n 's/^selection=//p' "$c/edit5.txt")
a=${sel%,*}
b=${sel#*,}
[ -n "$sel" ] && [ $((b - a)) = 3 ] && ok "ZLIDE commands: the typed word is selected" || fail "ZLIDE commands: the typed word is not selected ($sel)"
has "$c/edit6.txt" 'markers1=8' "F9 sets marker 3"
has "$c/edit7.txt" 'markers1=0' "F9 again removes it"
has "$c/edit8.txt" 'item=.数据段' "Backspace on the first group shows the last group"
has "$c/edit9.txt" 'selected=6' "an accelerator selects its entry"
has "$c/edit10.txt" '.包含文<*windows.zah>' "picking inserts the entry's text"
has "$c/edit10.txt" 'popup=0' "picking closes the list"
has "$c/edit11.txt" 'item=<刷新模板列表>' "the template list starts with <刷新模板列表>"
has "$c/edit11.txt" 'item=console' "the template list shows the template folder's files"
has "$c/edit12.txt" 'Z汇编控制台程序模板' "picking a template inserts its text"

# 5. File associations: the kinds not registered yet are registered at
# start-up, a kind already registered is left as it is, and 工具/关联Z文件
# rewrites all seven. A prefix kept from an earlier run loses them first.
for ext in zsl zpr zmp zmh zam zah zfl; do
  "$WINE" reg delete "HKCR\\.$ext" /f >/dev/null 2>&1
  "$WINE" reg delete "HKCR\\${ext}file.Document" /f >/dev/null 2>&1
done
"$WINE" reg add 'HKCR\.zmp' /ve /d other.Document /f >/dev/null 2>&1
printf 'wait 1000\nquit\n' >"$c/start.script"
cmd_run start
wine_reg query 'HKCR\.zsl' >"$c/reg0.out" 2>&1
has "$c/reg0.out" 'zslfile.Document' "a kind not registered yet is registered at start-up"
wine_reg query 'HKCR\.zmp' >"$c/reg0b.out" 2>&1
has "$c/reg0b.out" 'other.Document' "start-up leaves a kind already registered alone"
cat >"$c/assoc.script" <<SCRIPT
wait 1000
menu 工具/关联Z文件
wait 300
quit
SCRIPT
cmd_run assoc
if grep -qF 'FAIL' "$c/assoc.script.log" 2>/dev/null; then
  fail "ZLIDE commands: 工具/关联Z文件 was not reached: $(grep -F FAIL "$c/assoc.script.log" | head -n 3)"
fi
wine_reg query 'HKCR\.zsl' >"$c/reg1.out" 2>&1
wine_reg query 'HKCR\zslfile.Document\shell\open\command' >"$c/reg2.out" 2>&1
has "$c/reg1.out" 'zslfile.Document' "HKCR\\.zsl names zslfile.Document"
has "$c/reg2.out" '"%1"' "the type key holds the open command"
has "$c/reg2.out" 'ZLIDE.exe" "%1"' "the open command quotes the program path"
wine_reg query 'HKCR\.zmp' >"$c/reg3.out" 2>&1
has "$c/reg3.out" 'zmpfile.Document' "工具/关联Z文件 rewrites a kind registered otherwise"
wine_reg query 'HKCR\.zfl' >"$c/reg4.out" 2>&1 && ok "ZLIDE commands: all seven kinds are registered" ||
  fail "ZLIDE commands: .zfl is not registered"

# 6. The update check against a local server.
srv=$c/server
mkdir -p "$srv/download"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$srv" && exec python3 -m http.server "$port" --bind 127.0.0.1 >"$c/server.log" 2>&1) &
srv_pid=$!
# Wait until the server answers (it can take seconds on a loaded machine).
for _ in $(seq 150); do
  python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$port" 2>/dev/null && break
  sleep 0.2
done
update_run() {  # NAME VERSION-TEXT ADDRESS
  printf '%s' "$2" >"$srv/download/update.txt"
  cat >"$c/$1.script" <<SCRIPT
wait 1000
set-profile Settings UpdateTextAddress $3
menu 帮助/检查新版本
dump $(winpath "$c/$1.txt")
quit
SCRIPT
  cmd_run "$1"
}
update_run update_new '1.0.3.0' "http://127.0.0.1:$port/download/update.txt"
has "$c/update_new.txt" 'Z语言升级|发现新版本，是否打开下载页面？' "1.0.3.0 offers the download page"
update_run update_same "$(printf '1.0.2.5\n')" "http://127.0.0.1:$port/download/update.txt"
hasnt "$c/update_same.txt" '发现新版本' "1.0.2.5 asks nothing"
# The empty address: cleared first (that start may still check the old
# address, as the check also runs at start-up), then a start and 32900.
update_run update_clear '9.0.0.0' ""
requests=$(grep -c 'GET /download/update.txt' "$c/server.log")
update_run update_empty '9.0.0.0' ""
hasnt "$c/update_empty.txt" '发现新版本' "with the empty default nothing is asked"
[ "$(grep -c 'GET /download/update.txt' "$c/server.log")" = "$requests" ] &&
  ok "ZLIDE commands: with the empty default no connection is made" ||
  fail "ZLIDE commands: the empty default connected"
kill "$srv_pid" 2>/dev/null
wait "$srv_pid" 2>/dev/null
wine_wait
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$c" "ZLIDE commands"
