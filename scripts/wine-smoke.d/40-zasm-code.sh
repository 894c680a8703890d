# ZASM.exe: a code block in the default (Chinese) vocabulary assembles under
# wine into the instructions its statements name (a register pair division,
# a double shift, an x87 form, a port input, a system-register load).
if [ ! -f "$ZASM" ]; then
  echo "wine-smoke: SKIPPED: ZASM code block ($ZASM is not built)"
  return 0
fi
printf '.代码段\n{\n入口 开始()\n{\n  数据32 : 累加32 /= 计数32\n  累加32 ≮< 基数32 , 计数低\n  浮0 += 浮2\n  累加低 << 数据16\n  GDTR = [基数32]\n}\n}\n' |
  iconv -f UTF-8 -t GBK >"$scratch/代码.zam"
rm -f "$scratch/代码.obj"
run "$work/zasm_code.out" "$ZASM" -s 代码.zam -l "$ZASM_LANG"
rc=$?
zasm_code_expected='pushl %ebp
movl %esp, %ebp
divl %ecx
shldl %cl, %ebx, %eax
fadd %st(2), %st
inb %dx, %al
lgdtl (%ebx)
leave
retl $0'
zasm_code_got=$(llvm-objdump -d --no-show-raw-insn --no-leading-addr "$scratch/代码.obj" 2>/dev/null |
  grep -P '^\s' | sed 's/^\s*//; s/\t/ /g')
if [ "$rc" -eq 0 ] && [ "$zasm_code_got" = "$zasm_code_expected" ]; then
  ok "ZASM code-object: 代码.obj holds the statements' instructions"
else
  fail "ZASM code-object: exit $rc, disassembly: $zasm_code_got ($(cat "$work/zasm_code.out"))"
fi
