# ZLIDE's build follows a folder its project's settings name when the
# folder is dragged with the mouse in the solution explorer: 代码 dropped
# into another folder of the project, the project file names it at its new
# place (saved at once) and F7 compiles its sources from there; the output
# folder dropped into the code folder (the program then lands among the
# sources, replacing nothing of the user's) moves, and the output settings
# follow it; the moved folder renamed with F2, the project names it so and
# F7 still compiles.
# In 属性, a 生成文件名 and a 中间文件目录 typed as full paths inside the
# project are stored as <工程>.\… paths, and 重新生成 writes the objects
# and the program there, no debug data elsewhere.
. "$repo/scripts/wine-smoke.d/zlide.common"
if [ ! -f "$ZT_WS" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe is not built"
  return 0
fi
bm=$work/zlide-build-moves
zlide_setup "$bm" "the build-moves check" || return 0
app=$bm/app
mkdir -p "$bm/cwd"
zlide_tools "$app"
bhas() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE build moves: $3"; else fail "ZLIDE build moves: $3 (no '$2' in $1)"; fi
}
if ! run "$bm/sln.out" "$ZT_WS" new-solution "$(winpath "$bm/cwd")" S ||
   ! run "$bm/proj.out" "$ZT_WS" new-project "$(winpath "$bm/cwd/S/S.zsl")" Hello 102; then
  fail "ZLIDE build moves: zt_ws.exe could not make the solution: $(head -n 3 "$bm/sln.out" "$bm/proj.out")"
  return 0
fi
H=$bm/cwd/S/Hello
mkdir -p "$H/代码" "$H/源" "$H/输出/调试"
printf '.包含文本 <*kernel32.zmh>\r\n主函数 入口()\r\n{\r\n    ExitProcess(7);\r\n}\r\n' | iconv -f UTF-8 -t GBK >"$H/代码/a.zmp"
cat >"$bm/moves.script" <<SCRIPT
wait-for tree /Hello/代码
tree-press /Hello/代码
wait 250
tree-move-to /Hello/源
tree-move-to /Hello/源
tree-release
wait-for tree /Hello/源/代码
key F7
wait-for no-build
dump $(winpath "$bm/built.txt")
tree-press /Hello/输出
wait 250
tree-move-to /Hello/源/代码
tree-move-to /Hello/源/代码
tree-release
wait 500
dump $(winpath "$bm/refused.txt")
screenshot $(winpath "$bm/refused.bmp")
quit
SCRIPT
cat >"$bm/rename.script" <<SCRIPT
wait-for tree /Hello/源/代码
tree-click /Hello/源/代码
key F2
wait 300
type-focus 程序
key Enter
wait-for tree /Hello/源/程序
key F7
wait-for no-build
dump $(winpath "$bm/renamed.txt")
quit
SCRIPT
cat >"$bm/props.script" <<SCRIPT
wait-for tree /Hello
tree-rclick /Hello
popup 属性
wait-for dialog
grid-set 3 1 $(winpath "$H/bin/Hello.exe")
grid-set 3 0 $(winpath "$H/obj")\\
modal-press 1
wait-for no-dialog
menu 生成/重新生成
wait-for no-build
dump $(winpath "$bm/props.txt")
quit
SCRIPT
bm_run() {  # NAME WHAT: ZLIDE.exe on S.zsl with the script NAME.script, every step ran
  (cd "$bm/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$bm/$1.script")" timeout 120 "$WINE" "$app/ZLIDE.exe" \
     "$(winpath "$bm/cwd/S/S.zsl")" >"$bm/$1.stdout" 2>&1)
  if [ -f "$bm/$1.script.log" ] && ! grep -q FAIL "$bm/$1.script.log" && grep -q '^STEP quit' "$bm/$1.script.log"; then
    ok "ZLIDE build moves: $2"
  else
    fail "ZLIDE build moves: $2: $(grep FAIL "$bm/$1.script.log" 2>/dev/null | head -n 3) (last: $(tail -n 1 "$bm/$1.script.log" 2>/dev/null))"
  fi
}
bm_run moves "the drags and F7 ran through the tree and the key"
[ -f "$H/源/代码/a.zmp" ] && [ ! -e "$H/代码" ] && ok "ZLIDE build moves: the drop moved 代码 into 源 on disk" ||
  fail "ZLIDE build moves: 代码 was not moved into 源"
if iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null | grep -qF '<代码目录>&lt;工程&gt;.\源\代码\</代码目录>'; then
  ok "ZLIDE build moves: Hello.zpr names the code folder at its new place, saved at the drop"
else
  fail "ZLIDE build moves: Hello.zpr's code folder: $(iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null | grep 代码目录)"
fi
bhas "$bm/built.txt" 'a.zmp' "F7 compiles a.zmp from the moved folder"
bhas "$bm/built.txt" '---------完成---------' "F7 ends 完成"
# The F7 came before the drop that takes 输出 into the code folder: its
# object went with the folder.
[ -f "$H/源/代码/输出/调试/a.obj" ] && ok "ZLIDE build moves: F7 wrote a.obj" ||
  fail "ZLIDE build moves: no 输出\\调试\\a.obj (looked in 源\\代码\\输出, where the drop took it)"
if grep -q '会覆盖' "$bm/refused.txt" 2>/dev/null; then
  fail "ZLIDE build moves: the output folder dropped into the code folder was refused: $(grep '会覆盖' "$bm/refused.txt" | head -n 1)"
else
  ok "ZLIDE build moves: the output folder dropped into the code folder is not refused"
fi
[ -d "$H/源/代码/输出/调试" ] && [ ! -e "$H/输出" ] && ok "ZLIDE build moves: the drop moved 输出 into the code folder" ||
  fail "ZLIDE build moves: the drop did not move 输出 into the code folder"
if iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null | grep -qF '<调试中间文件输出目录>&lt;工程&gt;.\源\代码\输出\调试\</调试中间文件输出目录>'; then
  ok "ZLIDE build moves: the output settings followed the dropped folder"
else
  fail "ZLIDE build moves: the output settings changed: $(iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null | grep 输出目录)"
fi
bm_run rename "F2 on the moved folder and F7 ran through the tree and the keys"
if iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null | grep -qF '<代码目录>&lt;工程&gt;.\源\程序\</代码目录>'; then
  ok "ZLIDE build moves: F2 on the moved folder: Hello.zpr names it by its new name"
else
  fail "ZLIDE build moves: after F2 the code folder is $(iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null | grep 代码目录)"
fi
if sed -n '/^\[output\]/,/^\[messages\]/p' "$bm/renamed.txt" 2>/dev/null | grep -q '^a.zmp' &&
   sed -n '/^\[output\]/,/^\[messages\]/p' "$bm/renamed.txt" | grep -q -- '---------完成---------'; then
  ok "ZLIDE build moves: F7 after the rename compiles a.zmp from the renamed folder and ends 完成"
else
  fail "ZLIDE build moves: F7 after the rename: $(sed -n '/^\[output\]/,/^\[messages\]/p' "$bm/renamed.txt" 2>/dev/null | head -n 6 | tr '\n' '|')"
fi
bm_run props "属性 with full paths typed, then 重新生成, ran through the menus"
zpr_has() {  # TAG VALUE CHECK
  if iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null | grep -qF "<$1>$2</$1>"; then ok "ZLIDE build moves: $3"
  else fail "ZLIDE build moves: $3: $(iconv -f GBK -t UTF-8 "$H/Hello.zpr" 2>/dev/null | grep "<$1>")"; fi
}
zpr_has 调试执行文件路径 '&lt;工程&gt;.\bin\Hello.exe' "a full 生成文件名 inside the project is stored as <工程>.\bin\Hello.exe"
zpr_has 调试中间文件输出目录 '&lt;工程&gt;.\obj\' "a full 中间文件目录 inside the project is stored as <工程>.\\obj\\"
[ -f "$H/obj/a.obj" ] && ok "ZLIDE build moves: 重新生成 wrote obj\a.obj" || fail "ZLIDE build moves: no obj\a.obj"
[ -f "$H/bin/Hello.exe" ] && ok "ZLIDE build moves: 重新生成 linked bin\Hello.exe" || fail "ZLIDE build moves: no bin\Hello.exe"
bhas "$bm/props.txt" '---------完成---------' "重新生成 ends 完成"
if [ -z "$(find "$bm/cwd" "$app" -maxdepth 1 -name '*.zdb')" ]; then
  ok "ZLIDE build moves: no debug data written into the current or the program's folder"
else
  fail "ZLIDE build moves: debug data outside the project: $(find "$bm/cwd" "$app" -maxdepth 1 -name '*.zdb')"
fi
[ -f "$bm/refused.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$bm/refused.bmp" "$bm/refused.png" 2>/dev/null
zlide_windows "$bm" "ZLIDE build moves"
