#!/bin/sh
# build_fixture.sh ZML SOURCE OUTDIR PRINT_ZMH: compiles SOURCE with zml --debug
# in OUTDIR (the debug data names the file as given, without folder) and
# links it with lld-link; a NAME.nod.zmp beside SOURCE is compiled without
# debug information (code without line records, as a library's) and linked
# in too.
set -e
zml=$1; src=$2; out=$3; print=$4
name=$(basename "$src" .zmp)
mkdir -p "$out"
cd "$out"
cp "$src" "$name.zmp"
# The fixtures share this folder and build in parallel: replace print.zmh
# by a rename, so that a compile reading it never sees a half-copied file.
cp "$print" "print.zmh.$name"
mv -f "print.zmh.$name" print.zmh
rm -f "$name.zdb"
libs=$(dirname "$zml")/lib
"$zml" --in-source-file "$name.zmp" --in-language-file "$(dirname "$zml")/language/default.zic" \
  --out-obj-file "$name.obj" --debug >/dev/null
objs="$name.obj"
nod="${src%.zmp}.nod.zmp"
if [ -f "$nod" ]; then
  cp "$nod" "$name.nod.zmp"
  "$zml" --in-source-file "$name.nod.zmp" --in-language-file "$(dirname "$zml")/language/default.zic" \
    --out-obj-file "$name.nod.obj" >/dev/null
  objs="$objs $name.nod.obj"
fi
# shellcheck disable=SC2086 # the object names hold no spaces
lld-link /NOLOGO /SAFESEH:NO /NODEFAULTLIB /SUBSYSTEM:CONSOLE "/OUT:$name.exe" $objs \
  "$libs/kernel32.lib" "$libs/user32.lib"
