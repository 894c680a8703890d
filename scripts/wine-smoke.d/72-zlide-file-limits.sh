# ZLIDE.exe refuses, where it is typed, what its solution, project and
# option files cannot hold (a character outside GBK, a name over 99 bytes,
# a path over 259, an option text outside GBK), with a message that says
# why and before any folder or file is made; the files stay as they were.
# Driven through the menus, the tree's popup menu, F2 and typing; the
# refusals are shown as real message boxes and photographed.
. "$repo/scripts/wine-smoke.d/zlide.common"
fl=$work/zlide-file-limits
zlide_setup "$fl" "the ZLIDE file-limit checks" || return 0
mkdir -p "$fl/cwd" "$fl/app/zml/config" "$fl/app/zasm/config"
for lang in zasm zml; do
  cp "$repo/ide/scilexer/config/$lang/"*.zhc "$fl/app/$lang/config/"
  cp -r "$repo/ide/scilexer/config/$lang/Template" "$fl/app/$lang/"
done
fl_run() {  # NAME ARGS...: ZLIDE.exe with the script $fl/NAME.script
  local name=$1
  shift
  (cd "$fl/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$fl/$name.script")" timeout 180 "$WINE" "$fl/app/ZLIDE.exe" "$@" \
     >"$fl/$name.stdout" 2>&1)
}
fhas() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE file limits: $3"; else fail "ZLIDE file limits: $3 (no '$2' in $1)"; fi
}
fran() {  # NAME CHECK: every step ran, none failed
  if [ -f "$fl/$1.script.log" ] && ! grep -q FAIL "$fl/$1.script.log" && grep -q '^STEP quit' "$fl/$1.script.log"; then
    ok "ZLIDE file limits: $2"
  else
    fail "ZLIDE file limits: $2: $(grep FAIL "$fl/$1.script.log" 2>/dev/null | head -n 3) (last: $(tail -n 1 "$fl/$1.script.log" 2>/dev/null))"
  fi
}
w() { winpath "$fl/$1"; }
cwd_w=$(winpath "$fl/cwd")
long60=$(printf '方%.0s' $(seq 60))      # 120 GBK bytes
longdir=$(printf '长%.0s' $(seq 130))    # 260 GBK bytes

# 1. The new-solution dialog: each refused name leaves the dialog open and
# makes no folder; then a name that fits is taken.
cat >"$fl/new.script" <<SCRIPT
menu 文件/新建方案
wait-for dialog
dlg-text 1009 $cwd_w
dlg-text 1005 한국 Nuñez 方案
real-boxes on
modal-press 1
wait 800
screenshot-dialog $(w outside.bmp)
modal-press 1
wait 300
real-boxes off
dlg-text 1005 $long60
dlg-ok
wait 300
dlg-text 1005 ..
dlg-ok
wait 300
dlg-dump $(w new-refused.txt)
dlg-text 1005 S
dlg-ok
wait-for no-dialog
dump $(w new-made.txt)
quit
SCRIPT
fl_run new
fran new "the new-solution steps ran"
fhas "$fl/new.script.log" 'MESSAGEBOX ZLIDE|方案名称含有系统代码页（GBK）无法保存的字符，' \
  "a solution name outside GBK is refused"
fhas "$fl/new.script.log" '“한” (U+D55C)' "and the character named on a line of its own"
fhas "$fl/new.script.log" '方案名称太长：文件中最多保存 99 字节' "a solution name over 99 bytes is refused as too long"
fhas "$fl/new.script.log" '方案名称不能只由点组成' "a solution named .. is refused"
fhas "$fl/new-refused.txt" 'dialog=添加新项' "the dialog stays open after each refusal"
made=$(ls "$fl/cwd")
if [ "$made" = S ] && [ ! -e "$fl/...zsl" ]; then
  ok "ZLIDE file limits: the refused names made no folder or file (only S is there)"
else
  fail "ZLIDE file limits: refused names left: $made $(ls "$fl" | grep zsl)"
fi
fhas "$fl/new-made.txt" '解决方案-"S"' "a name that fits makes the solution"

# 2. F2 on the solution and the project, the project's 属性 and 工具/选项,
# each with what its file cannot hold.
if ! run "$fl/proj.out" "$ZT_WS" new-project "$(winpath "$fl/cwd/S/S.zsl")" Hello 102; then
  fail "ZLIDE file limits: zt_ws.exe could not add a project: $(head -n 3 "$fl/proj.out")"
  return 0
fi
cp "$fl/cwd/S/S.zsl" "$fl/S.zsl.before"
cp "$fl/cwd/S/Hello/Hello.zpr" "$fl/Hello.zpr.before"
cat >"$fl/edit.script" <<SCRIPT
wait-for tree /Hello
tree-click
key F2
wait 300
type-focus $long60
real-boxes on
key Enter
wait 800
screenshot-dialog $(w rename-long.bmp)
modal-press 1
wait 300
real-boxes off
key Escape
wait 300
tree-click /Hello
key F2
wait 300
type-focus Nuñez
key Enter
wait 300
key Escape
wait 300
tree-rclick /Hello
popup 属性
wait-for dialog
grid-set 0 0 <工程>.\\$longdir\\
real-boxes on
modal-press 1
wait 800
screenshot-dialog $(w props-long.bmp)
modal-press 1
wait 300
real-boxes off
dlg-dump $(w props-refused.txt)
dlg-cancel
wait-for no-dialog
menu 工具/选项
wait-for dialog
dlg-page 2
grid-file 1 0 C:\\한국\\lang
real-boxes on
modal-press 1
wait 3000
screenshot-dialog $(w options-outside.bmp)
modal-press 1
wait 300
real-boxes off
dlg-dump $(w options-refused.txt)
dlg-cancel
wait-for no-dialog
dump $(w edited.txt)
quit
SCRIPT
fl_run edit "$(winpath "$fl/cwd/S/S.zsl")"
fran edit "the rename, properties and options steps ran"
fhas "$fl/edit.script.log" '方案名称太长' "F2 on the solution refuses a name over 99 bytes"
fhas "$fl/edit.script.log" '工程名称含有系统代码页（GBK）无法保存的字符，' \
  "F2 on the project refuses a name outside GBK"
fhas "$fl/edit.script.log" '代码目录太长' "the properties refuse a folder over 259 bytes"
fhas "$fl/props-refused.txt" 'dialog=' "the properties dialog stays open after the refusal"
fhas "$fl/edit.script.log" '汇编器 语言路径含有系统代码页（GBK）无法保存的字符，' \
  "the options refuse a language file outside GBK and name the field"
fhas "$fl/options-refused.txt" 'dialog=' "the options dialog stays open after the refusal"
fhas "$fl/edited.txt" '解决方案-"S"' "the solution keeps its name in the tree"
fhas "$fl/edited.txt" 'Hello [kind 2' "the project keeps its name in the tree"
if cmp -s "$fl/S.zsl.before" "$fl/cwd/S/S.zsl" && cmp -s "$fl/Hello.zpr.before" "$fl/cwd/S/Hello/Hello.zpr"; then
  ok "ZLIDE file limits: the solution and project files are as they were"
else
  fail "ZLIDE file limits: a refused value reached the files: $(diff <(iconv -f GBK -t UTF-8 "$fl/S.zsl.before") <(iconv -f GBK -t UTF-8 "$fl/cwd/S/S.zsl") | head -n 4)"
fi
if [ -f "$fl/app/config/option.xml" ] && grep -q '?' <(iconv -f GBK -t UTF-8 "$fl/app/config/option.xml" | grep -i lang); then
  fail "ZLIDE file limits: option.xml holds a '?' language path"
else
  ok "ZLIDE file limits: no '?' reached option.xml"
fi

# 3. A save that fails is told: once the solution is open, the project file
# is replaced by one of another kind, so that the save after a rename that
# fits cannot happen. The rename first asks whether to save over what the
# other program wrote; answered Yes, the save fails and the message names
# the file.
zpr=$fl/cwd/S/Hello/Hello.zpr
rm -f "$fl/ready.txt"
(for _ in $(seq 300); do
   if [ -f "$fl/ready.txt" ]; then printf '<other/>\n' >"$zpr"; touch "$fl/swapped"; break; fi
   sleep 0.2
 done) &
swapper=$!
cat >"$fl/failed.script" <<SCRIPT
wait-for tree /Hello
dump $(w ready.txt)
wait 2000
tree-click /Hello
key F2
wait 300
type-focus Hello2
real-boxes on
key Enter
wait-for box 其他程序修改
modal-click 6
wait 800
screenshot-dialog $(w save-failed.bmp)
modal-press 1
wait 300
real-boxes off
quit
SCRIPT
fl_run failed "$(winpath "$fl/cwd/S/S.zsl")"
wait "$swapper"
fran failed "the failed-save steps ran"
[ -f "$fl/swapped" ] && ok "ZLIDE file limits: the project file was swapped while open" ||
  fail "ZLIDE file limits: the project file was never swapped"
fhas "$fl/failed.script.log" "MESSAGEBOX ZLIDE|工程文件 $(winpath "$zpr") 没有保存" \
  "a project save that fails is told, naming the file"
