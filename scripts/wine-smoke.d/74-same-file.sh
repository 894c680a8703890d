# One file is one document whatever names it, asked of the file system:
# - wine_samefile.exe asks the port layer's same-file rule about a folder
#   reached by a second drive letter (a drive letter mapped onto it, as
#   subst does) and through a linked folder, a hard link, a generated table
#   of case pairs (every unit the system's upper-case table changes, drawn
#   with a fixed seed, and pairs other tables fold), each judged by the
#   system (a file made under one spelling and opened under the other,
#   CompareStringOrdinal for names that do not exist yet), and device names
#   as GetFullPathNameW reads them;
# - ZLIDE, driven through Ctrl+O and the tree: a file opened by the second
#   drive letter, edited and built with F7 (the build saves that tab), then
#   opened again from the tree and through the linked folder; b.zmp opened
#   from the tree and by a hard link (to a file no save has replaced: a
#   save writes a new file and puts it in place, which parts a hard link
#   from the saved name), and a case pair (第ⅰ章.zmp, 第Ⅰ章.zmp) opened under both names:
#   one tab each; 添加工程 of the project by the second letter adds none.
# Cost: about 20 s (one small program and one ZLIDE start).
. "$repo/scripts/wine-smoke.d/zlide.common"
SAMEFILE=$build/tests/wine/samefile/wine_samefile.exe
if [ ! -f "$SAMEFILE" ] || [ ! -f "$ZT_WS" ]; then
  echo "wine-smoke: SKIPPED: wine_samefile.exe or zt_ws.exe is not built"
  return 0
fi
sf=$work/same-file
rm -rf "$sf"
mkdir -p "$sf/base" "$sf/cwd"
# The second drive letter: a letter of this prefix mapped onto the folder
# (wine keeps its drive letters as links in dosdevices), taken away at the
# end so that the worker's later checks see the prefix as it was.
drive=q
dosdev=$WINEPREFIX/dosdevices/$drive:
rm -f "$dosdev"
ln -s "$sf/base" "$dosdev"
ln -s "$sf/base" "$sf/linked"
run "$sf/samefile.out" "$SAMEFILE" "$(winpath "$sf/base")" "Q:\\" "$(winpath "$sf/linked")"
rc=$?
tr -d '\r' <"$sf/samefile.out" >"$sf/samefile.txt"
mv "$sf/samefile.txt" "$sf/samefile.out"
if [ $rc -eq 0 ] && grep -q '^passed$' "$sf/samefile.out"; then
  ok "same file: wine_samefile ($(grep -c '^ok ' "$sf/samefile.out") checks, $(grep -c '^DIFF ' "$sf/samefile.out") told differences)"
else
  fail "same file: wine_samefile exited $rc: $(grep -E '^FAILED' "$sf/samefile.out" | head -n 8 | tr '\n' '|')"
fi
grep -E "^(NOTE|DIFF|CASE)" "$sf/samefile.out" | head -n 60 | sed "s/^/    /"

# The window road: one solution in the folder the second letter names.
rm -f "$dosdev"
ln -s "$sf/cwd/T/A" "$dosdev"
if ! zlide_setup "$sf/zlide" "the same-file window check"; then
  rm -f "$dosdev"
  return 0
fi
mkdir -p "$sf/zlide/app/zml/config"
cp "$repo/ide/scilexer/config/zml/"*.zhc "$sf/zlide/app/zml/config/"
if ! run "$sf/sln.out" "$ZT_WS" new-solution "$(winpath "$sf/cwd")" T ||
   ! run "$sf/a.out" "$ZT_WS" new-project "$(winpath "$sf/cwd/T/T.zsl")" A 102; then
  fail "same file: zt_ws.exe could not make the solution: $(head -n 3 "$sf/sln.out" "$sf/a.out")"
  rm -f "$dosdev"
  return 0
fi
A=$sf/cwd/T/A
mkdir -p "$A/代码"
for f in a b 第ⅰ章; do printf '// %s\r\n' "$f" >"$A/代码/$f.zmp"; done
ln "$A/代码/b.zmp" "$A/代码/h.zmp"
ln -s "$A" "$sf/cwd/linkedA"
wa=$(winpath "$A")
cat >"$sf/zlide.script" <<SCRIPT
wait-for tree /A/代码/a.zmp
window-size 1280 1024
key Ctrl+O
wait-for box
file-dialog Q:\\代码\\a.zmp
wait-for active a.zmp
key Ctrl+End
type //f7
tree-click /A
key F7
documents-dump $(winpath "$sf/f7.txt")
tree-dblclick /A/代码/a.zmp
wait-for active a.zmp
tree-dblclick /A/代码/b.zmp
wait-for active b.zmp
key Ctrl+O
wait-for box
file-dialog $(winpath "$sf/cwd/linkedA")\\代码\\A.ZMP
wait-for active a.zmp
tab-click a.zmp
wait-for active a.zmp
key Ctrl+O
wait-for box
file-dialog $wa\\代码\\h.zmp
wait-for active b.zmp
tree-dblclick /A/代码/第ⅰ章.zmp
wait-for active 第ⅰ章.zmp
tab-click b.zmp
wait-for active b.zmp
key Ctrl+O
wait-for box
file-dialog $wa\\代码\\第Ⅰ章.zmp
wait-for active 第ⅰ章.zmp
documents-dump $(winpath "$sf/open.txt")
file-answer Q:\\A.zpr
tree-rclick
popup 添加工程
wait-for tree /A
dump $(winpath "$sf/added.txt")
answer no
quit
SCRIPT
(cd "$sf/cwd" && ZLIDE_TEST_SCRIPT="$(winpath "$sf/zlide.script")" timeout 180 "$WINE" "$sf/zlide/app/ZLIDE.exe" \
   "$(winpath "$sf/cwd/T/T.zsl")" >"$sf/zlide.stdout" 2>&1)
rm -f "$dosdev"
log=$sf/zlide.script.log
sf_count() {  # FILE TEXT N CHECK: N lines of FILE hold TEXT
  local n
  n=$(grep -cF -- "$2" "$sf/$1" 2>/dev/null)
  if [ "$n" = "$3" ]; then ok "same file: $4"; else fail "same file: $4 ($n lines with '$2' in $1: $(grep '^document' "$sf/$1" 2>/dev/null | tr '\n' '|'))"; fi
}
if ! grep -q '^STEP quit' "$log" 2>/dev/null; then
  fail "same file: the ZLIDE session did not finish: $(grep FAIL "$log" 2>/dev/null | head -3 | tr '\n' '|') (last: $(tail -n 1 "$log" 2>/dev/null))"
elif grep -q FAIL "$log"; then
  fail "same file: failed steps: $(grep FAIL "$log" | head -5 | tr '\n' '|')"
else
  ok "same file: every step ran through Ctrl+O, the tree, the tabs, F7 and the popup menu"
fi
sf_count f7.txt 'title=a.zmp modified=0' 1 "F7 saves the tab opened by the second drive letter"
grep -q '//f7' "$A/代码/a.zmp" 2>/dev/null && ok "same file: and its edit is in a.zmp" ||
  fail "same file: a.zmp after F7: $(od -c "$A/代码/a.zmp" | head -n 2)"
sf_count open.txt 'title=a.zmp ' 1 "a.zmp opened by Q:, from the tree and through a linked folder is one tab"
sf_count open.txt 'title=b.zmp ' 1 "b.zmp opened from the tree and by a hard link is one tab"
sf_count open.txt 'title=h.zmp ' 0 "and the hard link opens no tab of its own"
sf_count open.txt '章.zmp ' 1 "第ⅰ章.zmp and 第Ⅰ章.zmp (one file for the file system) are one tab"
sf_count added.txt 'A [kind 2' 1 "添加工程 of Q:\\A.zpr leaves one project A in the tree"
zlide_windows "$sf" "same file"
