# The form designer in ZLIDE.exe under Xvfb, driven by the test hook: a new
# form, 添加窗口/重叠式窗口 (33166) adds 窗口1, the toolbox item 502 is dropped
# at (40, 30) and the form saved (the file is the writer's example but for
# the window's coordinates); a move with snapping, a resize, an alignment,
# a duplicate and a delete show in the next save; the saved form reopens
# from the command line with the same windows and controls. A second form
# gets every toolbox kind: each live control has its Win32 class, an id of
# 1000 or more, its handle in the node and a captured image that is not
# blank. Screenshots are left in $work/designer/ for people to look at.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
zfldll=$build/zml/zfl.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ] || [ ! -f "$zfldll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe, SciLexer.dll or zfl.dll is not built"
  return 0
fi
wine_wait
d=$work/designer
rm -rf "$d"
app=$d/app
mkdir -p "$app/zml" "$d/cwd"
cp "$zlide" "$scidll" "$app/"
cp "$zfldll" "$app/zml/"

designer_run() {  # NAME ARGS...: runs the script $d/NAME.script
  local name=$1
  shift
  (cd "$d/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$d/$name.script")" timeout 180 "$WINE" "$app/ZLIDE.exe" "$@" \
     >"$d/$name.stdout" 2>&1)
}
dcheck() {  # FILE PATTERN TEXT
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "designer: $3"; else fail "designer: $3 (no '$2' in $1)"; fi
}
form=$d/cwd/表单.zfl

# 1. A new form: 窗口1 with 按钮1 dropped at (40, 30), saved; then edits.
cat >"$d/edit.script" <<SCRIPT
wait 1500
form-new $(winpath "$form")
wait 300
menu 添加窗口/重叠式窗口
wait 300
form-drop 502 40 30
wait 300
form-dump $(winpath "$d/new.txt")
screenshot $(winpath "$d/new.bmp")
form-save $(winpath "$d/cwd/first.zfl")
wait 200
form-dump $(winpath "$d/saved.txt")
menu 窗口操作/吸附到网格
form-drag 50 40 63 52
form-drop 509 40 100
form-click 45 105
form-drag 118 122 130 133
form-click 45 105
form-click 65 45 ctrl
menu 控件布局/左对齐
form-drop 504 200 200
form-key Insert
form-drop 503 300 40
form-key Delete
form-save $(winpath "$form")
wait 200
form-dump $(winpath "$d/edited.txt")
screenshot $(winpath "$d/edited.bmp")
quit
SCRIPT
designer_run edit
if [ ! -f "$form" ]; then
  fail "designer: the new form was not saved ($(grep FAIL "$d/edit.script.log" | head -n 3 | tr '\n' ' '))"
  return 0
fi
dcheck "$d/new.txt" 'window 窗口1 type=2 x=20 y=20 width=480 height=380' "33166 adds 窗口1, an overlapped window at (20, 20), 480 x 380"
dcheck "$d/new.txt" 'control 按钮1 type=3 x=40 y=30 width=60 height=30 caption=按钮' "the dropped 502 is 按钮1 at (40, 30), 60 x 30"
dcheck "$d/new.txt" 'class=Button' "the button is a live Win32 Button"
dcheck "$d/saved.txt" 'modified=0' "saving clears the modified flag"
expected=$(printf '<LanguageType = 2>\r\n窗口 窗口1<类型=2/*重叠式窗口*/,标题="窗口1",边框=1,客户区风格=0,背景类型=0,坐标X=20,坐标Y=20,宽度=480,高度=380>\r\n{\r\n    层 第一层\r\n    {\r\n        控件 按钮1<类型=3/*按钮*/,标题="按钮",坐标X=40,坐标Y=30,宽度=60,高度=30>\r\n    }\r\n}')
if [ "$(iconv -f GBK -t UTF-8 "$d/cwd/first.zfl" 2>/dev/null)" = "$expected" ]; then
  ok "designer: the first save is the writer's example form, byte for byte"
else
  fail "designer: the first save differs from the example: $(iconv -f GBK -t UTF-8 "$d/cwd/first.zfl" | head -c 400)"
fi
edited=$(iconv -f GBK -t UTF-8 "$form")
case "$edited" in
  '<LanguageType = 2>'*) ok "designer: the form file starts with <LanguageType = 2> and is GBK" ;;
  *) fail "designer: the saved form does not start with <LanguageType = 2>" ;;
esac
dcheck "$d/edited.txt" 'control 按钮1 type=3 x=56 y=40' "a drag with snapping on leaves the button on the grid (13 -> 16)"
dcheck "$d/edited.txt" 'control 静态文本1 type=31 x=56 y=104 width=88 height=32' "a resize by the bottom-right handle snaps its edges (130, 133 -> 128, 136); 左对齐 aligns the static text to the button selected last"
dcheck "$d/edited.txt" 'control 编辑控件2' "Insert duplicates the edit under a fresh name"
if grep -q '多选按钮1' "$d/edited.txt"; then fail "designer: Delete left the check box"; else ok "designer: Delete removes the selected check box"; fi
printf '%s' "$edited" >"$d/edited.zfl.txt"
dcheck "$d/edited.zfl.txt" '控件 按钮1<类型=3/*按钮*/,标题="按钮",坐标X=56,坐标Y=40,宽度=60,高度=30>' "the saved file holds the moved button"
dcheck "$d/edited.zfl.txt" '控件 编辑控件2<' "the saved file holds the duplicate"
dcheck "$d/edited.zfl.txt" '控件 静态文本1<类型=31/*静态文本*/,标题="静态文本",坐标X=56,坐标Y=104,宽度=88,高度=32' "the saved file holds the resized, aligned text"

# 2. The saved form reopens from the command line.
cat >"$d/reopen.script" <<SCRIPT
wait 2000
form-dump $(winpath "$d/reopened.txt")
screenshot $(winpath "$d/reopened.bmp")
quit
SCRIPT
designer_run reopen "$(winpath "$form")"
for name in 按钮1 静态文本1 编辑控件1 编辑控件2; do
  line=$(grep "control $name " "$d/edited.txt" | sed 's/ handle=.*//')
  if [ -n "$line" ] && grep -qF "$line" "$d/reopened.txt"; then
    ok "designer: $name reopens as it was saved"
  else
    fail "designer: $name does not reopen as saved ($line)"
  fi
done
dcheck "$d/reopened.txt" 'modified=0' "a reopened form is not modified"

# 3. Every toolbox kind on one form.
kinds="502:10:10 503:100:10 504:200:10 505:300:10 506:10:60 507:100:60 508:200:60 509:300:60
511:10:160 512:100:160 513:200:160 514:300:160 515:10:200 517:100:200 518:200:200 519:300:200 527:10:300"
{
  echo "wait 1500"
  echo "form-toolbox $(winpath "$d/toolbox.txt")"
  echo "form-new $(winpath "$d/cwd/kinds.zfl")"
  echo "command 33166"
  for k in $kinds; do echo "form-drop ${k//:/ }"; done
  echo "wait 300"
  echo "form-dump $(winpath "$d/kinds.txt")"
  echo "screenshot $(winpath "$d/kinds.bmp")"
  echo "form-save $(winpath "$d/cwd/kinds.zfl")"
  echo "quit"
} >"$d/kinds.script"
designer_run kinds
for pair in 3:Button 4:Button 7:Edit 5:ComboBox 13:ListBox 8:Button 25:Button 31:Static 27:ScrollBar \
            28:msctls_trackbar32 29:msctls_updown32 24:msctls_progress32 15:SysListView32 39:SysTreeView32 \
            34:SysTabControl32; do
  type=${pair%%:*}
  class=${pair#*:}
  lines=$(grep " type=$type " "$d/kinds.txt")
  if [ -z "$lines" ]; then
    fail "designer: no control of type $type"
    continue
  fi
  if echo "$lines" | grep -qv "class=$class "; then
    fail "designer: type $type is not a live $class: $lines"
  elif echo "$lines" | grep -q 'handle=0 '; then
    fail "designer: type $type has no handle in its node"
  elif echo "$lines" | awk '{for(i=1;i<=NF;i++) if($i ~ /^id=/){split($i,a,"="); if(a[2]<1000) bad=1}} END{exit !bad}'; then
    fail "designer: type $type has an id below 1000"
  elif echo "$lines" | grep -q 'colours=1$'; then
    fail "designer: the captured image of type $type is blank"
  else
    ok "designer: type $type is a live $class with its handle, an id of 1000 or more and a captured image"
  fi
done
dcheck "$d/kinds.txt" 'control 菜单1 type=20' "the menu is placed without a live control"
dcheck "$d/toolbox.txt" 'items=16' "the toolbox offers sixteen kinds"
dcheck "$d/toolbox.txt" 'item 527 菜单 image=1' "the toolbox's first item is 菜单 with image 1"
dcheck "$d/toolbox.txt" 'item 519 标签控件 image=23' "the toolbox's last item is 标签控件 with image 23"
dcheck "$d/kinds.txt" 'control 垂直滚动条1 type=27' "the vertical scroll bar entry names its own kind"
# 4. A form that does not parse opens nothing and says so; Delete on an
# empty canvas asks about the window (after the key's handler) and deletes
# it only on Yes.
printf '<LanguageType = 2>\r\n窗口 w<类型=2\r\n' | iconv -t GBK >"$d/cwd/bad.zfl"
cat >"$d/refusals.script" <<SCRIPT
wait 2000
form-dump $(winpath "$d/bad.txt")
form-new $(winpath "$d/cwd/del.zfl")
menu 添加窗口/重叠式窗口
form-save $(winpath "$d/cwd/del.zfl")
form-key Delete
wait 300
form-dump $(winpath "$d/kept.txt")
answer yes
form-key Delete
wait 300
form-dump $(winpath "$d/deleted.txt")
quit
SCRIPT
designer_run refusals "$(winpath "$d/cwd/bad.zfl")"
dcheck "$d/bad.txt" 'view=none' "a form that does not parse opens no document"
dcheck "$d/refusals.script.log" 'MESSAGEBOX ZLIDE|无法解析界面描述文件' "a form that does not parse is reported"
dcheck "$d/refusals.script.log" 'MESSAGEBOX ZLIDE|确实要删除 窗口1 窗口吗?' "Delete on an empty canvas asks about the window"
dcheck "$d/kept.txt" 'windows=1' "No keeps the window"
dcheck "$d/kept.txt" 'modified=0' "No marks nothing modified"
dcheck "$d/deleted.txt" 'windows=0' "Yes deletes the window"
dcheck "$d/deleted.txt" 'modified=1' "deleting a window marks the form modified"

for b in new edited reopened kinds; do
  [ -f "$d/$b.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$d/$b.bmp" "$d/$b.png" 2>/dev/null
done
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$d" "designer"
