# Dlgsmith.exe's keys under Xvfb, typed through the system's input as a
# person types them: the accelerator keys act on the dialog editor's
# selection (Ctrl+A, Ctrl+C, Shift+Delete, Ctrl+Z, Ctrl+Y, Shift+Insert,
# Ctrl+X, Ctrl+V, Ctrl+Insert), F1 opens the help, Ctrl+S saves; inside a
# text field of the Properties panel the clipboard and undo keys edit the
# field's text and leave the controls alone. The first start without a settings file asks
# once whether to configure the include paths and writes the settings file.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith key checks need an X display or xvfb-run (scripts/install-deps)"
  return 0
fi
ky_display=()
[ -z "${DISPLAY:-}" ] && ky_display=(xvfb-run -a -s "-screen 0 1280x1024x24")
ky_dir=$work/dlgkeys
rm -rf "$ky_dir"
mkdir -p "$ky_dir"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$ky_dir/"
cp -r "$build/dlgsmith/include" "$ky_dir/"

# ky_run NAME [ENV=VALUE...]: plays NAME.txt; false when the session did not reach its end.
ky_run() {
  local name=$1
  shift
  (cd "$ky_dir" && env "$@" DLGSMITH_TEST_SCRIPT=$name.txt timeout 120 "${ky_display[@]}" "$WINE" Dlgsmith.exe \
     >"$name.out" 2>&1)
  for b in "$ky_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
  [ -f "$ky_dir/$name-log.txt" ]
}
ky_fails() { grep '^FAIL' "$ky_dir/$1-log.txt" | head -n 5; }
# ky_ids FILE: the ID names of a form dump's controls, in order, on one line.
ky_ids() { grep -o 'id=[A-Za-z0-9_]*' "$ky_dir/$1" | tr '\n' ' '; }

printf '%s\r\n' '#include <windows.h>' '#define IDD_KEYS 100' '#define IDC_ONE 1001' '#define IDC_TWO 1002' '#define IDD_TALL 101' '' \
  'IDD_KEYS DIALOGEX 0, 0, 200, 100' 'STYLE DS_SETFONT | WS_POPUP | WS_CAPTION' 'CAPTION "Keys"' \
  'FONT 8, "MS Shell Dlg"' 'BEGIN' '    PUSHBUTTON "One", IDC_ONE, 10, 10, 50, 14' \
  '    PUSHBUTTON "Two", IDC_TWO, 10, 40, 50, 14' 'END' '' \
  'IDD_TALL DIALOGEX 0, 0, 200, 700' 'STYLE DS_SETFONT | WS_POPUP | WS_CAPTION' 'CAPTION "Tall"' \
  'FONT 8, "MS Shell Dlg"' 'BEGIN' '    PUSHBUTTON "Top", IDC_ONE, 10, 10, 50, 14' 'END' >"$ky_dir/keys.rc"

cat >"$ky_dir/keys.txt" <<'SCRIPT'
record-opens on
open keys.rc
dblclick tree:IDD_KEYS
click control:IDC_ONE
keys ctrl+a
form-dump keys-all.txt
keys ctrl+c shift+delete
form-dump keys-deleted.txt
keys ctrl+z
form-dump keys-undone.txt
keys ctrl+y
form-dump keys-redone.txt
keys shift+insert
form-dump keys-pasted.txt
keys ctrl+a ctrl+x
form-dump keys-cut.txt
keys ctrl+v
form-dump keys-cut-pasted.txt
click control:IDC_ONE
keys ctrl+insert ctrl+v
form-dump keys-copied.txt
click control:IDC_TWO
click grid:Caption
keys home shift+end ctrl+c end ctrl+v
keys ctrl+z ctrl+v
keys return
form-dump keys-field.txt
keys f1
dump-opens keys-opens.txt
keys ctrl+s
dump-window keys-window.txt
screenshot shot-keys.bmp
dump-log keys-log.txt
quit
SCRIPT
if ! ky_run keys; then
  fail "Dlgsmith.exe: the keys session did not finish; see $ky_dir/keys.out"
else
  # Each step against the one before: the count of controls and the
  # selection the key left.
  ky_count() { grep -c '^control ' "$ky_dir/$1"; }
  if [ -z "$(ky_fails keys)" ] && [ "$(ky_count keys-all.txt)" = 2 ] && [ "$(grep -c '^control .* \(primary\|selected\)' "$ky_dir/keys-all.txt")" = 2 ] &&
     [ "$(ky_count keys-deleted.txt)" = 0 ] && [ "$(ky_count keys-undone.txt)" = 2 ] &&
     [ "$(ky_count keys-redone.txt)" = 0 ] && [ "$(ky_count keys-pasted.txt)" = 2 ] &&
     [ "$(ky_count keys-cut.txt)" = 0 ] && [ "$(ky_count keys-cut-pasted.txt)" = 2 ] &&
     [ "$(ky_count keys-copied.txt)" = 3 ]; then
    ok "accelerator keys in the dialog editor: Ctrl+A, Ctrl+C, Shift+Delete, Ctrl+Z, Ctrl+Y, Shift+Insert, Ctrl+X, Ctrl+V, Ctrl+Insert"
  else
    fail "accelerator keys in the dialog editor: $(ky_fails keys); controls after each key:" \
      "$(for f in all deleted undone redone pasted cut cut-pasted copied; do printf '%s=%s ' $f "$(ky_count keys-$f.txt 2>/dev/null)"; done)"
  fi
  if grep -q 'id=IDC_TWO text="TwoTwo"' "$ky_dir/keys-field.txt" && [ "$(ky_count keys-field.txt)" = 3 ]; then
    ok "Ctrl+C, Ctrl+V and Ctrl+Z in a Properties text field edit the field's text, not the dialog's controls"
  else
    fail "clipboard keys in a Properties field: $(grep -o 'text="[^"]*"' "$ky_dir/keys-field.txt" | tr '\n' ' ')"
  fi
  if [ -s "$ky_dir/keys-opens.txt" ] && grep -qx 'title keys.rc - Dlgsmith' "$ky_dir/keys-window.txt"; then
    ok "F1 opens the help; Ctrl+S saves (no modified mark in the title)"
  else
    fail "F1 or Ctrl+S: opens '$(cat "$ky_dir/keys-opens.txt" 2>/dev/null)'; $(grep '^title' "$ky_dir/keys-window.txt" 2>/dev/null)"
  fi
fi

# The wheel over the dialog editor's canvas while the resource tree has the
# keyboard: Ctrl+wheel zooms in and out, the wheel alone scrolls the canvas
# (the tree under the keyboard does not move).
cat >"$ky_dir/wheel.txt" <<'SCRIPT'
open keys.rc
dblclick tree:IDD_TALL
click tree:IDD_TALL
form-dump wheel-0.txt
wheel canvas:50,20 120 ctrl
form-dump wheel-zoomed-in.txt
wheel canvas:50,20 -120 ctrl
form-dump wheel-zoomed-out.txt
wheel canvas:50,20 -120
form-dump wheel-down.txt
dump-tree wheel-tree.txt
screenshot shot-wheel.bmp
dump-log wheel-log.txt
quit
SCRIPT
if ! ky_run wheel; then
  fail "Dlgsmith.exe: the wheel session did not finish; see $ky_dir/wheel.out"
else
  ky_base() { grep -o '^base [0-9]*x[0-9]*' "$ky_dir/$1"; }
  ky_scroll() { grep -o 'scroll [0-9-]*,[0-9-]*' "$ky_dir/$1"; }
  if [ -z "$(ky_fails wheel)" ] && [ "$(ky_scroll wheel-0.txt)" = "scroll 0,0" ] &&
     [ "$(ky_base wheel-zoomed-in.txt)" != "$(ky_base wheel-0.txt)" ] &&
     [ "$(ky_base wheel-zoomed-out.txt)" = "$(ky_base wheel-0.txt)" ] &&
     [ "$(ky_scroll wheel-zoomed-out.txt)" = "scroll 0,0" ] && ky_scroll wheel-down.txt | grep -q 'scroll 0,[1-9]'; then
    ok "wheel over the canvas while the tree has the keyboard: Ctrl+wheel zooms in and back, the wheel scrolls ($(ky_scroll wheel-down.txt))"
  else
    fail "wheel over the canvas: $(ky_fails wheel) $(for f in 0 zoomed-in zoomed-out down; do printf '%s: %s %s; ' $f "$(ky_base wheel-$f.txt)" "$(ky_scroll wheel-$f.txt)"; done)"
  fi
fi

# The first start: no settings file. The question comes once (Yes opens
# the include-paths page, cancelled here); the settings file is written, and
# the next start asks nothing.
mkdir -p "$ky_dir/first"
cp "$dlg_exe" "$ky_dir/first/"
cat >"$ky_dir/first/ask.txt" <<'SCRIPT'
dump-dialog ../first-dialog.txt
dlg-button 2
dump-log ../first-ask-log.txt
quit
SCRIPT
cat >"$ky_dir/first/again.txt" <<'SCRIPT'
dump-window ../first-again-window.txt
dump-log ../first-again-log.txt
quit
SCRIPT
ky_first() {
  (cd "$ky_dir/first" && DLGSMITH_TEST_FIRST_RUN=1 DLGSMITH_TEST_SCRIPT=$1.txt timeout 120 "${ky_display[@]}" \
     "$WINE" Dlgsmith.exe >"../first-$1.out" 2>&1)
}
ky_first ask
ky_first again
if grep -qx 'message Dlgsmith: No include paths are configured. Do you want to configure include paths now?' \
     "$ky_dir/first-ask-log.txt" 2>/dev/null && grep -qi 'include' "$ky_dir/first-dialog.txt" &&
   [ -f "$ky_dir/first/Dlgsmith.xml" ] && [ -f "$ky_dir/first-again-log.txt" ] &&
   ! grep -q '^message' "$ky_dir/first-again-log.txt"; then
  ok "first start: the include-paths question once, Yes opens the include-paths page; the settings file is written and the next start asks nothing"
else
  fail "first-start question: $(grep '^message\|^FAIL' "$ky_dir/first-ask-log.txt" "$ky_dir/first-again-log.txt" 2>/dev/null | head -n 4);" \
    "dialog: $(head -n 2 "$ky_dir/first-dialog.txt" 2>/dev/null)"
fi
