# ZLIDE's document tab groups and windows dialog, as a person uses them, and
# the hex view's self-creating window class.
hextest=$build/tests/wine/hexview/wine_hexview_test.exe
if [ -f "$hextest" ]; then
  if (cd "$work" && timeout 60 "$WINE" "$hextest" >"$work/hexview.out" 2>"$work/hexview.err"); then
    ok "hex view class CHexEditBase_SC: $(grep -c '^ok' "$work/hexview.out") checks (windows made by CreateWindowEx own their views)"
  else
    fail "hex view class CHexEditBase_SC: $(grep -v '^ok' "$work/hexview.out" | head -n 4 | tr '\n' ' ')"
  fi
else
  echo "wine-smoke: SKIPPED: $hextest is not built"
fi
