# The table of save roads on Windows (tests/wine/saveroads): every file
# ZLIDE and Dlgsmith save (code, form, companion, project, solution;
# Dlgsmith's script, header and payloads: the native table's rows,
# tests/saveroads/kinds.cpp) under a fault at
# each step of the save, a hard link, other spellings of the name (letter
# case, the short 8.3 name, forward slashes, "sub\..\."), a name of 255
# units and a change, rename or deletion by another program, each judged
# on disk through the system's calls; then the same kinds on a real full
# disk. Cost: about 30 s (two programs, one with a wine server of its own).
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

# The same table on a real full disk: a tmpfs of 128 KiB in a mount
# namespace of its own (as root, else in a user namespace), seen by a wine
# server of its own (a prefix made from this worker's, whose server lives
# outside the namespace); the program fills it to leave each number of
# pages free in turn. Cost: a few seconds.
fd=$st/full-disk
mkdir -p "$fd/disk" "$fd/files"
cp -al "$WINEPREFIX" "$fd/prefix"
for f in "$WINEPREFIX"/*.reg; do
  [ -f "$f" ] && cp -p --remove-destination "$f" "$fd/prefix/${f#"$WINEPREFIX"/}"
done
if [ -d "$WINEPREFIX/drive_c/users" ]; then
  rm -rf "$fd/prefix/drive_c/users"
  cp -a "$WINEPREFIX/drive_c/users" "$fd/prefix/drive_c/users"
fi
if [ "$(id -u)" = 0 ]; then unshare_args=-m; else unshare_args=-rm; fi
if ! unshare $unshare_args true 2>"$fd/unshare.err"; then
  echo "wine-smoke: note: save roads on a full disk not run: no mount namespace ($(head -n 1 "$fd/unshare.err"))"
else
  (cd "$fd" && WINEPREFIX="$fd/prefix" WINE="$WINE" WINESERVER="$WINESERVER" timeout 300 unshare $unshare_args sh -c '
    mount --make-rprivate / && mount -t tmpfs -o size=128k tmpfs "$1" || exit 97
    shift
    "$WINE" "$@"
    rc=$?
    "$WINESERVER" -k 2>/dev/null
    exit $rc' sh "$fd/disk" "$SAVEROADS" --full-disk "$(winpath "$fd/disk")" "$(winpath "$fd/files")" \
    "$(winpath "$build/zml")" "$(winpath "$repo/tests/forms/companions/lone-cr.zfl")" >"$fd/table.out" 2>&1)
  rc=$?
  tr -d '\r' <"$fd/table.out" >"$fd/table.txt"
  mv "$fd/table.txt" "$fd/table.out"
  if [ $rc -eq 0 ] && grep -q '^passed$' "$fd/table.out"; then
    ok "save roads table on a full disk: $(grep -c '^ok ' "$fd/table.out") kinds refused whole at every page left"
  elif [ $rc -eq 97 ]; then
    echo "wine-smoke: note: save roads on a full disk not run: the small disk cannot be mounted"
  else
    fail "save roads table on a full disk: wine_saveroads exited $rc: $(grep -E '^FAILED' "$fd/table.out" | head -n 12 | tr '\n' '|')"
  fi
fi
rm -rf "$fd/prefix"
