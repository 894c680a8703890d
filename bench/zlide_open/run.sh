#!/usr/bin/env bash
# ZLIDE under wine64 and Xvfb: time from opening a generated 50,000-line
# file to fully styled and folded, for .zmp (lexer 90), .zam (lexer 89) and
# .txt (no lexer), through the test hook's time-open step. One run; the
# figures go to stdout.
#
#   bench/zlide_open/run.sh [win64-build-folder] [lines]
# Needs the wine prefix that scripts/wine-smoke makes under <build>/wine/.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
for need in "${1:-$repo/build/win64}"/ide/workspace/shell/win32/ZLIDE.exe "${1:-$repo/build/win64}"/wine/prefix /usr/lib/wine/wine64 "$( [ -n "${DISPLAY:-}" ] && echo / || command -v xvfb-run || echo xvfb-run)"; do
  [ -e "$need" ] || { echo "zlide_open: $need is missing: this needs the win64 build (cmake --preset win64 && cmake --build build/win64), the wine prefix that scripts/wine-smoke makes under <build>/wine, wine64 and xvfb-run" >&2; exit 2; }
done
build=$(cd "${1:-$repo/build/win64}" && pwd)
lines=${2:-50000}
work=$build/bench-zlide
rm -rf "$work"
mkdir -p "$work/app"
cp "$build/ide/workspace/shell/win32/ZLIDE.exe" "$build/ide/scilexer/SciLexer.dll" "$work/app/"
python3 - "$work" "$lines" <<'PY'
import sys
work, n = sys.argv[1], int(sys.argv[2])
zmp = ['// 生成的代码', '.包含文本 <print.zmh>', '']
while len(zmp) < n:
    i = len(zmp)
    zmp += ['函数 F%d(整数32 甲)' % i, '{', '    /* 块注释 */ 输出文本("行 %d\\n");' % i, '    甲 = 甲 + 0x%X;' % i, '}']
zam = ['∥ 生成的汇编', '.包含文<k.zah>']
while len(zam) < n:
    i = len(zam)
    zam += ['︻', 'L%d: mov eax, %d  // 注释' % (i, i), '「字符串」', '/* 块 */', '︼']
for name, text in (('big.zmp', zmp[:n]), ('big.zam', zam[:n]), ('big.txt', zmp[:n])):
    open(f'{work}/{name}', 'wb').write(('\r\n'.join(text) + '\r\n').encode('gbk'))
PY
w() { local p=${1//\//\\}; echo "Z:$p"; }
printf 'wait 1500\ntime-open %s\ntime-open %s\ntime-open %s\nquit\n' \
  "$(w "$work/big.zmp")" "$(w "$work/big.zam")" "$(w "$work/big.txt")" >"$work/run.script"
export LANG=zh_CN.UTF-8 WINEDEBUG=-all WINEPREFIX=$build/wine/prefix
[ -d "$build/wine/locale" ] && export LOCPATH=$build/wine/locale
wrap=()
[ -n "${DISPLAY:-}" ] || wrap=(xvfb-run -a)
(cd "$work" && ZLIDE_TEST_SCRIPT="$(w "$work/run.script")" timeout 600 "${wrap[@]}" /usr/lib/wine/wine64 "$work/app/ZLIDE.exe" >/dev/null 2>&1) || true
echo "lines: $lines"
grep '^OPENED' "$work/run.script.log" | sed 's/.*\\//'
