#!/bin/sh
# Debugger benchmarks (see CMakeLists.txt). bench/debugger/run.sh [build-folder]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
work="$build/bench/debugger/work"
mkdir -p "$work"
cd "$work"
zml="$build/zml/zml"
libs="$build/zml/lib"
tools="$build/tests/debugger"
bench="$build/bench/debugger/bench_debugger"
link() { lld-link /NOLOGO /SAFESEH:NO /NODEFAULTLIB /SUBSYSTEM:CONSOLE "/OUT:$1.exe" "$1.obj" "$libs/kernel32.lib" "$libs/user32.lib"; }

# A loop whose body is N one-line statements, run M times.
gen() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
name, n, m = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
src = [".引用库 <*kernel32.lib>",
       "外部引用块 { 函数 标准调用 ExitProcess(uint32 code); }",
       "主函数 入口()", "{", "    int32 x = 0;", "    int32 i;",
       "    设 (i = 0; i < %d; i ++)" % m, "    {"]
src += ["        x = x + 1;"] * n
src += ["    }", "    ExitProcess(0);", "}"]
open(name + ".zmp", "wb").write(("\n".join(src) + "\n").encode("gbk"))
PY
  "$zml" --in-source-file "$1.zmp" --in-language-file "$build/zml/language/default.zic" --out-obj-file "$1.obj" --debug >/dev/null
  link "$1"
}

echo "== step-over latency"
gen steps 1 100000
"$bench" steps "$work/steps.exe" "$work/steps.zdb" steps.zmp 9 1000 "$tools"

echo "== breakpoint hits under continue"
gen hits10 10 2000
"$bench" hits "$work/hits10.exe" "$work/hits10.zdb" hits10.zmp 10 19 "$tools"
gen hits100 100 200
"$bench" hits "$work/hits100.exe" "$work/hits100.zdb" hits100.zmp 10 109 "$tools"
gen hits1000 1000 20
"$bench" hits "$work/hits1000.exe" "$work/hits1000.zdb" hits1000.zmp 10 1009 "$tools"

echo "== the steps that leave a callback into code without line records"
python3 "$here/leave.py" --build "$build" --sizes 1000,10000,30000
echo "== Shift+F11 out of a callback over about 1 MB of library stack (instructions)"
python3 "$here/leave.py" --build "$build" --sizes 1000,10000,30000 --stack 2000x500 --stack-limit 2

echo "== debug information of a generated 60,000-line program (one object holds at most 65535 relocations)"
python3 "$root/bench/zml_compile/gen.py" --lines 60000 --zml big.zmp --c big.c >/dev/null
t0=$(date +%s.%N)
"$zml" --in-source-file big.zmp --in-language-file "$build/zml/language/english.zic" --out-obj-file big.obj --debug >/dev/null
t1=$(date +%s.%N)
link big
t2=$(date +%s.%N)
xmllint --noout big.zdb
t3=$(date +%s.%N)
diff() { awk "BEGIN { printf \"%.2f\", $2 - $1 }"; }
echo "compile --debug $(diff "$t0" "$t1") s, lld-link $(diff "$t1" "$t2") s, xmllint --noout $(diff "$t2" "$t3") s, .zdb $(stat -c %s big.zdb) bytes"
"$bench" load "$work/big.exe" "$work/big.zdb" 1000000
