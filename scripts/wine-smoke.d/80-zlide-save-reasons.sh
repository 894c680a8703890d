# ZLIDE's refusals name the file and the system's reason, once, and the
# saves and renames a person makes in the window reach every file they
# touch; driven as a person drives ZLIDE (Ctrl+S, the tree's popup menu,
# the 属性 dialog, F2, a double click) and judged by the boxes and the disk:
# - held open by another program (holdfile.exe, sharing reading only, as an
#   editor holds a file): a code file, a form, a form's companion and a
#   project file are refused as in use; so is a form whose companion is
#   held sharing nothing (it cannot even be read), and a code file held
#   sharing reading, writing and deleting; a read-only project, solution
#   and companion as read-only; every file stays as it was; a form and a
#   code file held sharing nothing do not open, and the box says they are
#   in use;
# - a checkout whose solution and project files are read-only, opened, a
#   code file opened, nothing changed, closed: no box, the files unchanged;
# - F2 renames that change only the letter case: a code file, a form (its
#   companion follows) and a companion (its form follows): the files carry
#   the new spelling and the tree says so, no box;
# - a new form's first save: its companion shows in the tree at once and
#   opens from there with a double click.
# Screenshots in $work/reasons/. Cost: about 60 s (four ZLIDE starts).
. "$repo/scripts/wine-smoke.d/zlide.common"
HOLDFILE=$build/tests/wine/holdfile/holdfile.exe
if [ ! -f "$ZT_WS" ] || [ ! -f "$build/zml/zfl.dll" ] || [ ! -f "$HOLDFILE" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe, zfl.dll or holdfile.exe is not built"
  return 0
fi
sr=$work/reasons
zlide_setup "$sr" "the save reasons check" || return 0
app=$sr/app
zlide_tools "$app"
w() { winpath "$sr/$1"; }
sr_gbk() { iconv -f UTF-8 -t GBK; }
# the boxes a start showed, one line each (a box's further lines joined)
sr_boxes() {
  [ -f "$1" ] && awk '/^MESSAGEBOX/ { if (b != "") print b; b = $0; next }
    /^[A-Z][A-Za-z_-]+( |$)/ { if (b != "") print b; b = ""; next }
    { if (b != "") b = b " / " $0 }
    END { if (b != "") print b }' "$1" | tr -d '\r'
}
# sr_start NAME WHAT [ARGS]: ZLIDE.exe in cwd-NAME with NAME.script; the script ran to its quit
sr_start() {
  local name=$1 what=$2
  shift 2
  (cd "$sr/cwd-$name" && ZLIDE_TEST_SCRIPT="$(w "$name.script")" timeout 150 "$WINE" "$app/ZLIDE.exe" "$@" \
     >"$sr/$name.stdout" 2>&1)
  if [ -f "$sr/$name.script.log" ] && ! grep -q '^FAIL' "$sr/$name.script.log" &&
     grep -q '^STEP quit' "$sr/$name.script.log"; then
    ok "save reasons: $what"
  else
    fail "save reasons: $what: $(grep '^FAIL' "$sr/$name.script.log" 2>/dev/null | head -n 3) (last: $(tail -n 1 "$sr/$name.script.log" 2>/dev/null))"
  fi
}
# sr_solution NAME PROJECTS...: a solution S in cwd-NAME made by zt_ws.exe
sr_solution() {
  local d=$sr/cwd-$1 p
  shift
  mkdir -p "$d"
  run "$d.sln.out" "$ZT_WS" new-solution "$(winpath "$d")" S || return 1
  for p; do run "$d.$p.out" "$ZT_WS" new-project "$(winpath "$d/S/S.zsl")" "$p" 102 || return 1; done
}
# a form NAME.zfl with a handled event and its companion NAME.zmh holding the user's code
sr_form() {
  printf '<LanguageType = 2>\r\n窗口 窗口1<类型=2,标题="旧标题",边框=1,客户区风格=0,背景类型=0,坐标X=10,坐标Y=10,宽度=300,高度=200>\r\n{\r\n    事件映射<0x00000001,窗口1_创建>\r\n    层 第一层\r\n    {\r\n    }\r\n}\r\n' | sr_gbk >"$1.zfl"
  printf '函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    // 用户的代码\r\n    整数32 用户值 = 42;\r\n    返回 用户值;\r\n}\r\n函数 添加界面描述事件处理函数()\r\n{\r\n    界面_添加函数(&"窗口1_创建",窗口1_创建);\r\n}\r\n' | sr_gbk >"$1.zmh"
}
# sr_judge LOG FILE REASON WHAT: one box names FILE and says REASON
sr_judge() {
  local b n
  b=$(sr_boxes "$1" | grep -F "$2")
  n=$(grep -c . <<<"$b")
  if [ -n "$b" ] && [ "$n" -eq 1 ] && grep -q "$3" <<<"$b"; then
    ok "save reasons: $4: one box names ${2##*\\} and says $3"
  else
    fail "save reasons: $4: $n box(es) naming ${2##*\\}, not one saying $3: $(head -n 2 <<<"$b")"
  fi
}

# --- held open and read-only ---------------------------------------------
if ! sr_solution held A B; then
  fail "save reasons: zt_ws.exe could not make the solution"
  return 0
fi
S=$sr/cwd-held/S
F=$sr/cwd-held/f
mkdir -p "$F"
printf '// iu old\r\n' >"$F/iu.zmp"
printf '// iua old\r\n' >"$F/iua.zmp"
printf '// xu old\r\n' >"$F/xu.zmp"
sr_form "$F/iuf"; sr_form "$F/iuc"; sr_form "$F/roc"; sr_form "$F/xc"; sr_form "$F/xf"
chmod 444 "$S/B/B.zpr" "$S/S.zsl" "$F/roc.zmh"
cp -a "$sr/cwd-held" "$sr/before-held"
cat >"$sr/held.script" <<SCRIPT
wait-for tree /A
window-size 1280 1024
answer no
open $(winpath "$F/iu.zmp")
wait-for tab iu.zmp
open $(winpath "$F/iuf.zfl")
wait-for tab iuf.zfl
open $(winpath "$F/iuc.zfl")
wait-for tab iuc.zfl
open $(winpath "$F/roc.zfl")
wait-for tab roc.zfl
open $(winpath "$F/xc.zfl")
wait-for tab xc.zfl
open $(winpath "$F/iua.zmp")
wait-for tab iua.zmp
open $(winpath "$F/xf.zfl")
wait 800
open $(winpath "$F/xu.zmp")
wait 800
tab-click iua.zmp
wait-for active iua.zmp
key Ctrl+End
type // typed
key Ctrl+S
wait 800
tab-click iu.zmp
wait-for active iu.zmp
key Ctrl+End
type // typed
key Ctrl+S
wait 800
screenshot $(w held-code.bmp)
tab-click iuf.zfl
wait-for active iuf.zfl
wait 600
form-activate 窗口1
form-prop-type 外观/标题 占用中
wait 400
key Ctrl+S
wait 800
tab-click iuc.zfl
wait-for active iuc.zfl
wait 600
form-activate 窗口1
form-prop-type 外观/标题 伴随占用
wait 400
key Ctrl+S
wait 800
tab-click roc.zfl
wait-for active roc.zfl
wait 600
form-activate 窗口1
form-prop-type 外观/标题 只读伴随
wait 400
key Ctrl+S
wait 800
tab-click xc.zfl
wait-for active xc.zfl
wait 600
form-activate 窗口1
form-prop-type 外观/标题 独占伴随
wait 400
key Ctrl+S
wait 800
screenshot $(w held-exclusive.bmp)
documents-dump $(w held-docs.txt)
tree-rclick /A
popup 属性
wait-for dialog
modal-press 1
wait 1200
tree-rclick /B
popup 属性
wait-for dialog
modal-press 1
wait 1200
tree-rclick /B
popup 移除工程
wait 1200
screenshot $(w held-end.bmp)
quit
SCRIPT
rm -f "$sr/stop"
(cd "$sr" && exec timeout 200 "$WINE" "$HOLDFILE" "$(w stop)" "$(winpath "$F/iu.zmp")" "$(winpath "$F/iuf.zfl")" \
   "$(winpath "$F/iuc.zmh")" "$(winpath "$S/A/A.zpr")" -a "$(winpath "$F/iua.zmp")" \
   -x "$(winpath "$F/xc.zmh")" "$(winpath "$F/xf.zfl")" "$(winpath "$F/xu.zmp")" >"$sr/holdfile.out" 2>&1) &
holder=$!
for i in $(seq 1 300); do grep -q holding "$sr/holdfile.out" 2>/dev/null && break; sleep 0.2; done
if grep -q 'holding 8' "$sr/holdfile.out"; then
  sr_start held "eight files held open by another program, opened, saved through Ctrl+S and 属性 ▸ OK" "$(winpath "$S/S.zsl")"
else
  fail "save reasons: holdfile.exe did not hold the files: $(head -n 2 "$sr/holdfile.out")"
fi
touch "$sr/stop"
wait "$holder" 2>/dev/null
L=$sr/held.script.log
sr_judge "$L" "$(winpath "$F/iu.zmp")" '正被其他程序使用' "a code file held open"
sr_judge "$L" "$(winpath "$F/iuf.zfl")" '正被其他程序使用' "a form held open"
sr_judge "$L" "$(winpath "$F/iuc.zmh")" '正被其他程序使用' "a companion held open"
sr_judge "$L" "$(winpath "$F/xc.zmh")" '正被其他程序使用' "a companion held sharing nothing"
sr_judge "$L" "$(winpath "$F/iua.zmp")" '正被其他程序使用' "a code file held sharing reading, writing and deleting"
sr_judge "$L" "$(winpath "$F/xf.zfl")" '正被其他程序使用' "opening a form held sharing nothing"
sr_judge "$L" "$(winpath "$F/xu.zmp")" '正被其他程序使用' "opening a code file held sharing nothing"
grep -a 'xc\.zfl' "$sr/held-docs.txt" 2>/dev/null | grep -q 'modified=1' &&
  ok "save reasons: the form whose companion could not be read stays modified" ||
  fail "save reasons: after the refused save: $(grep -a 'xc\.zfl' "$sr/held-docs.txt" 2>/dev/null)"
sr_judge "$L" "$(winpath "$S/A/A.zpr")" '正被其他程序使用' "a project file held open"
sr_judge "$L" "$(winpath "$S/B/B.zpr")" '文件是只读的' "a read-only project file"
sr_judge "$L" "$(winpath "$S/S.zsl")" '文件是只读的' "a read-only solution file"
sr_judge "$L" "$(winpath "$F/roc.zmh")" '文件是只读的' "a read-only companion"
changed=""
for x in f/iu.zmp f/iua.zmp f/xu.zmp f/iuf.zfl f/iuc.zfl f/iuc.zmh f/roc.zfl f/roc.zmh f/xc.zfl f/xc.zmh f/xf.zfl \
         f/xf.zmh S/A/A.zpr S/B/B.zpr S/S.zsl; do
  cmp -s "$sr/cwd-held/$x" "$sr/before-held/$x" || changed="$changed $x"
done
[ -z "$changed" ] && ok "save reasons: every refused file stays as it was" ||
  fail "save reasons: refused saves changed:$changed"
chmod -R u+w "$sr/cwd-held" "$sr/before-held"

# --- a read-only checkout opened and closed --------------------------------
if sr_solution ro A B; then
  S=$sr/cwd-ro/S
  mkdir -p "$S/A/代码"
  printf '主函数 入口()\r\n{\r\n}\r\n' | sr_gbk >"$S/A/代码/main.zmp"
  chmod 444 "$S/A/A.zpr" "$S/B/B.zpr" "$S/S.zsl"
  cp -a "$S" "$sr/before-ro"
  cat >"$sr/ro.script" <<SCRIPT
wait-for tree /A
window-size 1280 1024
tree-dblclick /A/代码/main.zmp
wait-for active main.zmp
wait 800
quit
SCRIPT
  sr_start ro "a read-only checkout opened, a code file opened through the tree, closed" "$(winpath "$S/S.zsl")"
  n=$(sr_boxes "$sr/ro.script.log" | grep -c .)
  [ "$n" -eq 0 ] && ok "save reasons: closing an unchanged read-only checkout shows no box" ||
    fail "save reasons: closing an unchanged read-only checkout showed $n box(es): $(sr_boxes "$sr/ro.script.log" | head -n 3)"
  changed=""
  for x in A/A.zpr B/B.zpr S.zsl; do cmp -s "$S/$x" "$sr/before-ro/$x" || changed="$changed $x"; done
  [ -z "$changed" ] && ok "save reasons: the read-only checkout's files are unchanged" ||
    fail "save reasons: the read-only checkout's files changed:$changed"
  chmod -R u+w "$sr/cwd-ro" "$sr/before-ro"
else
  fail "save reasons: zt_ws.exe could not make the read-only checkout"
fi

# --- renames that change only the letter case -------------------------------
if sr_solution case A; then
  C=$sr/cwd-case/S/A/代码
  mkdir -p "$C"
  printf '// a\r\n' >"$C/abc.zmp"
  sr_form "$C/pq"; sr_form "$C/p5"
  cp "$C/pq.zmh" "$sr/pq-code.zmh"
  cat >"$sr/case.script" <<SCRIPT
wait-for tree /A
window-size 1280 1024
tree-click /A/代码/abc.zmp
key F2
wait-for label-edit
type-focus ABC.zmp
key Enter
wait 800
tree-click /A/代码/pq.zfl
key F2
wait-for label-edit
type-focus PQ.zfl
key Enter
wait 800
tree-click /A/代码/p5.zmh
key F2
wait-for label-edit
type-focus P5.zmh
key Enter
wait 800
dump $(w case-tree.txt)
screenshot $(w case.bmp)
answer no
quit
SCRIPT
  sr_start case "F2 on a code file, a form and a companion, each given another letter case" "$(winpath "$sr/cwd-case/S/S.zsl")"
  listed=$(ls "$C" | tr '\n' ' ')
  for want in ABC.zmp PQ.zfl PQ.zmh P5.zfl P5.zmh; do
    if ls "$C" | grep -qx "$want" && grep -q "$want" "$sr/case-tree.txt"; then
      ok "save reasons: $want carries the new spelling on disk and in the tree"
    else
      fail "save reasons: $want: on disk $listed; the tree: $(grep -aoiE '(abc\.zmp|pq\.z..|p5\.z..)' "$sr/case-tree.txt" | tr '\n' ' ')"
    fi
  done
  for gone in abc.zmp pq.zfl pq.zmh p5.zfl p5.zmh; do
    if ls "$C" | grep -qx "$gone"; then fail "save reasons: the old spelling $gone is still on disk"; fi
  done
  cmp -s "$C/PQ.zmh" "$sr/pq-code.zmh" && ok "save reasons: the renamed companion keeps the user's code" ||
    fail "save reasons: PQ.zmh is not the companion as it was"
  n=$(sr_boxes "$sr/case.script.log" | grep -c .)
  [ "$n" -eq 0 ] && ok "save reasons: the case-only renames showed no box" ||
    fail "save reasons: the case-only renames showed $n box(es): $(sr_boxes "$sr/case.script.log" | head -n 3)"
else
  fail "save reasons: zt_ws.exe could not make the solution for the renames"
fi

# --- a new form's first save ------------------------------------------------
mkdir -p "$sr/cwd-new"
C=$sr/cwd-new/S/窗体/代码
cat >"$sr/new.script" <<SCRIPT
wait 1500
window-size 1280 1024
menu 文件/新建方案
wait 800
dlg-text 1009 $(winpath "$sr/cwd-new")
dlg-text 1005 S
dlg-ok
wait 800
tree-rclick
popup 新建工程
wait 800
dlg-select 1
dlg-text 1005 窗体
dlg-ok
wait 1200
tree-select /窗体/代码
key Ctrl+N
wait 600
modal-pick 100 Z界面描述编辑
modal-click 1
wait 1000
menu 添加窗口/重叠式窗口
wait 600
form-click 300 250
wait 300
form-event 事件_窗口_创建 主窗_创建
wait 400
key Ctrl+S
wait 1000
file-dialog $(winpath "$C/主窗.zfl")
wait 1500
dump $(w new-tree.txt)
tree-dblclick /窗体/代码/主窗.zmh
wait-for active 主窗.zmh
screenshot $(w new.bmp)
answer no
quit
SCRIPT
sr_start new "a new form's first save, then a double click on its companion in the tree"
if [ -f "$C/主窗.zmh" ] && grep -q '主窗\.zmh' "$sr/new-tree.txt" 2>/dev/null; then
  ok "save reasons: the new form's companion shows in the tree right after the first save"
else
  fail "save reasons: after the first save: on disk $(ls "$C" 2>/dev/null | tr '\n' ' '); the tree: $(grep -ao '主窗\.z[a-z]*' "$sr/new-tree.txt" 2>/dev/null | tr '\n' ' ')"
fi

for b in "$sr"/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
zlide_windows "$sr" "save reasons"
