# ZLIDE.exe under Xvfb: opens a solution from the command line, shows the
# tree, opens hello.zmp by a double click in the tree (lexer 90, margins,
# "行:1 列:1"), builds it with F7 through ZML.exe and the link recorder
# (the recorded link is replayed natively and the program run under
# zt_run), then a saved syntax error: F7 prints ZML's error line and a
# double click on it moves the caret there. Start-up refusals: no
# SciLexer.dll in the program folder (one in the current folder does not
# count), a project file, a solution named in capitals. The test hook
# (ZLIDE_TEST_SCRIPT) drives the window and dumps its state; screenshots are
# left in $work/zlide/ for people to look at.
zlide=$build/ide/workspace/shell/win32/ZLIDE.exe
scidll=$build/ide/scilexer/SciLexer.dll
if [ ! -f "$zlide" ] || [ ! -f "$scidll" ]; then
  echo "wine-smoke: SKIPPED: ZLIDE.exe or SciLexer.dll is not built"
  return 0
fi
display_wrap=()
if [ -z "${DISPLAY:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    display_wrap=(xvfb-run -a -s "-screen 0 1280x900x24")
  else
    echo "wine-smoke: SKIPPED: ZLIDE checks need an X display or xvfb-run (apt-get install xvfb)"
    return 0
  fi
fi
# Programs left by earlier checks end first.
wine_wait
z=$work/zlide
rm -rf "$z"
app=$z/app
mkdir -p "$app/zml/language" "$app/zml/config" "$app/zasm/config" "$z/cwd"
cp "$zlide" "$scidll" "$app/"
cp "$ZML" "$ZMOUNT_DIR/ZMount.dll" "$app/zml/"
cp "$repo/zml/language/default.zic" "$app/zml/language/"
cp -r "$build/zml/Include" "$app/zml/"
cp "$repo/ide/scilexer/config/zml/syntax_word.zhc" "$app/zml/config/"
cp "$repo/ide/scilexer/config/zasm/syntax_word.zhc" "$app/zasm/config/"
cp "$LINK_RECORDER" "$app/zasm/link.exe"

# zlide_run NAME ARGS...: runs ZLIDE.exe with the script $z/NAME.script from
# the folder $z/cwd; the hook's log is $z/NAME.script.log.
zlide_run() {
  local name=$1
  shift
  (cd "$z/cwd" && ZLIDE_TEST_SCRIPT="Z:${z//\//\\}\\$name.script" timeout 180 "${display_wrap[@]}" \
     "$WINE" "$app/ZLIDE.exe" "$@" >"$z/$name.stdout" 2>&1)
}

cd "$z/cwd" || return 0
if ! run "$z/new.out" "$ZT_WS" new-solution . S || ! run "$z/new.out" "$ZT_WS" new-project 'S\S.zsl' Hello 102; then
  fail "ZLIDE: zt_ws.exe could not make the solution: $(cat "$z/new.out")"
  return 0
fi
sln=$z/cwd/S/S.zsl
src=$z/cwd/S/Hello/代码
cp "$repo/examples/hello.zmp" "$repo/examples/print.zmh" "$src/"
# A .zam file beside the project file (outside the code folder, so that the
# build needs no assembler).
printf '//x\n' | iconv -t GBK >"$z/cwd/S/Hello/t.zam"

# 1. Tree, code view, F7.
cat >"$z/build.script" <<SCRIPT
wait 1500
dump $(winpath "$z/tree.txt")
tree-dblclick /Hello/代码/hello.zmp
wait 800
dump $(winpath "$z/view.txt")
screenshot $(winpath "$z/view.bmp")
key F7
wait-for no-build
dump $(winpath "$z/built.txt")
screenshot $(winpath "$z/built.bmp")
menu 生成/生成
wait-for no-build
dump $(winpath "$z/linked.txt")
pane-rclick 输出 100 40
popup 清除
wait 300
dump $(winpath "$z/cleared.txt")
tree-dblclick /Hello/t.zam
wait 500
dump $(winpath "$z/zam.txt")
quit
SCRIPT
zlide_run build "$(winpath "$sln")"
check_dump() {  # FILE PATTERN TEXT
  if grep -qF -- "$2" "$1" 2>/dev/null; then
    ok "ZLIDE: $3"
  else
    fail "ZLIDE: $3 (no '$2' in $1)"
    # What the build pane held, and the hook's failed steps, for the reader
    # (marked so that a summary of failed lines shows them too).
    sed -n '/^\[output\]/,/^\[messages\]/p' "$1" 2>/dev/null | head -n 20 | sed 's/^/    failed check, build pane: /'
    grep -h FAIL "$z"/*.script.log 2>/dev/null | head -n 5 | sed 's/^/    failed check, hook: /'
  fi
}
check_dump "$z/tree.txt" '解决方案-"S"' "the solution opens from the command line"
check_dump "$z/tree.txt" '    hello.zmp [kind 4' "the tree shows 代码\\hello.zmp"
check_dump "$z/view.txt" 'lexer=90' "hello.zmp opens with lexer 90"
check_dump "$z/view.txt" 'codepage=65001' "the component runs in UTF-8"
check_dump "$z/view.txt" 'margins=16,16,16' "line-number (10 lines at 8 points), symbol and fold margins as the defaults say"
check_dump "$z/view.txt" 'pane2=行:1 列:1' "the status bar shows 行:1 列:1"
check_dump "$z/view.txt" 'focus=Scintilla' "the code view has the focus"
check_dump "$z/view.txt" 'style2=fore:32768 back:16777215' "line comments green on the window colour"
check_dump "$z/view.txt" 'style3=fore:15927589' "keywords in the keyword colour"
check_dump "$z/view.txt" 'dwell=500' "the dwell time is set"
check_dump "$z/view.txt" 'foldmask=-33554432 foldsensitive=1' "the fold margin takes the folder markers and clicks"
check_dump "$z/view.txt" 'line1 fold=0 markers=0 styles=2x' "the first line is styled as a line comment"
check_dump "$z/built.txt" '正在编译工程 Hello...' "F7 prints the project line"
check_dump "$z/built.txt" 'hello.zmp' "F7 compiles hello.zmp"
check_dump "$z/built.txt" '---------完成---------' "F7 prints the end line"
check_dump "$z/built.txt" 'focus=Scintilla' "the focus stays in the view during the build"
check_dump "$z/view.txt" 'line5 fold=0 header' "the block opens a fold"
check_dump "$z/view.txt" 'line6 fold=1 ' "the block's lines are folded one level deeper"
check_dump "$z/zam.txt" 'lexer=89' ".zam files get lexer 89"
# 生成 links through the link recorder; the recorded line is replayed with
# the native lld-link and the program runs under zt_run.
check_dump "$z/linked.txt" '正在链接...' "生成 links the project"
record=$app/zasm/link_record.txt
zt_run=$NATIVE/tests/support/zt_run
if [ ! -f "$record" ]; then
  fail "ZLIDE: 生成 did not start the linker"
elif ! command -v lld-link >/dev/null || [ ! -x "$zt_run" ]; then
  echo "wine-smoke: SKIPPED: replaying ZLIDE's link needs lld-link and zt_run"
else
  folder=$(sed -n 's/^folder //p' "$record")
  folder=${folder#Z:}
  folder=${folder//\\//}
  args=()
  while IFS= read -r a; do
    a=${a//Z:\\/\\}
    args+=("${a//\\//}")
  done < <(sed -n 's/^arg //p' "$record")
  if (cd "$folder" && lld-link /NOLOGO "${args[@]}" /SAFESEH:NO /NODEFAULTLIB "$build"/zml/lib/*.lib) >"$z/replay.out" 2>&1 &&
     "$zt_run" "$z/cwd/S/Hello/输出/调试/Hello.exe" 2>&1 | head -n 1 | grep -qx 'Hello, world!'; then
    ok "ZLIDE: the link of 生成, replayed with lld-link, makes a program that prints Hello, world!"
  else
    fail "ZLIDE: the link of 生成 does not replay: ${args[*]}"
    sed 's/^/    /' "$z/replay.out"
  fi
fi
banner='--------------------------------- Z语言编译报告 ---------------------------------'
if [ "$(sed -n '/^\[output\]/,/^\[messages\]/p' "$z/cleared.txt" | grep -v '^\[' | grep -v '^$')" = "$banner" ]; then
  ok "ZLIDE: 清除 leaves the banner only"
else
  fail "ZLIDE: 清除 left more than the banner"
fi
if [ "$(grep -c '正在编译工程 Hello' "$z/built.txt")" = 1 ]; then ok "ZLIDE: F7 compiles once"; else fail "ZLIDE: F7 did not compile exactly once"; fi

# 2. A syntax error saved, F7, double click on the error line.
cat >"$z/error.script" <<SCRIPT
wait 1500
tree-dblclick /Hello/代码/hello.zmp
wait 500
goto 1 0
type @@@
key Ctrl+S
wait 300
key F7
wait 800
output-dblclick 错误
wait 300
dump $(winpath "$z/error.txt")
screenshot $(winpath "$z/error.bmp")
quit
SCRIPT
zlide_run error "$(winpath "$sln")"
check_dump "$z/error.txt" ' 行: 2 列: 1' "ZML's error line appears in the output"
check_dump "$z/error.txt" 'caret=1,0' "a double click on the error line moves the caret to line 2, column 1"
cp "$repo/examples/hello.zmp" "$src/"

# 3. Autosave: a change to a saved document is saved once, ten seconds later.
cat >"$z/autosave.script" <<SCRIPT
wait 1500
autosave 1
tree-dblclick /Hello/代码/print.zmh
wait 500
type //x
wait 3000
dump $(winpath "$z/autosave1.txt")
wait 9000
dump $(winpath "$z/autosave2.txt")
autosave 0
type y
answer no
tab-rclick 0
popup 关闭所有
wait 300
dump $(winpath "$z/closeall.txt")
quit
SCRIPT
zlide_run autosave "$(winpath "$sln")"
check_dump "$z/autosave1.txt" 'modified=1' "a change is not saved at once"
check_dump "$z/autosave1.txt" 'tabs=print.zmh* active=0' "the document tab marks the change"
check_dump "$z/autosave2.txt" 'tabs=print.zmh active=0' "the mark goes with the autosave"
check_dump "$z/autosave2.txt" 'modified=0' "the change is saved automatically after ten seconds"
if head -c 3 "$src/print.zmh" | grep -q '//x'; then ok "ZLIDE: the autosave wrote the file"; else fail "ZLIDE: the autosave did not write print.zmh"; fi
check_dump "$z/closeall.txt" '关闭所有文档,保存所有修改过的文件?' "closing all asks once about the modified document"
check_dump "$z/closeall.txt" 'documents=0' "closing all, answered No, closes every document"
if head -c 4 "$src/print.zmh" | grep -q '//xy'; then fail "ZLIDE: closing all with No saved the file"; else ok "ZLIDE: closing all with No leaves the file as it was"; fi
cp "$repo/examples/print.zmh" "$src/"

# 4. Start-up refusals and a solution in capitals.
cp "$sln" "$z/cwd/S/S2.ZSL"
printf 'wait 1000\ndump %s\nquit\n' "$(winpath "$z/caps.txt")" >"$z/caps.script"
zlide_run caps "$(winpath "$z/cwd/S/S2.ZSL")"
check_dump "$z/caps.txt" '解决方案-"S"' "a solution named S2.ZSL opens"
printf 'wait 1000\ndump %s\nquit\n' "$(winpath "$z/zpr.txt")" >"$z/zpr.script"
zlide_run zpr "$(winpath "$z/cwd/S/Hello/Hello.zpr")"
check_dump "$z/zpr.script.log" '不能直接打开工程,请打开工程所在的方案文件' "a .zpr file gives its message"
check_dump "$z/zpr.txt" 'documents=0' "nothing opens for a .zpr file"
mv "$app/SciLexer.dll" "$z/cwd/"
printf 'quit\n' >"$z/nolexer.script"
zlide_run nolexer
check_dump "$z/nolexer.script.log" 'Scintilla 的动态链接库没有安装' "without SciLexer.dll in the program folder: the message"
if grep -q '^STEP' "$z/nolexer.script.log"; then fail "ZLIDE: a window came up without SciLexer.dll"; else ok "ZLIDE: no window without SciLexer.dll"; fi
mv "$z/cwd/SciLexer.dll" "$app/"

# 5. The six toolbars in the rebar: buttons and images from the toolbar
# resources, the two combo boxes, tooltips and the fly-by prompt in the
# message pane, the build-mode choice read by a build.
cat >"$z/bars.script" <<SCRIPT
wait 1500
dump $(winpath "$z/bars.txt")
screenshot $(winpath "$z/bars.bmp")
hover 32783
dump $(winpath "$z/hover.txt")
hover 0
dump $(winpath "$z/unhover.txt")
select-combo 32785 1
dump $(winpath "$z/release.txt")
tree-dblclick /Hello/代码/hello.zmp
wait 500
select-combo 33129 1
dump $(winpath "$z/jumplast.txt")
combo-enter 33129 3
dump $(winpath "$z/jump3.txt")
combo-enter 33129 -3
dump $(winpath "$z/jumpneg.txt")
quit
SCRIPT
zlide_run bars "$(winpath "$sln")"
check_dump "$z/bars.txt" 'toolbar 129 id=0xe800 title=标准 visible=1 buttons=32903-,32916-,|,57603-,33084,57635-,57634,57637-,|,33082,32786,|,57664,219 images=11' "the standard toolbar (129) with its images and the customise button; with a solution open and no document, new, open and save are off"
check_dump "$z/bars.txt" 'toolbar 355 id=0xe805 title=生成 visible=1 buttons=32783,32781,32780,32782,32784,32785[combo],219' "the build toolbar ends in the build-mode box"
check_dump "$z/bars.txt" 'combo 32785 items=编译成调试版,编译成纯净版 text=编译成调试版' "the build-mode box offers both modes, debug first"
check_dump "$z/bars.txt" 'toolbar 352 id=0xe806 title=语法字 visible=0' "the syntax-word toolbar starts hidden"
check_dump "$z/bars.txt" 'toolbar 354 id=0xe807 title=操作符 visible=0' "the operator toolbar starts hidden"
check_dump "$z/bars.txt" 'toolbar 391 id=0xe808 title=编辑视图 visible=1 buttons=33131-,33132-,|,33133-,33134-,|,33129[combo],219' "the edit-view toolbar ends in the line-jump box"
check_dump "$z/bars.txt" 'combo 33129 items=跳到首行,跳到末行 text=跳到首行' "the line-jump box offers the first and last line"
check_dump "$z/bars.txt" 'toolbar 421 id=0xe809 title=界面编辑 visible=1' "the form-edit toolbar is there"
check_dump "$z/bars.txt" 'pane0=就绪' "the message pane is idle"
# The panes take the width left of the size grip (none when maximised).
cw=$(sed -n 's/^client=\([0-9]*\) grip=\([0-9]*\) .*/\1-\2/p' "$z/bars.txt")
cw=$((cw))
check_dump "$z/bars.txt" "edges=300,$((cw - 230)),$((cw - 120)),$((cw - 80)),$((cw - 40)),-1" "the status panes: the spacer takes the width less the indicators and 300 pixels, left of the size grip"
if grep -q '^client=[0-9]* grip=[1-9]' "$z/bars.txt"; then ok "ZLIDE: the size grip's width is kept free of the panes"; else fail "ZLIDE: no size grip width in $(grep '^client=' "$z/bars.txt")"; fi
check_dump "$z/hover.txt" 'pane0=编译并链接当前工程' "a hot toolbar button shows its prompt in the message pane"
check_dump "$z/bars.script.log" 'TIP 生成' "the button's tooltip is its short name"
check_dump "$z/unhover.txt" 'pane0=就绪' "leaving the button brings the idle text back"
check_dump "$z/release.txt" 'combo 32785 items=编译成调试版,编译成纯净版 text=编译成纯净版' "the build mode can be switched"
check_dump "$z/jumplast.txt" 'caret=9,0' "跳到末行 puts the caret on the last line"
check_dump "$z/jumplast.txt" 'focus=Scintilla' "after the jump the view has the focus"
check_dump "$z/jump3.txt" 'caret=2,0' "3 and Enter in the line-jump box go to line 3"
check_dump "$z/jumpneg.txt" 'caret=2,0' "a negative line number moves nothing"
check_dump "$z/bars.txt" 'buildmode=debug' "ReadBuildMode reads the debug build from the first box"
check_dump "$z/release.txt" 'buildmode=release' "ReadBuildMode reads 编译成纯净版 as the release build"

# 6. Find and replace through the system's dialogs, as a person uses them:
# the text typed into the dialog, Find Next, F3 for the next match, Replace
# All, Cancel.
cat >"$z/find.script" <<SCRIPT
wait 1500
tree-dblclick /Hello/代码/hello.zmp
wait 500
key Ctrl+F
dialog-text 1152 输出
dialog-click 1
dump $(winpath "$z/find1.txt")
dialog-click 2
key F3
dump $(winpath "$z/find2.txt")
key Ctrl+H
dialog-text 1152 Hello
dialog-text 1153 Bye
dialog-click 1025
dump $(winpath "$z/replaced.txt")
dialog-click 2
dump $(winpath "$z/findclosed.txt")
answer no
quit
SCRIPT
zlide_run find "$(winpath "$sln")"
check_dump "$z/find1.txt" 'seltext=输出' "Find Next selects the text typed into the find dialog"
check_dump "$z/find1.txt" 'selection=21,27' "the first match (in the comment line) is selected"
check_dump "$z/find1.txt" 'finddialog=1' "the find dialog stays open (modeless)"
first=$(sed -n 's/^selection=\([0-9]*\),.*/\1/p' "$z/find1.txt")
next=$(sed -n 's/^selection=\([0-9]*\),.*/\1/p' "$z/find2.txt")
if grep -q '^seltext=输出' "$z/find2.txt" && [ "${next:-0}" -gt "${first:-0}" ]; then
  ok "ZLIDE: F3 goes on to the next match"
else
  fail "ZLIDE: F3 did not go on to the next match ($first, $next)"
fi
check_dump "$z/replaced.txt" 'Bye, world!' "Replace All replaces the text"
if grep -q '^text=.*Hello' "$z/replaced.txt"; then fail "ZLIDE: Replace All left a match"; else ok "ZLIDE: Replace All leaves no match"; fi
check_dump "$z/replaced.txt" 'modified=1' "the replaced document is modified"
check_dump "$z/findclosed.txt" 'finddialog=0' "Cancel closes the dialog"
cmp -s "$repo/examples/hello.zmp" "$src/hello.zmp" && ok "ZLIDE: the file stays as it was (the replacement is not saved)" || fail "ZLIDE: hello.zmp changed"

# 7. The recent-file list of the profile: the File menu shows the documents
# opened before, newest first; choosing one opens it; a file that is gone
# is reported and leaves the list.
printf '//gone\n' >"$z/cwd/gone.zam"
printf 'wait 1000\nopen %s\nwait 300\nopen %s\nwait 300\nquit\n' "$(winpath "$src/print.zmh")" \
  "$(winpath "$z/cwd/gone.zam")" >"$z/recent1.script"
zlide_run recent1
rm -f "$z/cwd/gone.zam"
cat >"$z/recent2.script" <<SCRIPT
wait 1000
dump $(winpath "$z/recent2.txt")
command 57616
wait 300
dump $(winpath "$z/recent3.txt")
command 57616
wait 300
dump $(winpath "$z/recent4.txt")
quit
SCRIPT
zlide_run recent2
check_dump "$z/recent2.txt" 'recent 57616 &1 Z:'"${z//\//\\}"'\cwd\gone.zam' "the File menu lists the newest recent file first"
check_dump "$z/recent2.txt" 'recent 57617 &2 Z:'"${src//\//\\}"'\print.zmh' "the file opened before it comes second"
check_dump "$z/recent3.txt" '无法打开文件' "a recent file that is gone is reported"
check_dump "$z/recent3.txt" 'recent 57616 &1 Z:'"${src//\//\\}"'\print.zmh' "and leaves the list"
check_dump "$z/recent4.txt" 'path=Z:'"${src//\//\\}"'\print.zmh' "choosing a recent file opens it"

# 8. Looks: each look paints the pane captions in its own colours (212
# follows the system) and is kept in the profile for the next start.
{
  echo "wait 1000"
  for look in 210 211 212 213 214 215 216 217 218; do
    echo "command $look"
    echo "dump $(winpath "$z/look$look.txt")"
  done
  echo "command 216"
  echo "screenshot $(winpath "$z/look216.bmp")"
  echo "quit"
} >"$z/looks.script"
zlide_run looks "$(winpath "$sln")"
bad=
for look in 210 211 212 213 214 215 216 217 218; do
  line=$(grep '^look=' "$z/look$look.txt" 2>/dev/null)
  case $line in
    "look=$look caption="*) [ "$(echo "$line" | sed 's/.*caption=\([0-9]*\) palette=\([0-9]*\)/\1 \2/' | awk '{print ($1 == $2)}')" = 1 ] || bad="$bad $look" ;;
    *) bad="$bad $look" ;;
  esac
done
if [ -z "$bad" ]; then ok "ZLIDE: looks 210-218 paint the pane captions in their palettes"; else fail "ZLIDE: looks not painted:$bad"; fi
printf 'wait 1000\ndump %s\ncommand 214\nquit\n' "$(winpath "$z/lookkept.txt")" >"$z/lookkept.script"
zlide_run lookkept
check_dump "$z/lookkept.txt" 'look=216 ' "the look chosen last comes back at the next start"

# 9. A new document from the new-document list (both templates offered):
# untitled, no language; with autosave on, typing into it saves nothing.
cat >"$z/new.script" <<SCRIPT
wait 1000
autosave 1
key Ctrl+N
wait 300
modal-list 100 0
modal-click 1
wait 300
type //new
wait 11000
dump $(winpath "$z/newdoc.txt")
answer no
menu 文件/关闭
wait 300
quit
SCRIPT
zlide_run new
check_dump "$z/new.script.log" 'DIALOG 新建 list Z语言代码,Z界面描述编辑' "the new-document list offers both document kinds"
check_dump "$z/newdoc.txt" 'path=' "a new document has no path"
check_dump "$z/newdoc.txt" 'text=//new' "the new document takes the typed text"
check_dump "$z/newdoc.txt" 'modified=1' "autosave never saves a document that was never saved"
check_dump "$z/newdoc.txt" 'lexer=0' "a new document has no language"
check_dump "$z/newdoc.txt" 'tabs=Z语言代码1* active=0' "its document tab shows the untitled name and the modified mark"
check_dump "$z/new.script.log" '保存对 Z语言代码1 的更改吗?' "文件/关闭 asks about the untitled document by its title"

# 10. A save that the code page cannot hold whole is refused with a message:
# the file on disk keeps what it held and the document stays modified.
printf '//a\n' >"$z/cwd/lossy.zam"
cat >"$z/lossy.script" <<SCRIPT
wait 1000
open $(winpath "$z/cwd/lossy.zam")
wait 300
goto 0 3
type 한
key Ctrl+S
wait 300
dump $(winpath "$z/lossy.txt")
quit
SCRIPT
zlide_run lossy
check_dump "$z/lossy.script.log" "第 1 行的字符“한”(U+D55C)不能用系统代码页表示，文件没有保存。" "a save with characters outside the code page is refused with a message naming the first one and its line"
if [ "$(cat "$z/cwd/lossy.zam")" = '//a' ]; then
  ok "ZLIDE: the refused save leaves the file as it was"
else
  fail "ZLIDE: lossy.zam holds $(od -c "$z/cwd/lossy.zam" | head -2)"
fi
check_dump "$z/lossy.txt" 'modified=1' "the refused save leaves the document modified"

# 11. Printing: the component formats a page (SCI_FORMATRANGE) into a page
# bitmap; the whole short file fits on the first page.
cat >"$z/print.script" <<SCRIPT
wait 1000
open $(winpath "$src/hello.zmp")
wait 300
print-page $(winpath "$z/page1.bmp")
quit
SCRIPT
zlide_run print
len=$(wc -c <"$src/hello.zmp")
if grep -q "^PRINTED next [1-9][0-9]* of [1-9][0-9]* inked 1" "$z/print.script.log" &&
   [ "$(sed -n 's/^PRINTED next \([0-9]*\) of \([0-9]*\).*/\1 \2/p' "$z/print.script.log" | awk '{print ($1 == $2)}')" = 1 ]; then
  ok "ZLIDE: a page formats the whole short file with ink on it"
else
  fail "ZLIDE: printing a page: $(grep PRINTED "$z/print.script.log")"
fi

# 12. Docking areas: the splitters move with the mouse (left area wider,
# bottom area taller), a tab of an area's group brings its pane up, and a
# hidden status bar gives its room to the areas.
cat >"$z/areas.script" <<SCRIPT
wait 1000
dump $(winpath "$z/areas1.txt")
splitter-drag 0 60 0
splitter-drag 2 0 -50
dump $(winpath "$z/areas2.txt")
area-tab 2 1
wait 200
dump $(winpath "$z/areas2b.txt")
menu 视图/状态栏
wait 200
dump $(winpath "$z/areas3.txt")
menu 视图/状态栏
quit
SCRIPT
zlide_run areas "$(winpath "$sln")"
area() { sed -n "s/^area$2 rect=\([-0-9,]*\) .*/\1/p" "$1"; }
l1=$(area "$z/areas1.txt" 0); l2=$(area "$z/areas2.txt" 0); b1=$(area "$z/areas1.txt" 2); b2=$(area "$z/areas2.txt" 2)
b3=$(area "$z/areas3.txt" 2)
w() { echo "$1" | awk -F, '{print $3 - $1}'; }
h() { echo "$1" | awk -F, '{print $4 - $2}'; }
if [ -n "$l1" ] && [ "$(w "$l2")" -eq $(( $(w "$l1") + 60 )) ]; then ok "ZLIDE: dragging the left splitter widens the left area"; else fail "ZLIDE: left splitter: $l1 -> $l2"; fi
if [ -n "$b1" ] && [ "$(h "$b2")" -eq $(( $(h "$b1") + 50 )) ]; then ok "ZLIDE: dragging the bottom splitter makes the bottom area taller"; else fail "ZLIDE: bottom splitter: $b1 -> $b2"; fi
check_dump "$z/areas1.txt" 'area2 rect=' "the bottom area is there"
check_dump "$z/areas1.txt" 'active=输出' "the output pane leads the bottom group"
check_dump "$z/areas2b.txt" 'panes=4 active=内存监视' "a click on the second tab brings up the memory pane"
b2b=$(area "$z/areas2b.txt" 2)
need2=$(sed -n 's/^content2=//p' "$z/areas2b.txt")
if [ -n "$b2b" ] && [ -n "$need2" ] && [ "$(h "$b2b")" -ge "$need2" ]; then
  ok "ZLIDE: the memory pane's first showing makes the bottom area tall enough for it"
else
  fail "ZLIDE: the bottom area ($b2b) is lower than the memory pane needs ($need2)"
fi
if [ -n "$b3" ] && [ "$(echo "$b3" | cut -d, -f4)" -gt "$(echo "$b2b" | cut -d, -f4)" ]; then ok "ZLIDE: hiding the status bar gives its room to the bottom area"; else fail "ZLIDE: status bar hidden: $b2b -> $b3"; fi

# 13. Autosave waits for a change of the text: opening a document (its
# styling and folding change no text) saves nothing, even after ten seconds.
printf '//keep\n{\n}\n' >"$z/cwd/keep.zam"
touch -d '2001-01-01 00:00:00' "$z/cwd/keep.zam"
cat >"$z/keep.script" <<SCRIPT
wait 1000
autosave 1
open $(winpath "$z/cwd/keep.zam")
wait 11500
dump $(winpath "$z/keep.txt")
quit
SCRIPT
zlide_run keep
check_dump "$z/keep.txt" 'modified=0' "an opened document is not modified"
if [ "$(date -r "$z/cwd/keep.zam" +%Y)" = 2001 ]; then ok "ZLIDE: opening a document with autosave on saves nothing"; else fail "ZLIDE: an unchanged document was saved after opening"; fi

# 14. Document tabs: one tab per document, the active one selected; the
# document list (its entries) activates a document; the close button
# closes the active document.
cat >"$z/tabs.script" <<SCRIPT
wait 1000
open $(winpath "$src/hello.zmp")
open $(winpath "$src/print.zmh")
wait 300
dump $(winpath "$z/tabs1.txt")
tab-list 0
popup hello.zmp
wait 300
dump $(winpath "$z/tabs2.txt")
tab-close hello.zmp
wait 300
dump $(winpath "$z/tabs3.txt")
quit
SCRIPT
zlide_run tabs
check_dump "$z/tabs1.txt" 'tabs=hello.zmp,print.zmh active=1' "one tab per document, the last opened selected"
check_dump "$z/tabs2.txt" 'tabs=hello.zmp,print.zmh active=0' "the document list's first entry activates hello.zmp"
check_dump "$z/tabs2.txt" 'path=Z:'"${src//\//\\}"'\hello.zmp' "the view of the chosen document is the active one"
check_dump "$z/tabs3.txt" 'tabs=print.zmh active=0' "the close button closes the active document"

# 15. The toolbar dialog (219) over the six toolbars: the standard toolbar
# hidden from the View menu, then the dialog's reset and close show it again
# and leave the hidden ones hidden.
cat >"$z/tbdlg.script" <<SCRIPT
wait 1000
menu 视图/工具栏
wait 200
dump $(winpath "$z/tbdlg1.txt")
post 219
wait 300
modal-click 1014
modal-click 2
wait 300
dump $(winpath "$z/tbdlg2.txt")
quit
SCRIPT
zlide_run tbdlg
check_dump "$z/tbdlg1.txt" 'toolbar 129 id=0xe800 title=标准 visible=0' "View > 工具栏 hides the standard toolbar"
check_dump "$z/tbdlg2.txt" 'toolbar 129 id=0xe800 title=标准 visible=1' "the toolbar dialog's reset shows it again"
check_dump "$z/tbdlg2.txt" 'toolbar 352 id=0xe806 title=语法字 visible=0' "and leaves the syntax-word toolbar hidden"
. "$repo/scripts/wine-smoke.d/zlide.common"
zlide_windows "$z" "ZLIDE"
