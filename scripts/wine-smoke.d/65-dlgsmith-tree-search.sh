# Dlgsmith.exe under Xvfb, driven as a person works, on a translated
# application's script (349 resources in five languages):
# - 13 characters typed into the Resources panel's search box leave the
#   resources whose labels hold them, every folder kept; erased again, the
#   whole tree is back;
# - the accelerator editor shows control-character keys ("^A", "\t",
#   "^\x42") as Ctrl+A, \t and Ctrl+B, not as boxes;
# - Ctrl+S with a read-only resource.h is refused with the system's
#   reason, and nothing is written.
# Screenshots: shot-tree-search.png, shot-accel-keys.png.
ts_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$ts_exe" ] || [ ! -f "$build/dlgsmith/include/windows.h" ]; then
  echo "wine-smoke: SKIPPED: Dlgsmith.exe or its include folder is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: the tree search check needs an X display or xvfb-run"
  return 0
fi
ts_display=()
[ -z "${DISPLAY:-}" ] && ts_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
ts_dir=$work/dlgtreesearch
rm -rf "$ts_dir"
mkdir -p "$ts_dir"
cp "$ts_exe" "$build/dlgsmith/Dlgsmith.xml" "$ts_dir/"
cp -r "$build/dlgsmith/include" "$ts_dir/"

python3 - "$ts_dir" <<'PY'
import sys
d = sys.argv[1]
langs = ["LANG_ENGLISH, SUBLANG_ENGLISH_US", "LANG_GERMAN, SUBLANG_GERMAN", "LANG_FRENCH, SUBLANG_FRENCH",
         "LANG_ITALIAN, SUBLANG_ITALIAN", "LANG_SPANISH, SUBLANG_SPANISH_MODERN"]
h, s = [], ['#include <windows.h>', '#include "resource.h"', '']
count, page = 0, 0
while count < 348:
    for lang in langs:
        if count >= 348:
            break
        s.append("LANGUAGE " + lang)
        if page % 2 == 0:
            s += ["IDD_PAGE_%d DIALOGEX 0, 0, 200, 100" % page, "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION",
                  'CAPTION "Page %d"' % page, 'FONT 8, "MS Shell Dlg"', "BEGIN",
                  '    DEFPUSHBUTTON "OK", IDOK, 140, 80, 50, 14', "END", ""]
        else:
            s += ["IDR_MENU_%d MENU" % page, "BEGIN", '    POPUP "&File"', "    BEGIN",
                  '        MENUITEM "E&xit", IDM_EXIT', "    END", "END", ""]
        count += 1
    h.append("#define %s %d" % (("IDD_PAGE_%d" if page % 2 == 0 else "IDR_MENU_%d") % page, 100 + page))
    page += 1
h += ["#define IDM_EXIT 40001", "#define IDR_KEYS 90", "#define ID_K1 40011", "#define ID_K2 40012", "#define ID_K3 40013"]
s += ["LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US", "IDR_KEYS ACCELERATORS", "BEGIN", '    "^A", ID_K1, ASCII',
      '    "\\t", ID_K2, ASCII', '    "^\\x42", ID_K3, ASCII', "END"]
open(d + "/resource.h", "w", newline="\r\n").write("\n".join(h) + "\n")
open(d + "/tree.rc", "w", newline="\r\n").write("\n".join(s) + "\n")
PY
chmod a-w "$ts_dir/resource.h"
cp "$ts_dir/tree.rc" "$ts_dir/tree.rc.before"
cp "$ts_dir/resource.h" "$ts_dir/resource.h.before"

cat >"$ts_dir/search.txt" <<'SCRIPT'
resize 900 700
wait 300
open tree.rc
dump-tree ts-tree-full.txt
click search:Resources
type IDD_PAGE_12 [
dump-search ts-search.txt
dump-tree ts-tree-typed.txt
screenshot shot-tree-search.bmp
keys backspace backspace backspace backspace backspace backspace backspace
keys backspace backspace backspace backspace backspace backspace
dump-search ts-search-erased.txt
dump-tree ts-tree-erased.txt
dblclick tree:IDR_KEYS
dump-editor ts-accel.txt
screenshot shot-accel-keys.bmp
keys ctrl+s
dump-log search-log.txt
quit
SCRIPT

(cd "$ts_dir" && DLGSMITH_TEST_SCRIPT=search.txt timeout 300 "${ts_display[@]}" "$WINE" Dlgsmith.exe >search.out 2>&1)
for b in "$ts_dir"/shot-*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
chmod u+w "$ts_dir/resource.h"
if [ ! -f "$ts_dir/search-log.txt" ]; then
  fail "tree search: the session did not finish; see $ts_dir/search.out"
  return 0
fi
ts_steps=$(grep '^FAIL' "$ts_dir/search-log.txt" | head -n 5)

# The typed filter: every folder, and only resources whose label holds it.
if [ -z "$ts_steps" ] && python3 - "$ts_dir" <<'PY'
import sys
d = sys.argv[1]
def tree(name):
    return open(f"{d}/{name}", encoding="utf-8").read().splitlines()
full, typed, erased = tree("ts-tree-full.txt"), tree("ts-tree-typed.txt"), tree("ts-tree-erased.txt")
folders = [l for l in full if not l.startswith("  ")]
want = [l for l in full if not l.startswith("  ") or "IDD_PAGE_12 [" in l]
items = [l for l in typed if l.startswith("  ")]
ok = typed == want and len(items) >= 2 and erased == full and len([l for l in full if l.startswith("  ")]) == 349
sys.exit(0 if ok else 1)
PY
then
  ok "tree search: 13 characters typed leave the matching resources of 349, every folder kept; erased, the whole tree is back"
else
  fail "tree search: $ts_steps; see $ts_dir/ts-tree-*.txt"
fi

# The accelerator editor's key column.
ts_keys=$(cut -d'|' -f3 "$ts_dir/ts-accel.txt" 2>/dev/null | tr -d ' ' | tr '\n' ';')
if [ "$ts_keys" = 'Ctrl+A;\t;Ctrl+B;' ]; then
  ok "accelerator editor: control-character keys show as Ctrl+A, \\t and Ctrl+B"
else
  fail "accelerator editor keys: $ts_keys (see $ts_dir/ts-accel.txt)"
fi

# Ctrl+S with a read-only resource.h: refused with the system's reason,
# the script and the header as they were.
ts_said=$(grep -a '^message Error: Cannot create .*resource\.h: ' "$ts_dir/search-log.txt" | head -n 1)
if [ -n "$ts_said" ] && cmp -s "$ts_dir/tree.rc" "$ts_dir/tree.rc.before" &&
   cmp -s "$ts_dir/resource.h" "$ts_dir/resource.h.before"; then
  ok "Ctrl+S with a read-only resource.h: refused with the reason (${ts_said#message Error: }), nothing written"
else
  fail "read-only resource.h at Ctrl+S: $(grep -a '^message\|^log 0' "$ts_dir/search-log.txt" | head -n 3 | tr '\n' ';')"
fi
