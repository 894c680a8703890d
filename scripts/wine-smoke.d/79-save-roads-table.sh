# The table of save roads on Windows (tests/wine/saveroads): every file
# ZLIDE and Dlgsmith save (code, form, companion, project, solution;
# Dlgsmith's script, header, a bitmap and a data payload) under a fault at
# each step of the save, a hard link, other spellings of the name (letter
# case, the short 8.3 name, forward slashes, "sub\..\."), a name of 255
# units and a change, rename or deletion by another program, each judged
# on disk through the system's calls. Cost: a few seconds (one program).
SAVEROADS=$build/tests/wine/saveroads/wine_saveroads.exe
if [ ! -f "$SAVEROADS" ]; then
  echo "wine-smoke: SKIPPED: wine_saveroads.exe is not built"
  return 0
fi
st=$work/save-table
rm -rf "$st"
mkdir -p "$st/files"
run "$st/table.out" "$SAVEROADS" "$(winpath "$st/files")" "$(winpath "$build/zml")" \
  "$(winpath "$repo/tests/forms/companions/lone-cr.zfl")"
rc=$?
tr -d '\r' <"$st/table.out" >"$st/table.txt"
mv "$st/table.txt" "$st/table.out"
if [ $rc -eq 0 ] && grep -q '^passed$' "$st/table.out"; then
  ok "save roads table: $(grep -c '^ok ' "$st/table.out") checks on disk"
else
  fail "save roads table: wine_saveroads exited $rc: $(grep -E '^FAILED' "$st/table.out" | head -n 12 | tr '\n' '|')"
fi
