# ZLIDE's saves of a project file that another program changed while the
# solution is open (after ZLIDE read it, this check rewrites Hello.zpr as a
# version-control update would: another project name and an element of its
# own). 属性 closed with OK, a save the user asked for, asks the code
# editor's question in a real box; answered 否, the other program's file
# stays. F7 then saves the build's record unasked: the file stays as the
# other program left it and the build output says so, as does the close.
# A second start: the same change, 属性 answered 是 writes ZLIDE's name
# back and keeps the other program's element.
. "$repo/scripts/wine-smoke.d/zlide.common"
if [ ! -f "$ZT_WS" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe is not built"
  return 0
fi
dq=$work/zlide-disk-question
zlide_setup "$dq" "the disk-question check" || return 0
app=$dq/app
mkdir -p "$dq/cwd"
zlide_tools "$app"
if ! run "$dq/sln.out" "$ZT_WS" new-solution "$(winpath "$dq/cwd")" S ||
   ! run "$dq/proj.out" "$ZT_WS" new-project "$(winpath "$dq/cwd/S/S.zsl")" Hello 102; then
  fail "ZLIDE disk question: zt_ws.exe could not make the solution: $(head -n 3 "$dq/sln.out" "$dq/proj.out")"
  return 0
fi
H=$dq/cwd/S/Hello
mkdir -p "$H/代码"
printf '.包含文本 <*kernel32.zmh>\r\n主函数 入口()\r\n{\r\n    ExitProcess(7);\r\n}\r\n' | iconv -f UTF-8 -t GBK >"$H/代码/a.zmp"
# The other program: once ZLIDE has shown the tree (the marker MARK is
# written), Hello.zpr gets another name and an element of its own; a copy
# of what it wrote is kept in COPY.
other_program() {  # MARK COPY
  local i
  for i in $(seq 1 900); do [ -f "$1" ] && break; sleep 0.1; done
  python3 - "$H/Hello.zpr" "$2" <<'PY'
import sys
text = open(sys.argv[1], 'rb').read().decode('gbk')
text = text.replace('<工程名称>Hello</工程名称>', '<工程名称>其他程序的名称</工程名称>', 1)
end = text.rindex('</')
text = text[:end] + '<OtherProgram>kept</OtherProgram>\n' + text[end:]
data = text.encode('gbk')
open(sys.argv[1], 'wb').write(data)
open(sys.argv[2], 'wb').write(data)
PY
}
cat >"$dq/no.script" <<SCRIPT
wait-for tree /Hello
window-size 1280 1024
dump $(winpath "$dq/opened-no.txt")
wait 5000
real-boxes on
tree-rclick /Hello
popup 属性
wait-for dialog
modal-press 1
wait-for box 其他程序修改
screenshot-dialog $(winpath "$dq/question.bmp")
modal-click 7
wait-for no-box
real-boxes off
key F7
wait-for no-build
dump $(winpath "$dq/built.txt")
screenshot $(winpath "$dq/built.bmp")
quit
SCRIPT
cat >"$dq/yes.script" <<SCRIPT
wait-for tree /Hello
dump $(winpath "$dq/opened-yes.txt")
wait 5000
answer yes
tree-rclick /Hello
popup 属性
wait-for dialog
modal-press 1
wait-for no-dialog
wait 300
quit
SCRIPT
dq_run() {  # NAME WHAT: ZLIDE.exe on S.zsl with NAME.script while the other program changes Hello.zpr
  other_program "$dq/opened-$1.txt" "$dq/other-$1.zpr" &
  local other=$!
  (cd "$dq/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$dq/$1.script")" timeout 150 "$WINE" "$app/ZLIDE.exe" \
     "$(winpath "$dq/cwd/S/S.zsl")" >"$dq/$1.stdout" 2>&1)
  wait "$other"
  if [ -f "$dq/$1.script.log" ] && ! grep -q FAIL "$dq/$1.script.log" && grep -q '^STEP quit' "$dq/$1.script.log"; then
    ok "ZLIDE disk question: $2"
  else
    fail "ZLIDE disk question: $2: $(grep FAIL "$dq/$1.script.log" 2>/dev/null | head -n 3) (last: $(tail -n 1 "$dq/$1.script.log" 2>/dev/null))"
  fi
}
cp "$H/Hello.zpr" "$dq/hello-before.zpr"
dq_run no "属性 answered 否, F7 and the close ran through the tree's menu, the box and the key"
n=$(grep -c '这个文件在打开后已经被其他程序修改' "$dq/no.script.log" 2>/dev/null)
[ "${n:-0}" -eq 1 ] && grep -qF "$(winpath "$H/Hello.zpr")" "$dq/no.script.log" &&
  ok "ZLIDE disk question: 属性 asks the code editor's question once, naming Hello.zpr" ||
  fail "ZLIDE disk question: the question was asked ${n:-0} times: $(grep MESSAGEBOX "$dq/no.script.log" | head -n 3)"
if [ -f "$dq/other-no.zpr" ] && cmp -s "$H/Hello.zpr" "$dq/other-no.zpr"; then
  ok "ZLIDE disk question: after 否, F7 and the close Hello.zpr is the other program's, byte for byte"
else
  fail "ZLIDE disk question: Hello.zpr is not what the other program wrote: $(iconv -f GBK -t UTF-8 "$H/Hello.zpr" | grep -E '工程名称|OtherProgram')"
fi
if sed -n '/^\[output\]/,/^\[messages\]/p' "$dq/built.txt" 2>/dev/null | grep -q '工程文件 .*Hello.zpr 没有保存：.*其他程序修改'; then
  ok "ZLIDE disk question: F7's output says the build record was not written over the other program's change"
else
  fail "ZLIDE disk question: F7's output: $(sed -n '/^\[output\]/,/^\[messages\]/p' "$dq/built.txt" 2>/dev/null | head -n 8 | tr '\n' '|')"
fi
grep -q 'MESSAGEBOX.*Hello.zpr 没有保存：.*其他程序修改' "$dq/no.script.log" 2>/dev/null &&
  ok "ZLIDE disk question: the close tells that Hello.zpr was not saved over the other program's change" ||
  fail "ZLIDE disk question: no box at the close about Hello.zpr"
# The second start reads the project as it was before the first.
cp "$dq/hello-before.zpr" "$H/Hello.zpr"
dq_run yes "属性 answered 是 ran through the tree's menu"
zpr=$(iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null)
if grep -qF '<工程名称>Hello</工程名称>' <<<"$zpr" && grep -qF '<OtherProgram>kept</OtherProgram>' <<<"$zpr"; then
  ok "ZLIDE disk question: after 是 Hello.zpr holds ZLIDE's name and keeps the other program's element"
else
  fail "ZLIDE disk question: after 是 Hello.zpr: $(grep -E '工程名称|OtherProgram' <<<"$zpr" | tr '\n' '|')"
fi
for b in "$dq"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
zlide_windows "$dq" "ZLIDE disk question"
