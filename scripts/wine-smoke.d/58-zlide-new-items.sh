# ZLIDE.exe's new-solution dialog and the solution tree after Save As,
# driven through the menus and the tree's popup menu, with waits for the
# dialogs and tree items instead of fixed pauses: on a first run (no folder
# history) 文件/新建方案 offers an existing folder, not an empty path box; a
# path box emptied by hand is refused with its message; the new solution's
# file is read by zt_ws.exe at once (before a project is added or the
# solution closed); a code file saved with 文件/另存为 into a project's
# folder shows in the tree without 刷新, and one saved outside the projects
# does not.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe or SciLexer.dll is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-smoke: SKIPPED: the ZLIDE new-item checks need an X display"
  return 0
fi
wine_wait
n=$work/zlide-new-items
rm -rf "$n"
app=$n/app
mkdir -p "$app/zml/config" "$n/cwd"
cp "$zlide" "$scidll" "$app/"
cp "$repo/ide/scilexer/config/zml/"*.zhc "$app/zml/config/"
cp -r "$repo/ide/scilexer/config/zml/Template" "$app/zml/"
# A first run: no folder history in the prefix's registry.
"$WINE" reg delete 'HKCU\Software\应用程序向导生成的本地应用程序\ZLIDE\FolderHistory' /f >/dev/null 2>&1
new_run() {  # NAME: ZLIDE.exe with the script $n/NAME.script
  (cd "$n/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$n/$1.script")" timeout 120 "$WINE" "$app/ZLIDE.exe" \
     >"$n/$1.stdout" 2>&1)
}
nhas() {  # FILE TEXT CHECK
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "ZLIDE new items: $3"; else fail "ZLIDE new items: $3 (no '$2' in $1)"; fi
}
nlacks() {  # FILE TEXT CHECK
  if [ -f "$1" ] && ! grep -qF -- "$2" "$1"; then ok "ZLIDE new items: $3"; else fail "ZLIDE new items: $3 ('$2' in $1)"; fi
}
steps_ran() {  # NAME CHECK
  # Every step ran (the last one, quit, is in the log) and none failed.
  if [ -f "$n/$1.script.log" ] && ! grep -q FAIL "$n/$1.script.log" && grep -q '^STEP quit' "$n/$1.script.log"; then
    ok "ZLIDE new items: $2"
  else
    fail "ZLIDE new items: $2: $(grep FAIL "$n/$1.script.log" 2>/dev/null | head -n 3) (last: $(tail -n 1 "$n/$1.script.log" 2>/dev/null))"
  fi
}
cwd_w=$(winpath "$n/cwd")
S=$n/cwd/S
cat >"$n/solution.script" <<SCRIPT
menu 文件/新建方案
wait-for dialog
dlg-dump $(winpath "$n/first.txt")
screenshot-dialog $(winpath "$n/first.bmp")
dlg-text 1009
dlg-text 1005 S
dlg-ok
dlg-dump $(winpath "$n/refused.txt")
dlg-text 1009 $cwd_w
dlg-ok
wait-for no-dialog
dump $(winpath "$n/created.txt")
quit
SCRIPT
new_run solution
steps_ran solution "the new solution's steps ran"
first_path=$(sed -n 's/^path=//p' "$n/first.txt" 2>/dev/null)
if [ -n "$first_path" ]; then
  ok "ZLIDE new items: a first 新建方案 offers the folder $first_path"
else
  fail "ZLIDE new items: a first 新建方案 leaves the path box empty"
fi
nhas "$n/first.txt" 'name=默认方案' "the dialog names 默认方案"
nhas "$n/created.txt" '方案文件路径不能为空' "an emptied path box is refused with 方案文件路径不能为空"
nhas "$n/refused.txt" 'dialog=添加新项' "the dialog stays open after the refusal"
nhas "$n/created.txt" '解决方案-"S"' "the new solution is in the tree"
if [ -f "$S/S.zsl" ] && run "$n/show.out" "$ZT_WS" show "$(winpath "$S/S.zsl")"; then
  ok "ZLIDE new items: zt_ws.exe reads the new solution file while it is open"
else
  fail "ZLIDE new items: zt_ws.exe refuses the new S.zsl: $(head -n 3 "$n/show.out" 2>/dev/null)"
fi

# Save As into a project's folder, and outside the projects.
if ! run "$n/proj.out" "$ZT_WS" new-project "$(winpath "$S/S.zsl")" Hello 102; then
  fail "ZLIDE new items: zt_ws.exe could not add a project: $(head -n 3 "$n/proj.out")"
  return 0
fi
mkdir -p "$S/Hello/代码"
printf '//a\r\n' >"$S/Hello/代码/a.zmp"
cat >"$n/saveas.script" <<SCRIPT
wait-for tree /Hello/代码/a.zmp
tree-dblclick /Hello/代码/a.zmp
menu 文件/另存为
file-dialog $(winpath "$S/Hello/代码/b.zmp")
wait-for tree /Hello/代码/b.zmp
menu 文件/另存为
file-dialog $(winpath "$S/Hello/top.zmp")
wait-for tree /Hello/top.zmp
menu 文件/另存为
file-dialog $(winpath "$n/cwd/outside.zmp")
dump $(winpath "$n/saved.txt")
screenshot $(winpath "$n/saved.bmp")
quit
SCRIPT
(cd "$n/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$n/saveas.script")" timeout 120 "$WINE" "$app/ZLIDE.exe" \
   "$(winpath "$S/S.zsl")" >"$n/saveas.stdout" 2>&1)
steps_ran saveas "文件/另存为 into the project's folders shows each file in the tree"
[ -f "$S/Hello/代码/b.zmp" ] && ok "ZLIDE new items: 另存为 wrote 代码\\b.zmp" || fail "ZLIDE new items: no 代码\\b.zmp"
nhas "$n/saved.txt" '    b.zmp [kind 4' "b.zmp stands below 代码"
nhas "$n/saved.txt" '  top.zmp [kind 4' "top.zmp stands below the project"
nlacks "$n/saved.txt" 'outside.zmp [kind' "a file saved outside the projects is not added"
# A file dragged with the mouse onto a folder: the button held a while
# before the mouse moves (a drag starts only after a minimum press), the
# item's drag image with its hot spot at (8, 8) follows the mouse, the folder
# under it becomes the drop target, and the release moves the file.
cat >"$n/drag.script" <<SCRIPT
wait-for tree /Hello/top.zmp
tree-press /Hello/top.zmp
wait 250
tree-move-to /Hello/代码
tree-move-to /Hello/代码
dump $(winpath "$n/dragging.txt")
screenshot $(winpath "$n/dragging.bmp")
tree-release
wait-for tree /Hello/代码/top.zmp
dump $(winpath "$n/dropped.txt")
quit
SCRIPT
(cd "$n/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$n/drag.script")" timeout 120 "$WINE" "$app/ZLIDE.exe" \
   "$(winpath "$S/S.zsl")" >"$n/drag.stdout" 2>&1)
steps_ran drag "a mouse drag of a file onto a folder ran"
nhas "$n/dragging.txt" 'dragging=1 image=1 hotspot=8,8 item=top.zmp target=代码' \
  "while dragging, the item's drag image has its hot spot at (8, 8) and the folder is the drop target"
[ -f "$S/Hello/代码/top.zmp" ] && [ ! -e "$S/Hello/top.zmp" ] &&
  ok "ZLIDE new items: the drop moved top.zmp into 代码 on disk" || fail "ZLIDE new items: the drop did not move top.zmp"
nhas "$n/dropped.txt" 'dragging=0 image=0' "the release ends the drag and removes its image"
for shot in first saved dragging; do
  [ -f "$n/$shot.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$n/$shot.bmp" "$n/$shot.png" 2>/dev/null
done
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$n" "ZLIDE new items"
