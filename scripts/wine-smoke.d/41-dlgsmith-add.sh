# Dlgsmith.exe's Add commands under Xvfb, driven by its test hook: every
# kind added to tests' app.rc through its command and questions (answers
# and file choices scripted), saved as .res and .rc; an independent lister
# and llvm-rc (windres for toolbars, which llvm-rc does not know) agree
# with the tree, and resource.h holds the new names.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith add checks need an X display or xvfb-run, and llvm-rc (scripts/install-deps)"
  return 0
fi
add_display=()
[ -z "${DISPLAY:-}" ] && add_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

add_dir=$work/dlgadd
rm -rf "$add_dir"
mkdir -p "$add_dir"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$add_dir/"
cp -r "$build/dlgsmith/include" "$add_dir/"
for f in app.rc app.ico app.cur app.bmp manifest.xml page.html data.bin; do
  cp "$repo/tests/dlgsmith/fixtures/$f" "$add_dir/"
done
add_tools=$repo/tests/dlgsmith
add_gui() {  # add_gui SCRIPT: runs Dlgsmith.exe in add_dir with the hook script
  (cd "$add_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 120 "${add_display[@]}" \
     "$WINE" Dlgsmith.exe >"$add_dir/$1.out" 2>&1)
}
add_png() {  # the hook's screenshots, as PNG for people to look at
  for b in "$add_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
}
add_names() { python3 "$add_tools/res_names.py" "$1"; }

# One session on the script: every kind through its command and questions
# (a chosen file's "Path designation" answered with OK: relative).
cat >"$add_dir/add.txt" <<'SCRIPT'
resize 900 700
wait 300
open app.rc
command 40102
command 40102
command 40105
command 40101
command 40104
command 40103
dlg-combo French (France)
screenshot shot-language.bmp
dlg-button 1
table-add
table-edit 0 2 Bonjour
command 40100
dlg-check 1091
screenshot shot-source.bmp
dlg-button 1
command 40110
dlg-check 1090
file-answer app.cur
dlg-button 1
dlg-button 1
command 40099
dlg-check 1090
file-answer app.bmp
dlg-button 1
dlg-button 1
command 40109
command 40098
dlg-text 1092 12a
dlg-check 1093
dlg-button 1
dlg-text 1092 301
screenshot shot-custom.bmp
file-answer data.bin
dlg-button 1
dlg-button 1
command 40098
dlg-text 1092 BLOB
dlg-check 1094
file-answer page.html
dlg-button 1
dlg-button 1
command 40098
dlg-text 1092 CANCELLED
dlg-check 1094
file-answer
dlg-button 1
command 40110
dlg-button 2
select-kind 2 1
screenshot shot-added.bmp
dump-tree add-tree.txt
dump-resources add-res.txt
dump-tabs add-tabs.txt
saveas add-out.res
saveas add-out.rc
dump-log add-log.txt
quit
SCRIPT
add_gui add.txt
add_rc=$?
add_png
if [ $add_rc -eq 0 ] && ! grep -q 'Unhandled' "$add_dir/add.txt.out"; then
  ok "Dlgsmith.exe: Add session ends with exit code 0"
else
  fail "Dlgsmith.exe: Add session ended with $add_rc: $(head -c 300 "$add_dir/add.txt.out")"
fi

# The tree, the document and the saved .res against the independent lister:
# every resource but the string tables (one per language) names an entry
# of its type, name (through resource.h) and language; images are counted
# under their groups.
if [ -f "$add_dir/add-out.res" ] && python3 - "$add_dir" "$add_tools" <<'PY'
import re, subprocess, sys
d, tools = sys.argv[1], sys.argv[2]
problems = []
def check(ok, what):
    if not ok: problems.append(what)
def lister(name):
    out = subprocess.run([sys.executable, tools + '/res_names.py', f'{d}/{name}'], capture_output=True, text=True, check=True)
    return [l.split() for l in out.stdout.splitlines() if l]
listed = lister('add-out.res')
values = {}
for line in open(f'{d}/resource.h', encoding='latin-1'):
    m = re.match(r'#define\s+(\w+)\s+(\d+)', line)
    if m: values[m.group(1)] = int(m.group(2))
res = [l.split() for l in open(f'{d}/add-res.txt', encoding='utf-8').read().splitlines() if l.startswith('resource ')]
def entry_name(name):
    if name.isdigit(): return '#' + name
    if name in values: return '#%d' % values[name]
    return name.upper()
expected = set()
for r in res:
    kind, rtype, name, lang = r[1], r[2], r[3], r[4]
    if kind == '5':
        continue
    expected.add((rtype if rtype.startswith('#') else rtype.upper(), entry_name(name), lang))
tables = {r[-1] for r in res if r[1] == '5'} if False else {r[5] for r in res if r[1] == '5'}
found = {(e[0], e[1], e[2]) for e in listed if e[0] not in ('#1', '#3', '#6')}
check(expected == found, f'resources vs .res entries: only in document {sorted(expected - found)}, only in .res {sorted(found - expected)}')
check(tables == {e[2] for e in listed if e[0] == '#6'}, 'string table languages')
# Each group's images: one new icon and one new cursor image of 32 x 32.
check(len([e for e in listed if e[0] == '#3']) >= 2 and len([e for e in listed if e[0] == '#1']) >= 2, 'icon and cursor images')
tree = open(f'{d}/add-tree.txt', encoding='utf-8').read().splitlines()
shown = [l.strip() for l in tree if l.startswith('  ')]
check(len(shown) == len(res), f'tree rows {len(shown)} vs resources {len(res)}')
for label in ('IDD_DIALOG1 [English (United States)]', 'IDD_DIALOG2 [English (United States)]',
              'IDR_MENU1 [English (United States)]', 'IDR_ACCELERATOR1 [English (United States)]',
              '2 [English (United States)]', 'String Table [French (France)]*', 'IDI_ICON1 [French (France)]',
              'IDI_CURSOR1 [French (France)]', 'IDB_BITMAP1 [French (France)]', 'IDR_301_1 [French (France)]',
              'IDR_BLOB1 [French (France)]'):
    check(label in shown, 'tree label ' + label)
for folder in ('"BLOB"', '301', 'Version Information', 'String Table', 'Cursor', 'Icon'):
    check(folder in tree, 'tree folder ' + folder)
for name in ('IDD_DIALOG1', 'IDD_DIALOG2', 'IDR_MENU1', 'IDR_ACCELERATOR1', 'IDI_ICON1', 'IDI_CURSOR1',
             'IDB_BITMAP1', 'IDR_301_1', 'IDR_BLOB1', 'IDS_STRING1'):
    check(name in values, 'resource.h lacks ' + name)
check('IDR_CANCELLED1' not in values, 'a cancelled file choice left its name in resource.h')
log = open(f'{d}/add-log.txt', encoding='utf-8').read()
check('message Error: Only one Manifest is allowed' in log, 'second manifest refused')
check('message Dlgsmith: Invalid ordinal identifier' in log, 'ordinal 12a refused')
tabs = open(f'{d}/add-tabs.txt', encoding='utf-8').read().splitlines()
for tab in ('IDD_DIALOG2', 'IDR_MENU1', 'IDR_ACCELERATOR1', 'String Table modified', 'IDR_301_1'):
    check(any(t.strip().lstrip('*').startswith('tab ' + tab) for t in tabs), 'editor opened: ' + tab)
check('active IDR_BLOB1' in tabs, 'the last added resource is active')
rc = open(f'{d}/add-out.rc', encoding='utf-8', errors='replace').read()
check('"Bonjour"' in rc, 'the new string table row in the script')
if problems:
    print('; '.join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: every kind added through its command and questions; tree, resource.h and the lister agree"
else
  fail "Dlgsmith.exe: Add session differs (see $add_dir/add-*.txt)"
fi
# The saved script compiles with llvm-rc to the entries of the saved .res
# (images compared by count: each compiler numbers them its own way).
# windres also writes a toolbar as a type-241 entry, which a .res from
# Dlgsmith leaves out (a toolbar lives in scripts only): not compared.
add_same_entries() {
  local a b
  a=$(add_names "$1" | grep -v '^#241 ') && b=$(add_names "$2" | grep -v '^#241 ') || return 1
  [ "$(echo "$a" | grep -v '^#[13] ')" = "$(echo "$b" | grep -v '^#[13] ')" ] &&
    [ "$(echo "$a" | grep -c '^#[13] ')" = "$(echo "$b" | grep -c '^#[13] ')" ]
}
if (cd "$add_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo back.res -- add-out.rc >/dev/null 2>&1) &&
   add_same_entries "$add_dir/back.res" "$add_dir/add-out.res"; then
  ok "Dlgsmith.exe: the script saved after adding compiles with llvm-rc to the entries of the .res"
else
  fail "Dlgsmith.exe: add-out.rc does not compile to the entries of add-out.res"
fi

# A binary document: the manifest removed and generated again (in memory),
# a second one refused; icon and custom data from files; a toolbar with its
# bitmap. The script saved from it compiles with windres (llvm-rc does not
# know TOOLBAR) to the same entries.
cat >"$add_dir/bin.txt" <<'SCRIPT'
resize 900 700
wait 300
open bin.res
select-kind 9 0
answer 6
key DELETE
command 40109
answer 6
command 40109
command 40106
command 40100
dlg-check 1090
file-answer app.ico
dlg-button 1
command 40099
dlg-check 1090
file-answer page.html
dlg-button 1
command 40098
dlg-check 1094
dlg-text 1092 BLOB
file-answer data.bin
dlg-button 1
command 40103
dlg-combo English (United States)
dlg-button 1
dump-tree bin-tree.txt
dump-resources bin-res.txt
saveas bin-out.res
saveas bin-out.rc
dump-log bin-log.txt
quit
SCRIPT
(cd "$add_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo bin.res -- app.rc >/dev/null 2>&1)
add_gui bin.txt
if python3 - "$add_dir" "$add_tools" <<'PY'
import subprocess, sys
d, tools = sys.argv[1], sys.argv[2]
problems = []
def check(ok, what):
    if not ok: problems.append(what)
res = [l.split() for l in open(f'{d}/bin-res.txt', encoding='utf-8').read().splitlines() if l.startswith('resource ')]
manifests = [r for r in res if r[1] == '9']
check(len(manifests) == 1 and manifests[0][5:] == ['memory', '381'], f'generated manifest: {manifests}')
log = open(f'{d}/bin-log.txt', encoding='utf-8').read()
check('message Error: Only one Manifest is allowed' in log, 'second manifest refused')
check('message Error: The file is not a bitmap.' in log, 'a page refused as a bitmap')
check(log.count('message Dlgsmith: Do you want Dlgsmith to generate a manifest.xml file for you?') == 1, 'manifest question asked once')
toolbars = [r for r in res if r[1] == '8']
check(len(toolbars) == 1 and any(r[1] == '1' and r[3] == toolbars[0][3] for r in res), 'toolbar and its bitmap')
check(any(r[1] == '2' and r[3] == 'IDI_ICON1' and r[5] == 'memory' for r in res), 'icon from a file, in memory')
check(any(r[2] == 'BLOB' and r[5:] == ['memory', str(len(open(f'{d}/data.bin', 'rb').read()))] for r in res), 'custom data in memory')
check(len([r for r in res if r[1] == '5']) == 1, 'no second string table for a language that has one')
out = subprocess.run([sys.executable, tools + '/res_names.py', f'{d}/bin-out.res'], capture_output=True, text=True, check=True).stdout
check('#24 #1 1033' in out.splitlines(), 'the manifest in the saved .res')
check(any(l.startswith('#2 ') for l in out.splitlines() if l.split()[1] not in ('#106',)), 'the toolbar bitmap in the saved .res')
if problems:
    print('; '.join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: a binary document takes a generated manifest, files and a toolbar with its bitmap"
else
  fail "Dlgsmith.exe: binary-document additions differ (see $add_dir/bin-*.txt)"
fi
add_windres=$(command -v i686-w64-mingw32-windres || command -v x86_64-w64-mingw32-windres || true)
if [ -n "$add_windres" ]; then
  if (cd "$add_dir" && "$add_windres" -I include -O res -o bin-back.res bin-out.rc >bin-windres.log 2>&1) &&
     add_same_entries "$add_dir/bin-back.res" "$add_dir/bin-out.res" && grep -q ' TOOLBAR 16, 15' "$add_dir/bin-out.rc"; then
    ok "Dlgsmith.exe: the script with the new toolbar compiles with windres to the entries of the .res"
  else
    fail "Dlgsmith.exe: bin-out.rc does not compile with windres to the entries of bin-out.res (bin-windres.log)"
  fi
fi
