# SciLexer.dll: loaded by full path from a program folder of its own, a
# "scintilla" window selects lexers 89 and 90 by the lexer-number message
# (window message, the component's direct function and the exported
# Scintilla_DirectFunction) and gives back styles and fold levels.
probe=$build/ide/scilexer/scilexer_probe.exe
dll=$build/ide/scilexer/SciLexer.dll
if [ ! -f "$probe" ] || [ ! -f "$dll" ]; then
  echo "wine-smoke: SKIPPED: SciLexer.dll or scilexer_probe.exe is not built"
  return 0
fi
# Windows need an X display: the one wine-smoke provides, else a private Xvfb.
display_wrap=()
if [ -z "${DISPLAY:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    display_wrap=(xvfb-run -a)
  else
    echo "wine-smoke: SKIPPED: SciLexer checks need an X display or xvfb-run (apt-get install xvfb)"
    return 0
  fi
fi
app=$work/scilexer/app
rm -rf "$work/scilexer"
mkdir -p "$app" "$work/scilexer/cwd"
cp "$dll" "$probe" "$app/"
(cd "$work/scilexer/cwd" && timeout 120 "${display_wrap[@]}" "$WINE" "$app/scilexer_probe.exe" \
   "Z:$app/SciLexer.dll" "Z:$work/scilexer/probe.out" >"$work/scilexer/stdout" 2>&1)
rc=$?
if [ $rc -eq 0 ] && grep -q '^0 failures' "$work/scilexer/probe.out"; then
  ok "SciLexer.dll: lexers 89 and 90 through 4001 by message, direct function and export ($(grep -c '^ok ' "$work/scilexer/probe.out") checks)"
else
  fail "scilexer_probe exited $rc:"
  sed 's/^/    /' "$work/scilexer/probe.out" "$work/scilexer/stdout" 2>/dev/null
fi
