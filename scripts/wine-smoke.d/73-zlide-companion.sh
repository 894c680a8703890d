# The form designer and its companion .zmh in ZLIDE.exe under Xvfb, as a
# person uses them: a form whose companion writes its handler with a calling
# convention is opened from the command line and its companion in the code
# editor; in the event grid a keyword (返回) is refused as a handler's name,
# the existing handler is given to a second event and a name with '$' to a
# third; Ctrl+S on the form is refused while the open companion has unsaved
# edits, and after the editor's own Ctrl+S the form's Ctrl+S merges the
# companion (the handler kept once, with its calling convention; one new
# function; one registration per name) and the open editor takes the merged
# text, so that its next Ctrl+S keeps the merge. Screenshots in
# $work/companion/.
. "$repo/scripts/wine-smoke.d/zlide.common"
zfldll=$build/zml/zfl.dll
if [ ! -f "$zfldll" ]; then
  echo "wine-smoke: SKIPPED: zfl.dll is not built"
  return 0
fi
cz=$work/companion
zlide_setup "$cz" "the companion check" || return 0
mkdir -p "$cz/app/zml/language" "$cz/cwd"
cp "$zfldll" "$cz/app/zml/"
cp "$repo/zml/language/default.zic" "$cz/app/zml/language/"
cp -r "$build/zml/Include" "$cz/app/zml/"
form=$cz/cwd/界面.zfl
zmh=$cz/cwd/界面.zmh
cp "$repo/tests/forms/companions/stdcall-handler.zfl" "$form"
cp "$repo/tests/forms/companions/stdcall-handler.zmh" "$zmh"
chmod u+w "$form" "$zmh"
cat >"$cz/edit.script" <<SCRIPT
wait-for tab 界面.zfl
window-size 1280 1024
open $(winpath "$zmh")
wait-for tab 界面.zmh
key Ctrl+End
type //x
menu 窗口/1 界面.zfl
wait 300
form-activate 窗口1
form-pane 153
form-event 事件_窗口_移动 返回
form-event 事件_窗口_移动 窗口1_创建
form-event 事件_窗口_尺寸改变 a\$b
form-pane 152
key Ctrl+S
wait 300
documents-dump $(winpath "$cz/refused.txt")
menu 窗口/2 界面.zmh
wait 300
key Ctrl+S
wait 300
menu 窗口/1 界面.zfl
wait 300
key Ctrl+S
wait 300
documents-dump $(winpath "$cz/saved.txt")
screenshot $(winpath "$cz/form.bmp")
menu 窗口/2 界面.zmh
wait 300
dump $(winpath "$cz/editor.txt")
screenshot $(winpath "$cz/editor.bmp")
key Ctrl+End
type //y
key Ctrl+S
wait 300
quit
SCRIPT
(cd "$cz/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$cz/edit.script")" timeout 180 "$WINE" "$cz/app/ZLIDE.exe" \
   "$(winpath "$form")" >"$cz/edit.stdout" 2>&1)
log=$cz/edit.script.log
ccheck() {  # FILE PATTERN TEXT
  if grep -qF -- "$2" "$1" 2>/dev/null; then ok "companion: $3"; else fail "companion: $3 (no '$2' in $1)"; fi
}
count() { grep -oF -- "$2" "$1" 2>/dev/null | wc -l; }
ccheck "$log" '事件处理函数名“返回”无法使用' "a keyword is refused as a handler's name"
ccheck "$log" '有未保存的修改' "the form's save is refused while its open companion has unsaved edits"
iconv -f GBK -t UTF-8 "$zmh" >"$cz/zmh.txt" 2>/dev/null
iconv -f GBK -t UTF-8 "$form" >"$cz/form.txt" 2>/dev/null
ccheck "$cz/form.txt" '事件映射<0x00000003,窗口1_创建>' "the existing handler serves a second event"
ccheck "$cz/form.txt" '事件映射<0x00000004,a$b>' "a name with '\$' is a handler"
[ "$(count "$cz/zmh.txt" '窗口1_创建(地址')" = 1 ] && [ "$(count "$cz/zmh.txt" '函数 标准调用 窗口1_创建(')" = 1 ] &&
  ok "companion: the handler is kept once, with its calling convention" ||
  fail "companion: the handler is not there once with its calling convention: $(head -c 300 "$cz/zmh.txt")"
[ "$(count "$cz/zmh.txt" '函数 a$b(')" = 1 ] && ok "companion: the new handler has one function" ||
  fail "companion: the new handler has $(count "$cz/zmh.txt" '函数 a$b(') functions"
[ "$(count "$cz/zmh.txt" '界面_添加函数(&"窗口1_创建"')" = 1 ] && [ "$(count "$cz/zmh.txt" '函数 添加界面描述事件处理函数(')" = 1 ] &&
  ok "companion: one registration function, one registration per handler" ||
  fail "companion: registrations repeated: $(grep -c 界面_添加函数 "$cz/zmh.txt")"
ccheck "$cz/zmh.txt" '//x' "the editor's own save came before the merge and stays"
ccheck "$cz/zmh.txt" '//y' "the editor's later save is written"
ccheck "$cz/editor.txt" 'a$b' "the open companion shows the merged text"
grep -q 'path=.*界面.zmh.* modified=0' "$cz/saved.txt" 2>/dev/null &&
  ok "companion: the open companion is unmodified after the form's save" ||
  fail "companion: the open companion after the form's save: $(grep zmh "$cz/saved.txt" 2>/dev/null)"
for b in form editor; do
  [ -f "$cz/$b.bmp" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$cz/$b.bmp" "$cz/$b.png" 2>/dev/null
done
zlide_windows "$cz" "companion"
