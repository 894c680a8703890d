# The dialog editor against the system's dialog manager: base units equal
# MapDialogRect of a dialog in the same font, every control of the template
# Dlgsmith writes lies at the canvas's pixel rectangle, previews are real
# windows (none for Dlgsmith's own classes, a rich edit as "EDIT", a list
# box with its window's height), the test dialog has one window per control
# of its class, shows the linked menu and closes on IDOK; an editing session (insert, grid and snap
# drags) is replayed and each canvas is saved as a picture to look at.
CHECK=$build/dlgsmith/dlgsmith_dialogcheck.exe
if [ ! -f "$CHECK" ]; then
  echo "wine-smoke: SKIPPED: dlgsmith_dialogcheck.exe is not built"
  return 0
fi
dlgdir=$work/dlgsmith_dialog
rm -rf "$dlgdir"
mkdir -p "$dlgdir/dialogs" "$dlgdir/alltypes"
run "$dlgdir/dialogs.out" "$CHECK" "$(winpath "$repo/tests/dlgsmith/fixtures/dialogs.rc")" "$(winpath "$dlgdir/dialogs")"
rc=$?
if [ $rc -eq 0 ] && grep -q "IDD_KEYWORDS: base units" "$dlgdir/dialogs.out" &&
   grep -q "IDD_KEYWORDS: test dialog has 22 of 22" "$dlgdir/dialogs.out"; then
  ok "dialog editor: dialogs.rc placed by the dialog manager as on the canvas ($(tail -n 1 "$dlgdir/dialogs.out"))"
else
  fail "dialog editor: dialogs.rc: exit $rc: $(grep -v '^ok' "$dlgdir/dialogs.out" | head -n 5)"
fi
run "$dlgdir/alltypes.out" "$CHECK" "$(winpath "$repo/tests/dlgsmith/editor/alltypes.rc")" "$(winpath "$dlgdir/alltypes")" \
  "$(winpath "$repo/tests/dlgsmith/editor/session.txt")"
rc=$?
if [ $rc -eq 0 ] && grep -q "^ok IDD_ALLTYPES: preview 3023 (none)" "$dlgdir/alltypes.out" &&
   grep -qi "^ok IDD_ALLTYPES: preview 3019 Edit" "$dlgdir/alltypes.out" &&
   grep -q "^ok IDD_ALLTYPES: preview 3005 ListBox height" "$dlgdir/alltypes.out" &&
   grep -q "IDC_BUTTON1 text=\"Button1\" du=140,195,50,14" "$dlgdir/alltypes.out" &&
   grep -q "^ok IDD_ALLTYPES: the linked menu shows in the test dialog (2 items)" "$dlgdir/alltypes.out" &&
   grep -q "^guide" "$dlgdir/alltypes.out"; then
  ok "dialog editor: every control type previewed, own classes painted, test dialog with its menu, session replayed with guides"
else
  fail "dialog editor: alltypes.rc: exit $rc: $(grep -v '^ok\|^control' "$dlgdir/alltypes.out" | head -n 5)"
fi
for b in "$dlgdir"/*/*.bmp; do
  [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
done
