# A project of assembly sources built by the win64 zt_ws.exe with the win64
# ZASM.exe (language file and shipped headers beside it), in the solution
# the zt_ws section above made; the recorded link line is replayed natively
# and the program runs under the emulator.
# wine-smoke: after core
if [ ! -d "$ws/方案" ] || [ ! -f "$ws/prog/zasm/link.exe" ]; then
  echo "wine-smoke: SKIPPED: zt_ws.exe with ZASM.exe (the zt_ws project above was not made)"
else
  mkdir -p "$ws/prog/zasm/language"
  cp "$ZASM" "$ws/prog/zasm/"
  cp "$ZASM_DEFAULT" "$ws/prog/zasm/language/"
  rm -rf "$ws/prog/zasm/Include" && cp -r "$build/zasm/Include" "$ws/prog/zasm/"
  cd "$ws" || exit 1
  rm -f "$ws/prog/zasm/link_record.txt"
  if ! run "$work/zt_ws_asm_new.out" "$ZT_WS" new-project '方案\方案.zsl' Asm 102; then
    fail "zt_ws.exe could not make the assembly project: $(cat "$work/zt_ws_asm_new.out")"
  else
    cp "$repo/examples/hello.zam" "$ws/方案/Asm/代码/"
    run "$work/zt_ws_asm.out" "$ZT_WS" build '方案\方案.zsl' Asm --program prog
    rc=$?
    expected=$'正在编译工程 Asm...\nhello.zam\n正在链接...\n\n---------完成---------'
    if [ $rc -ne 0 ] || [ "$(tr -d '\r' <"$work/zt_ws_asm.out")" != "$expected" ]; then
      fail "zt_ws.exe build of a .zam project with ZASM.exe (exit $rc):"
      sed 's/^/    /' "$work/zt_ws_asm.out"
    else
      ok "zt_ws.exe build with ZASM.exe under wine"
      record=$ws/prog/zasm/link_record.txt
      folder=$(sed -n 's/^folder //p' "$record")
      folder=${folder#Z:}
      folder=${folder//\\//}
      args=()
      while IFS= read -r a; do
        a=${a//Z:\\/\\}
        args+=("${a//\\//}")
      done < <(sed -n 's/^arg //p' "$record")
      zt_run=$NATIVE/tests/support/zt_run
      if ! command -v lld-link >/dev/null || [ ! -x "$zt_run" ]; then
        echo "wine-smoke: SKIPPED: replaying the .zam project's link needs lld-link and the native zt_run"
      elif ! (cd "$folder" && lld-link /NOLOGO "${args[@]}" /SAFESEH:NO /NODEFAULTLIB "$build"/zml/lib/*.lib) \
          >"$work/replay_asm.out" 2>&1; then
        fail "the .zam project's recorded link line does not link natively: ${args[*]}"
        sed 's/^/    /' "$work/replay_asm.out"
      elif "$zt_run" "$ws/方案/Asm/输出/调试/Asm.exe" 2>&1 | head -n 1 | grep -qx 'Hello, world!'; then
        ok "the .zam project links natively from the recorded line and prints Hello, world! under zt_run"
      else
        fail "Asm.exe linked from the recorded line does not print Hello, world!"
      fi
      # The source moved to a shared folder outside the project, reached
      # through a folder link in 代码, beside a link back up the tree that
      # the walk must not enter. Wine 8 makes no junctions (mklink /J
      # fails), so the links are the host's symbolic links, which wine
      # shows as folders with the identities of their targets.
      mkdir -p "$ws/共享汇编"
      mv "$ws/方案/Asm/代码/hello.zam" "$ws/共享汇编/"
      ln -s "$ws/共享汇编" "$ws/方案/Asm/代码/共享"
      ln -s .. "$ws/方案/Asm/代码/回上"
      run "$work/zt_ws_asm_linked.out" "$ZT_WS" build '方案\方案.zsl' Asm --program prog
      rc=$?
      # The source's path changed: the debug data is made anew, which the
      # build says first.
      if [ $rc -ne 0 ] || [ "$(tr -d '\r' <"$work/zt_ws_asm_linked.out" | grep -v '^调试数据 ')" != "$expected" ]; then
        fail "zt_ws.exe build of a source in a linked folder beside a link back up (exit $rc):"
        sed 's/^/    /' "$work/zt_ws_asm_linked.out"
      else
        ok "zt_ws.exe under wine builds a source in a linked folder and leaves a link back up alone"
      fi
    fi
  fi
fi
