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

# One session on the script: every kind through its command and questions.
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
command 40099
dlg-check 1090
file-answer app.bmp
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
command 40098
dlg-text 1092 BLOB
dlg-check 1094
file-answer page.html
dlg-button 1
command 40098
dlg-text 1092 CANCELLED
dlg-check 1094
file-answer
dlg-button 1
command 40110
dlg-button 2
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
