#!/usr/bin/env bash
# Dialogs: -convert x.res y.res and -convert x.res y.rc against
# i686-w64-mingw32-windres (-O res, -O rc) on generated files of 500 and
# 2,000 DIALOGEX resources with 20 controls each (compiled by llvm-rc), one
# run each, side by side.
#
#   bench/dlgsmith_dialog/run.sh [path to the native dlgsmith]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dlgsmith=${1:-$here/../../build/native/dlgsmith/dlgsmith}
windres=i686-w64-mingw32-windres
. "$here/../dlgsmith_common.sh"

# gen COUNT FILE: COUNT dialogs of 20 controls each, every control keyword.
gen() {
  python3 - "$1" >"$2" <<'PY'
import sys
n = int(sys.argv[1])
kinds = ['LTEXT "Label %d", %d, 7, %d, 60, 8',
         'EDITTEXT %d, 70, %d, 80, 12, ES_AUTOHSCROLL',
         'PUSHBUTTON "Button %d", %d, 160, %d, 50, 14',
         'AUTOCHECKBOX "Check %d", %d, 7, %d, 60, 10',
         'COMBOBOX %d, 70, %d, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL']
print('#include <windows.h>')
for d in range(n):
    print('%d DIALOGEX 0, 0, 240, %d' % (100 + d, 20 * 14 + 20))
    print('STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU')
    print('CAPTION "Dialog %d"' % d)
    print('FONT 8, "MS Shell Dlg", 400, 0, 0x1')
    print('{')
    for c in range(20):
        k = kinds[c % len(kinds)]
        cid = 1000 + c
        y = 7 + 14 * c
        if k.count('%d') == 3:
            print('  ' + k % (c, cid, y))
        else:
            print('  ' + k % (cid, y))
    print('}')
PY
}

printf '%-9s %10s %10s %10s %10s\n' dialogs dlg-res windres-res dlg-rc windres-rc
for n in 500 2000; do
  gen "$n" "$work/d$n.rc"
  llvm-rc -I /usr/share/mingw-w64/include -fo "$work/d$n.res" -- "$work/d$n.rc" >/dev/null
  a=$(seconds "$dlgsmith" -convert "$work/d$n.res" "$work/o$n.res")
  b=$(seconds "$windres" -i "$work/d$n.res" -O res -o "$work/w$n.res")
  mkdir -p "$work/rc$n"
  c=$(seconds "$dlgsmith" -convert "$work/d$n.res" "$work/rc$n/o.rc")
  d=$(seconds "$windres" -i "$work/d$n.res" -O rc -o "$work/w$n.rc")
  printf '%-9s %9.3fs %9.3fs %9.3fs %9.3fs\n' "$n" "$a" "$b" "$c" "$d"
done
