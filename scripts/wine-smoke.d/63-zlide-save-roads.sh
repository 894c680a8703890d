# ZLIDE.exe's roads out of an edited document, one table: each road gets a
# file of its own (code files in GBK, and forms), opened with Ctrl+O and
# edited as a person does (text typed at the end of a code file, a button's
# 标题 typed in the properties grid), what the editor shows is dumped, and
# the road is taken through the menus, keys and toolbar buttons: Ctrl+S,
# 文件/保存, the toolbar's save button, Ctrl+Shift+S, the toolbar's save-all
# button, 文件/另存为, 文件/关闭 answered 是, 否 and 取消, and the quit
# (the frame closed) answered 是, 否, and 取消 (its one question, asked
# before anything closes: the frame stays with every document). The roads
# that save must leave on disk what the editor showed, in the file's own
# encoding; the others the file as it was, and 取消 the document open and
# still modified. Three program starts (code roads, form roads, the quit
# answered 是).
. "$repo/scripts/wine-smoke.d/zlide.common"
zfldll=$build/zml/zfl.dll
if [ ! -f "$zfldll" ]; then
  echo "wine-smoke: SKIPPED: zfl.dll is not built"
  return 0
fi
sr=$work/zlide-roads
zlide_setup "$sr" "the ZLIDE save roads check" || return 0
mkdir -p "$sr/app/zml" "$sr/docs" "$sr/orig"
cp "$zfldll" "$sr/app/zml/"
w() { winpath "$sr/$1"; }

# The table: road, kind (code or form), what saves it (save, keep or
# kept: keep leaves the file as it was, kept the document open besides),
# the start it runs in, and the steps that take it.
roads=$(cat <<'TABLE'
ctrls      code save 1 key Ctrl+S
menusave   code save 1 menu 文件/保存
toolsave   code save 1 toolbar 57603
saveall    code save 1 key Ctrl+Shift+S
toolall    code save 1 toolbar 33084
saveas     code save 1 menu 文件/另存为|wait 800|file-dialog @new
closeyes   code save 1 answer yes|menu 文件/关闭
closeno    code keep 1 answer no|menu 文件/关闭
closecncl  code kept 1 answer cancel|menu 文件/关闭
quitcncl   code kept 1 -
quitno     code keep 1 -
fctrls     form save 3 key Ctrl+S
fcloseyes  form save 3 answer yes|menu 文件/关闭
fcloseno   form keep 3 answer no|menu 文件/关闭
fclosecncl form kept 3 answer cancel|menu 文件/关闭
fquitno    form keep 3 -
quityes    code save 2 -
fquityes   form save 2 -
TABLE
)
form_text() {  # the form of road $1, as UTF-8
  printf '<LanguageType = 2>\r\n窗口 窗口1<类型=2/*重叠式窗口*/,标题="窗口1",边框=1,客户区风格=0,背景类型=0,坐标X=20,坐标Y=20,宽度=480,高度=380>\r\n{\r\n    层 第一层\r\n    {\r\n        控件 按钮1<类型=3/*按钮*/,标题="按钮%s",坐标X=40,坐标Y=30,宽度=60,高度=30>\r\n    }\r\n}' "$1"
}
# One file per road, in GBK; the untouched copies in orig/.
while read -r road kind _; do
  if [ "$kind" = code ]; then
    printf '// 说明 %s\r\n整数 x;\r\n' "$road" | iconv -f UTF-8 -t GBK >"$sr/docs/$road.zmp"
    cp "$sr/docs/$road.zmp" "$sr/orig/"
  else
    form_text "$road" | iconv -f UTF-8 -t GBK >"$sr/docs/$road.zfl"
    cp "$sr/docs/$road.zfl" "$sr/orig/"
  fi
done <<<"$roads"
file_of() { [ "$2" = code ] && echo "$1.zmp" || echo "$1.zfl"; }

# open_edit ROAD KIND: the file opened by Ctrl+O and edited; what the
# editor shows dumped as shown-ROAD.txt.
open_edit() {
  echo "key Ctrl+O"
  echo "wait 800"
  echo "file-dialog $(w "docs/$(file_of "$1" "$2")")"
  echo "wait 1200"
  if [ "$2" = code ]; then
    echo "key Ctrl+End Enter"
    echo "type 改 $1"
    echo "dump $(w "shown-$1.txt")"
  else
    echo "form-prop-type 外观/标题 改$1"
    echo "wait 300"
    echo "form-dump $(w "shown-$1.txt")"
  fi
}
steps_of() {  # ROAD STEPS: the road's steps, one a line (@new: a new file's name)
  local steps=${2//@new/$(w "docs/$1-new.zmp")}
  echo "${steps//|/$'\n'}"
}
for session in 1 3; do
{
  echo "wait 1500"
  echo "window-size 1280 1024"
  while read -r road kind _ start steps; do
    [ "$start" = $session ] || continue
    open_edit "$road" "$kind"
    [ "$steps" = - ] && continue
    steps_of "$road" "$steps"
    echo "wait 500"
    echo "documents-dump $(w "left-$road.txt")"
  done <<<"$roads"
  # The quit, answered 取消: the frame stays with every document; then 否.
  echo "real-boxes on"
  echo "quit"
  echo "wait 800"
  echo "screenshot-dialog $(w quit-question-$session.bmp)"
  echo "modal-click 2"
  echo "wait 800"
  echo "documents-dump $(w left-quitcancel-$session.txt)"
  echo "screenshot $(w quit-cancelled-$session.bmp)"
  echo "real-boxes off"
  echo "answer no"
  echo "quit"
} >"$sr/roads$session.script"
done
{
  echo "wait 1500"
  while read -r road kind _ start _; do
    [ "$start" = 2 ] && open_edit "$road" "$kind"
  done <<<"$roads"
  echo "answer yes"
  echo "quit"
} >"$sr/quit.script"
sr_run() {  # NAME: ZLIDE.exe with the script $sr/NAME.script
  (cd "$sr/docs" && ZLIDE_TEST_SCRIPT="$(w "$1.script")" timeout 200 "$WINE" "$sr/app/ZLIDE.exe" \
     >"$sr/$1.stdout" 2>&1)
}
sr_run roads1; roads1_code=$?
sr_run roads3; roads3_code=$?
sr_run quit; quit_code=$?
for b in "$sr"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
for s in roads1 roads3 quit; do
  if [ -f "$sr/$s.script.log" ] && ! grep -q FAIL "$sr/$s.script.log" && grep -q '^STEP quit' "$sr/$s.script.log"; then
    ok "ZLIDE save roads: every step of the $s start ran through the menus, keys and toolbar"
  else
    fail "ZLIDE save roads: the $s start: $(grep FAIL "$sr/$s.script.log" 2>/dev/null | head -n 4 | tr '\n' '|')"
  fi
done
[ $roads1_code -eq 0 ] && [ $roads3_code -eq 0 ] && [ $quit_code -eq 0 ] && ok "ZLIDE save roads: the starts ended by their quit" ||
  fail "ZLIDE save roads: the starts ended with $roads1_code, $roads3_code and $quit_code (124: still running at the limit)"

# disk_vs_shown ROAD KIND FILE: "same" when FILE (GBK) holds what the
# editor showed, else what differs.
disk_vs_shown() {
  python3 - "$sr/shown-$1.txt" "$3" "$2" <<'PY'
import re, sys
shown_file, disk_file, kind = sys.argv[1:]
try:
    shown = open(shown_file, encoding='utf-8').read()
    disk = open(disk_file, 'rb').read().decode('gbk')
except (OSError, UnicodeDecodeError) as e:
    print(e); sys.exit()
if kind == 'code':
    m = re.search(r'^text=(.*)$', shown, re.M)
    text = m.group(1).replace('\\r', '\r').replace('\\n', '\n') if m else None
    print('same' if text == disk else 'shown %r, on disk %r' % (text, disk))
else:
    controls = re.findall(r'^  control (\S+) type=\d+ .* caption=(.*?) handle=', shown, re.M)
    missing = [n for n, c in controls if '控件 %s<' % n not in disk or not re.search(
        r'控件 %s<[^>]*标题="%s"' % (re.escape(n), re.escape(c)), disk)]
    print('same' if controls and not missing else 'shown %r, on disk %r' % (controls, disk))
PY
}
saved=""; kept=""
while read -r road kind what start _; do
  file=$(file_of "$road" "$kind")
  disk=$sr/docs/$file
  [ "$road" = saveas ] && disk=$sr/docs/$road-new.zmp
  case $what in
    save)
      r=$(disk_vs_shown "$road" "$kind" "$disk")
      if [ "$r" = same ]; then saved="$saved $road"; else fail "ZLIDE save road $road: $r"; fi
      ;;
    keep | kept)
      if cmp -s "$disk" "$sr/orig/$file"; then kept="$kept $road"; else
        fail "ZLIDE save road $road: the file changed: $(iconv -f GBK -t UTF-8 "$disk" | head -c 300)"; fi
      ;;
  esac
  # The roads taken in the session leave the document saved (or, for
  # 取消, open and modified); the others close it.
  left=$sr/left-$road.txt
  [ -f "$left" ] || continue
  doc=$(grep -F "title=$file " "$left")
  case $road in
    saveas) doc=$(grep -F "title=$road-new.zmp " "$left") ;;
  esac
  case $road in
    close* | fclose*) want= ;;
    *) want='modified=0' ;;
  esac
  [ "$what" = kept ] && want='modified=1'
  if { [ -z "$want" ] && [ -z "$doc" ]; } || { [ -n "$want" ] && [[ $doc == *" $want"* ]]; }; then
    :
  else
    fail "ZLIDE save road $road: the document after it: '${doc:-closed}' (${want:-closed} wanted)"
  fi
done <<<"$roads"
[ -n "$saved" ] && ok "ZLIDE save roads:$saved: on disk, in GBK, is what the editor showed"
[ -n "$kept" ] && ok "ZLIDE save roads:$kept: the file is as it was"
if cmp -s "$sr/docs/saveas.zmp" "$sr/orig/saveas.zmp"; then
  ok "ZLIDE save roads: Save As leaves the file it came from as it was"
else
  fail "ZLIDE save roads: Save As changed the file it came from"
fi
# 取消 to the quit's question kept the frame and every document.
for road in closecncl:1 quitcncl:1 quitno:1 fclosecncl:3 fquitno:3; do
  session=${road#*:}
  road=${road%:*}
  left=$sr/left-quitcancel-$session.txt
  if grep -qF "title=$(file_of "$road" "$( [ "${road:0:1}" = f ] && echo form || echo code)") modified=1" "$left" 2>/dev/null; then
    ok "ZLIDE save roads: after 取消 to the quit's question, $road is still open and modified"
  else
    fail "ZLIDE save roads: after 取消 to the quit's question: $(grep '^document' "$left" 2>/dev/null | tr '\n' '|')"
  fi
done
# In each start: three closes of a modified document, the cancelled quit's
# question and the last quit's.
for session in 1 3; do
  if [ "$(grep -c '^MESSAGEBOX ' "$sr/roads$session.script.log" 2>/dev/null)" = 5 ]; then
    ok "ZLIDE save roads: start $session asks once for each close of a modified document, once for each quit"
  else
    fail "ZLIDE save roads: the questions asked in start $session: $(grep '^MESSAGEBOX ' "$sr/roads$session.script.log" 2>/dev/null | tr '\n' '|')"
  fi
done
zlide_windows "$sr" "ZLIDE save roads"
