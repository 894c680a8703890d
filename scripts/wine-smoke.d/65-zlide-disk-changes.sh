# ZLIDE.exe's Ctrl+S in the code editor and in the form designer when the
# file is not as the document read it, or is reached through a link, one
# table: another program changes or deletes the file between the edit and
# the save (the question answered 否 or 是), or the file has a second name
# (a hard link) or is a symbolic link. Each file is opened with Ctrl+O,
# edited as a person does (a line typed, a button's 标题 typed in the
# properties grid), saved with Ctrl+S, and judged on disk: 否 leaves what the
# other program did, 是 and the link rows leave the editor's text, every name
# of the file shows it, and a symbolic link stays a link.
. "$repo/scripts/wine-smoke.d/zlide.common"
dc=$work/zlide-disk-changes
zlide_setup "$dc" "the ZLIDE disk changes check" || return 0
mkdir -p "$dc/docs"
w() { winpath "$dc/$1"; }

# road, kind, what the other program does (change, delete, hard, sym) and
# the answer to the question (- when none is asked).
rows=$(cat <<'TABLE'
cchgno   code change no
cdelno   code delete no
cchgyes  code change yes
chard    code hard -
csym     code sym -
fchgno   form change no
fdelno   form delete no
fchgyes  form change yes
fhard    form hard -
fsym     form sym -
TABLE
)
form_text() {  # the form of road $1, as UTF-8
  printf '<LanguageType = 2>\r\n窗口 窗口1<类型=2/*重叠式窗口*/,标题="窗口1",边框=1,客户区风格=0,背景类型=0,坐标X=20,坐标Y=20,宽度=480,高度=380>\r\n{\r\n    层 第一层\r\n    {\r\n        控件 按钮1<类型=3/*按钮*/,标题="按钮%s",坐标X=40,坐标Y=30,宽度=60,高度=30>\r\n    }\r\n}' "$1"
}
ext_of() { [ "$1" = code ] && echo zmp || echo zfl; }
while read -r road kind act _; do
  e=$(ext_of "$kind")
  if [ "$kind" = code ]; then
    printf '// 说明 %s\r\n整数 x;\r\n' "$road" | iconv -f UTF-8 -t GBK >"$dc/docs/$road.$e"
  else
    form_text "$road" | iconv -f UTF-8 -t GBK >"$dc/docs/$road.$e"
  fi
  case $act in
    hard) ln "$dc/docs/$road.$e" "$dc/docs/$road-other.$e" ;;
    sym) mv "$dc/docs/$road.$e" "$dc/docs/$road-target.$e" && ln -s "$road-target.$e" "$dc/docs/$road.$e" ;;
  esac
done <<<"$rows"
{
  echo "wait 1500"
  echo "window-size 1280 1024"
  while read -r road kind act answer; do
    e=$(ext_of "$kind")
    echo "key Ctrl+O"
    echo "wait 800"
    echo "file-dialog $(w "docs/$road.$e")"
    echo "wait 1200"
    if [ "$kind" = code ]; then
      echo "key Ctrl+End Enter"
      echo "type 改 $road"
    else
      echo "form-prop-type 外观/标题 改$road"
      echo "wait 300"
    fi
    # The other program acts while ZLIDE waits.
    echo "documents-dump $(w "edited-$road.txt")"
    echo "wait 2500"
    [ "$answer" != - ] && echo "answer $answer"
    echo "key Ctrl+S"
    echo "wait 800"
    echo "documents-dump $(w "saved-$road.txt")"
    echo "answer no"
    echo "menu 文件/关闭"
    echo "wait 500"
  done <<<"$rows"
  echo "quit"
} >"$dc/roads.script"
# The other program: each row's change once ZLIDE has made its edit.
(
  while read -r road kind act _; do
    e=$(ext_of "$kind")
    for _ in $(seq 200); do [ -f "$dc/edited-$road.txt" ] && break; sleep 0.2; done
    case $act in
      change) printf '// 其他程序写的 %s\r\n' "$road" | iconv -f UTF-8 -t GBK >"$dc/other-$road" &&
                cat "$dc/other-$road" >"$dc/docs/$road.$e" ;;
      delete) rm -f "$dc/docs/$road.$e" ;;
    esac
  done <<<"$rows"
) &
other=$!
(cd "$dc/docs" && ZLIDE_TEST_SCRIPT="$(w roads.script)" timeout 200 "$WINE" "$dc/app/ZLIDE.exe" >"$dc/roads.stdout" 2>&1)
code=$?
wait "$other"
if [ -f "$dc/roads.script.log" ] && ! grep -q FAIL "$dc/roads.script.log" && grep -q '^STEP quit' "$dc/roads.script.log"; then
  ok "ZLIDE disk changes: every step ran through the keys and menus"
else
  fail "ZLIDE disk changes: $(grep FAIL "$dc/roads.script.log" 2>/dev/null | head -n 4 | tr '\n' '|')"
fi
[ $code -eq 0 ] || fail "ZLIDE disk changes: the start ended with $code (124: still running at the limit)"

u8() { iconv -f GBK -t UTF-8 "$1" 2>/dev/null; }
good=""
while read -r road kind act answer; do
  e=$(ext_of "$kind")
  f=$dc/docs/$road.$e
  # What the editor wrote carries the edit: the typed line or the caption.
  edited() { u8 "$1" | grep -q "改 *$road"; }
  why=""
  case $act:$answer in
    change:no) cmp -s "$f" "$dc/other-$road" || why="the other program's text is gone: $(u8 "$f" | head -c 200)" ;;
    delete:no) [ ! -e "$f" ] || why="the deleted file was made again" ;;
    change:yes) edited "$f" || why="the editor's text was not saved: $(u8 "$f" | head -c 200)" ;;
    hard:-)
      edited "$f" || why="not saved: $(u8 "$f" | head -c 200)"
      [ "$(stat -c %i "$f")" = "$(stat -c %i "$dc/docs/$road-other.$e")" ] || why="$why; the names were split" ;;
    sym:-)
      [ -L "$f" ] || why="the link was replaced by a file"
      edited "$dc/docs/$road-target.$e" || why="$why; the link's target was not saved" ;;
  esac
  if [ -z "$why" ]; then good="$good $road"; else fail "ZLIDE disk changes $road: $why"; fi
done <<<"$rows"
[ -n "$good" ] && ok "ZLIDE disk changes:$good: on disk as the answer and the links say"
# One question for each change or delete, none for the links.
asked=$(grep -c '^MESSAGEBOX .*其他程序' "$dc/roads.script.log" 2>/dev/null)
if [ "$asked" = 6 ]; then
  ok "ZLIDE disk changes: the code editor and the designer asked once for each change and delete"
else
  fail "ZLIDE disk changes: questions about the other program: $asked of 6: $(grep '^MESSAGEBOX ' "$dc/roads.script.log" 2>/dev/null | tr '\n' '|' | head -c 600)"
fi
zlide_windows "$dc" "ZLIDE disk changes"
