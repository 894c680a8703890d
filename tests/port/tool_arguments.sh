#!/bin/bash
# The console tools take their path arguments and print file names in the
# platform's own encoding: the shell hands them bytes in the character set
# of the user's locale, and the file system holds the names the shell
# made. Every tool (zml, zasm, dlgsmith -convert, zflcheck), every path
# argument (sources, language files, objects, debug data, default names
# beside the source, conversion inputs and outputs with their headers),
# under a UTF-8 locale, the C locale and, when one can be made here, a GBK
# locale; judged by the file system (what the shell finds by the names it
# gave) and by the bytes the tools print.
#   tool_arguments.sh ZML ZASM DLGSMITH ZFLCHECK LOCALE_CACHE
set -u
zml=$1 zasm=$2 dlg=$3 zflcheck=$4 cache=$5
zml_zic=$(dirname "$zml")/language/default.zic
zasm_zic=$(dirname "$zasm")/language/default.zic
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT

# to CHARSET TEXT: TEXT (written here in UTF-8) in CHARSET; fails when
# the charset cannot hold it.
to() { printf '%s' "$2" | iconv -f UTF-8 -t "$1" 2>/dev/null; }
# printable BYTES: how a failure shows a name
printable() { printf '%s' "$1" | iconv -f "$charset" -t UTF-8 2>/dev/null || printf '%q' "$1"; }

# A GBK locale, compiled once into the cache (localedef is part of libc-bin).
gbk_locale=
if [ -f "$cache/zh_CN.GBK/LC_CTYPE" ] ||
   { mkdir -p "$cache" && localedef -i zh_CN -f GBK "$cache/zh_CN.GBK" >/dev/null 2>&1; [ -f "$cache/zh_CN.GBK/LC_CTYPE" ]; }; then
  gbk_locale=zh_CN.GBK
else
  echo "note: no GBK locale could be made here; the GBK rows are left out"
fi

# The locales: name, the character set of arguments and file names, the
# character set of what the tools print, the names (below) tried.
locales=("C.UTF-8 UTF-8 UTF-8 0123" "C UTF-8 GBK 03")
[ -n "$gbk_locale" ] && locales+=("zh_CN.GBK GBK GBK 012")

# Folder and file names: Chinese, blanks, a Latin letter GBK holds, and
# Korean, which GBK does not hold (the compilers read their options in the
# system code page, as ZML.exe and ZASM.exe read ANSI arguments: they refuse
# such a name and write nothing; Dlgsmith and zflcheck read it).
names=("资源/你好" "空 格/名 字" "café/résumé" "한글/이름")

zmp=$(printf '.包含文本 <*kernel32.zmh>\r\n主函数 开始()\r\n{\r\n    ExitProcess(3);\r\n}\r\n' | iconv -f UTF-8 -t GBK)
zam=$(printf '.包含文<*kernel32.zah>\r\n.代码段\r\n{\r\n入口 开始()\r\n{\r\n  ExitProcess(3)\r\n}\r\n}\r\n' | iconv -f UTF-8 -t GBK)
zfl=$(printf '<LanguageType = 2>\r\n窗口 窗口1<类型=2,标题="标题",边框=1,客户区风格=0,背景类型=0,坐标X=10,坐标Y=10,宽度=300,高度=200>\r\n{\r\n    层 第一层\r\n    {\r\n    }\r\n}\r\n' | iconv -f UTF-8 -t GBK)

# run LOCALE TOOL ARGS...: the tool under the locale, its output in $said
run() {
  local loc=$1; shift
  if [ "$loc" = "$gbk_locale" ]; then
    said=$(env -u LANG -u LC_CTYPE LOCPATH="$cache" LC_ALL="$loc" "$@" 2>&1)
  else
    said=$(env -u LANG -u LC_CTYPE -u LOCPATH LC_ALL="$loc" "$@" 2>&1)
  fi
}

# made: every file and folder under $T, to see that nothing lands elsewhere
made() { (cd "$T" && find . | LC_ALL=C sort); }

n=0
for row in "${locales[@]}"; do
  read -r loc charset console tried <<<"$row"
  for ((k = 0; k < ${#tried}; ++k)); do
    name=${names[${tried:k:1}]}
    n=$((n + 1))
    folder=${name%/*} file=${name#*/}
    F=$(to "$charset" "$folder") || continue  # the locale cannot name it
    N=$(to "$charset" "$file")
    gbk_ok=1; to GBK "$name" >/dev/null || gbk_ok=0
    D="$T/$n/$F"
    mkdir -p "$D" "$D/$(to "$charset" 输出)"
    printf '%s' "$zmp" > "$D/$N.zmp"
    printf '%s' "$zam" > "$D/$N.zam"
    printf '%s' "$zfl" > "$D/$N.zfl"
    cp "$zml_zic" "$D/$N.zic"
    what="[$loc] $folder/$file"

    # ZML and ZASM: object and debug data named, and by default beside the
    # source; the language file in the folder too.
    before=$(made)
    run "$loc" "$zml" -s "$D/$N.zmp" -l "$D/$N.zic" -o "$D/$N.1.obj" -d -b "$D/$N.1.zdb"; r1=$?
    run "$loc" "$zml" -s "$D/$N.zmp" -l "$zml_zic" -d; r2=$?
    run "$loc" "$zasm" -s "$D/$N.zam" -l "$zasm_zic" -o "$D/$N.2.obj"; r3=$?
    run "$loc" "$zasm" -s "$D/$N.zam" -l "$zasm_zic"; r4=$?
    if [ $gbk_ok = 1 ]; then
      [ $r1 = 0 ] && [ -s "$D/$N.1.obj" ] && [ -s "$D/$N.1.zdb" ] || fail "$what: zml -s -l -o -b: exit $r1"
      [ $r2 = 0 ] && [ -s "$D/$N.obj" ] && [ -s "$D/$N.zdb" ] || fail "$what: zml's default object and debug data beside the source: exit $r2"
      [ $r3 = 0 ] && [ -s "$D/$N.2.obj" ] || fail "$what: zasm -s -o: exit $r3"
      [ $r4 = 0 ] && [ -s "$D/$N.obj" ] || fail "$what: zasm's default object beside the source: exit $r4"
    else
      # Refused, nothing written anywhere.
      [ $r1 != 0 ] && [ $r2 != 0 ] && [ $r3 != 0 ] && [ $r4 != 0 ] && [ "$(made)" = "$before" ] ||
        fail "$what: a name the system code page cannot hold: the compilers refuse it and write nothing ($r1 $r2 $r3 $r4)"
    fi

    # A missing source: the message names it as it was given.
    M=$(to "$charset" 缺少)
    run "$loc" "$zml" -s "$D/$M.zmp" -l "$zml_zic"; r=$?
    if [ $gbk_ok = 1 ]; then
      want=$(to "$console" "$T/$n/$folder/缺少.zmp")
      [ $r != 0 ] && printf '%s' "$said" | LC_ALL=C grep -aqF -- "$want" ||
        fail "$what: zml names a missing source as given: exit $r, said $(printable "$said")"
      run "$loc" "$zasm" -s "$D/$M.zam" -l "$zasm_zic"; r=$?
      [ $r != 0 ] && printf '%s' "$said" | LC_ALL=C grep -aqF -- "$(to "$console" "$T/$n/$folder/缺少.zam")" ||
        fail "$what: zasm names a missing source as given: exit $r, said $(printable "$said")"
    fi

    # Dlgsmith: a script with a header beside it, converted beside it and
    # into another folder; what it writes lands in the folders named.
    printf '#define IDS_HELLO 200\r\n' > "$D/$N.h"
    printf '#include <windows.h>\r\n#include "%s.h"\r\nSTRINGTABLE\r\nBEGIN\r\n    IDS_HELLO "Hello"\r\nEND\r\n' "$N" > "$D/$N.rc"
    O="$D/$(to "$charset" 输出)"
    before=$(made)
    run "$loc" "$dlg" -convert "$D/$N.rc" "$D/$N.res"; r1=$?
    run "$loc" "$dlg" -convert "$D/$N.rc" "$O/$N.rc"; r2=$?
    after=$(made)
    [ $r1 = 0 ] && [ -s "$D/$N.res" ] || fail "$what: dlgsmith -convert to .res beside the script: exit $r1, said $(printable "$said")"
    [ $r2 = 0 ] && [ -s "$O/$N.rc" ] || fail "$what: dlgsmith -convert into another folder: exit $r2, said $(printable "$said")"
    extra=$(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after") | LC_ALL=C grep -av -F -e "./$n/$F/")
    [ -z "$extra" ] || fail "$what: dlgsmith wrote elsewhere: $(printable "$extra")"
    run "$loc" "$dlg" -convert "$D/$M.rc" "$D/$M.res"; r=$?
    [ $r != 0 ] && [ ! -e "$D/$M.res" ] ||
      fail "$what: dlgsmith refuses a missing script: exit $r"

    # zflcheck: a form by its path.
    run "$loc" "$zflcheck" "$D/$N.zfl"; r=$?
    [ $r = 0 ] || fail "$what: zflcheck reads the form: exit $r, said $(printable "$said")"
  done
done

if [ $failures -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "every tool took every path argument as the shell gave it (${#locales[@]} locales, ${#names[@]} names)"
