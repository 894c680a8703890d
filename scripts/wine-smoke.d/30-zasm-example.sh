# ZASM.exe assembles a shipped example (functions, loops, calls, an included
# header of zasm/Include) to the same code and data as the native zasm. The
# objects differ only where they name the build: the timestamp, the import
# library's path in .drectve and the source path of the file symbol, so the
# sections with the program are compared.
ZASM_EXE=$build/zasm/ZASM.exe
ZASM_NATIVE=$NATIVE/zasm/zasm
if [ ! -f "$ZASM_EXE" ] || [ ! -x "$ZASM_NATIVE" ]; then
  echo "wine-smoke: SKIPPED: ZASM example (needs $ZASM_EXE and the native $ZASM_NATIVE)"
else
  zdir=$scratch/zasm_example
  rm -rf "$zdir"
  mkdir -p "$zdir"
  cp "$repo/examples/loops.zam" "$repo/examples/print.zah" "$zdir/"
  cd "$zdir" || exit 1
  run "$work/zasm_example.out" "$ZASM_EXE" -s loops.zam -l "$ZASM_LANG" -o wine.obj
  rc=$?
  if [ $rc -ne 0 ] || [ ! -s wine.obj ]; then
    fail "ZASM example: exit code $rc, output: $(iconv -f GBK -t UTF-8 "$work/zasm_example.out" 2>/dev/null)"
  elif ! "$ZASM_NATIVE" -s loops.zam -l "$NATIVE/zasm/language/default.zic" -o native.obj >/dev/null 2>&1; then
    fail "ZASM example: the native zasm failed"
  else
    sections() { llvm-objdump -d -r -s -j .code -j .data -j .const "$1" | tail -n +3; }
    if [ "$(sections wine.obj)" = "$(sections native.obj)" ] && [ -n "$(sections wine.obj)" ]; then
      ok "ZASM.exe assembles loops.zam to the native zasm's code and data"
    else
      fail "ZASM example: ZASM.exe's object differs from the native zasm's"
    fi
  fi
  cd "$scratch" || exit 1
fi
