# Dlgsmith.exe's content views and code view under Xvfb, driven by the test
# hook on the kinds fixture (its manifest replaced by a richer one): an HTML
# page's text typed over and saved as Unicode, into its file and, from the
# compiled .res, into memory; the manifest's XML Tree against xmllint's
# tree, a text node edited in the Properties panel and saved; the code view
# of the whole script against the saved script, with the colours and
# weights its rich edit reports for keywords, strings and comments.
dlg_exe=$build/dlgsmith/Dlgsmith.exe
if [ ! -f "$dlg_exe" ]; then
  echo "wine-smoke: SKIPPED: $dlg_exe is not built"
  return 0
fi
if { [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; } || ! command -v llvm-rc >/dev/null ||
   ! command -v xmllint >/dev/null; then
  echo "wine-smoke: SKIPPED: Dlgsmith view checks need an X display or xvfb-run, llvm-rc and xmllint (scripts/install-deps)"
  return 0
fi
vw_display=()
[ -z "${DISPLAY:-}" ] && vw_display=(xvfb-run -a -s "-screen 0 1280x1024x24")

vw_dir=$work/dlgviews
rm -rf "$vw_dir"
mkdir -p "$vw_dir"
cp "$dlg_exe" "$build/dlgsmith/Dlgsmith.xml" "$vw_dir/"
cp -r "$build/dlgsmith/include" "$vw_dir/"
cp "$repo"/tests/dlgsmith/fixtures/kinds/* "$vw_dir/"
cat >"$vw_dir/app.manifest" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <!-- the kinds test -->
  <assemblyIdentity type="win32" name="Z.Kinds" version="1.0.0.0"/>
  <description>Kinds &amp; views</description>
  <dependency><dependentAssembly>
    <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" language="*"/>
  </dependentAssembly></dependency>
</assembly>
XML
cp "$vw_dir/app.manifest" "$vw_dir/orig.manifest"
vw_gui() {  # vw_gui SCRIPT: runs Dlgsmith.exe in vw_dir with the hook script
  (cd "$vw_dir" && DLGSMITH_TEST_SCRIPT=$1 timeout 120 "${vw_display[@]}" \
     "$WINE" Dlgsmith.exe >"$vw_dir/$1.out" 2>&1)
}
vw_png() {
  for b in "$vw_dir"/shot-*.bmp; do
    [ -f "$b" ] && python3 "$repo/scripts/wine-smoke.d/bmp2png.py" "$b" "${b%.bmp}.png" && rm -f "$b"
  done
}

# --- The script: file-backed views and the code view --------------------------
cat >"$vw_dir/script.txt" <<'SCRIPT'
open kinds.rc
command 42012
dump-tabs tabs-0.txt
activate-kind 11 0
dump-editor html-hex.txt
tab-menu 0 42015
dump-editor html-text-0.txt
text-type AB
grid-dblclick Charset value
dump-editor html-text-1.txt
screenshot shot-text.bmp
tab-menu 0 40125
dump-editor html-text-2.txt
activate-kind 9 0
dump-editor manifest-text.txt
tab-menu 1 42014
dump-editor xml-0.txt
xml-select 11
grid-click Content value
grid-type Kinds and views
dump-editor xml-1.txt
dump-grid xml-grid.txt
screenshot shot-xml.bmp
tab-menu 1 40125
command 40010
code-text code.txt
code-format code-runs.txt
screenshot shot-code.bmp
command 40121
code-text code-c.txt
tab-menu 0 42012
code-text code-html.txt
tab-click 0
tab-click 2
dump-tabs tabs.txt
tab-close 2
dump-tabs tabs-closed.txt
command 40010
code-text code-again.txt
saveas saved.rc
dump-log log-script.txt
quit
dlg-button 1
SCRIPT
vw_gui script.txt
vw_code=$?
vw_png
if [ $vw_code -ne 0 ] || [ ! -f "$vw_dir/saved.rc" ]; then
  fail "Dlgsmith.exe view session did not finish and save (exit $vw_code); see $vw_dir/script.txt.out"
  return 0
fi
vw_checks=$repo/tests/dlgsmith/view_checks.py
if [ -f "$vw_dir/tabs-0.txt" ] && ! grep -q Preview "$vw_dir/tabs-0.txt"; then
  ok "Resource Preview (42012) without a resource of the document shows nothing"
else
  fail "Resource Preview without a resource of the document opened the code view"
fi
if grep -qx 'menu 4294967295 Open with' "$vw_dir/log-script.txt" && grep -qx 'menu 40125 Save' "$vw_dir/log-script.txt"; then
  ok "tab menu of a file-backed resource: Open with (the views) and Save"
else
  fail "tab menu lacks Open with or Save"; grep '^menu' "$vw_dir/log-script.txt" | sed 's/^/    /'
fi
if python3 "$vw_checks" hex "$vw_dir/html-hex.txt" "$repo/tests/dlgsmith/fixtures/kinds/page.html" >"$vw_dir/hex.log" 2>&1; then
  ok "hexadecimal viewer of the HTML page: the rows xxd prints"
else
  fail "hexadecimal viewer rows differ from xxd"; sed 's/^/    /' "$vw_dir/hex.log"
fi
if [ "$(xxd -p "$vw_dir/page.html")" = "fffe41004200" ] && grep -qx 'charset 1' "$vw_dir/html-text-1.txt" &&
   grep -qx 'modified 0' "$vw_dir/html-text-2.txt"; then
  ok "Plain Text chosen in the tab's Open with: AB typed, Charset Unicode, the tab's Save writes FF FE 41 00 42 00 into the page's file"
else
  fail "Plain Text save did not write FF FE 41 00 42 00"; xxd "$vw_dir/page.html" | sed 's/^/    /'
fi
if python3 "$vw_checks" xml "$vw_dir/xml-0.txt" "$vw_dir/orig.manifest" >"$vw_dir/xml.log" 2>&1; then
  ok "XML Tree: the manifest's items follow the tree xmllint --debug prints"
else
  fail "XML Tree items differ from xmllint's tree"; sed 's/^/    /' "$vw_dir/xml.log"
fi
if xmllint --noout "$vw_dir/app.manifest" 2>/dev/null && grep -q '<description>Kinds and views</description>' "$vw_dir/app.manifest" &&
   grep -qx '      4 Kinds and views' "$vw_dir/xml-1.txt" &&
   python3 "$vw_checks" xml "$vw_dir/xml-1.txt" "$vw_dir/app.manifest" >>"$vw_dir/xml.log" 2>&1; then
  ok "XML Tree: a text node edited in the Properties panel and saved into the manifest's file"
else
  fail "XML Tree edit was not saved"; sed 's/^/    /' "$vw_dir/app.manifest"
fi
if python3 "$vw_checks" code "$vw_dir/code.txt" "$vw_dir/code-runs.txt" "$vw_dir/saved.rc" >"$vw_dir/code.log" 2>&1; then
  ok "code view: its text equals the saved script; keywords bold (127,0,85), strings (42,0,255), comments (63,127,95)"
else
  fail "code view text or colours are wrong"; sed 's/^/    /' "$vw_dir/code.log"
fi
if grep -q 'HMENU hmenu' "$vw_dir/code-c.txt" && [ "$(tr -d '\r' <"$vw_dir/code-html.txt" | grep -c .)" -le 3 ] &&
   grep -qE '^50 +HTML +"page.html"' "$vw_dir/code-html.txt"; then
  ok "code view: the C code (40121) and one resource's script from the tab's Resource Preview (42012)"
else
  fail "code view of the C code or of one resource is wrong"; sed 's/^/    /' "$vw_dir/code-html.txt"
fi

if grep -qx '\*tab Preview' "$vw_dir/tabs.txt" && ! grep -q Preview "$vw_dir/tabs-closed.txt" &&
   cmp -s "$vw_dir/code.txt" "$vw_dir/code-again.txt"; then
  ok "code view tab: shown again from its tab, closed, and opened again by the next Code preview"
else
  fail "code view tab did not switch, close or open again"; cat "$vw_dir/tabs.txt" "$vw_dir/tabs-closed.txt" | sed 's/^/    /'
fi

# --- The compiled .res: payloads held in memory -------------------------------
# The files as they were before the first session's saves.
cp "$vw_dir/orig.manifest" "$vw_dir/app.manifest"
cp "$repo/tests/dlgsmith/fixtures/kinds/page.html" "$vw_dir/page.html"
if ! (cd "$vw_dir" && llvm-rc -I /usr/share/mingw-w64/include -fo kinds.res -- kinds.rc >llvmrc.log 2>&1); then
  fail "llvm-rc could not compile the kinds fixture"
  return 0
fi
cat >"$vw_dir/memory.txt" <<'SCRIPT'
open kinds.res
activate-kind 9 0
command 42014
dump-editor mem-xml.txt
activate-kind 11 0
command 42015
text-type AB
grid-dblclick Charset value
answer 6
command 42016
dump-editor mem-hex.txt
dump-log log-memory.txt
toolbar-click 40010
code-text mem-code.txt
saveas mem.res
command 40122
command 40010
dump-tabs closed-tabs.txt
open kinds.res
command 40010
code-text mem-code-2.txt
quit
dlg-button 1
SCRIPT
vw_gui memory.txt
vw_code=$?
if [ $vw_code -ne 0 ] || [ ! -f "$vw_dir/mem.res" ]; then
  fail "Dlgsmith.exe memory session did not finish and save (exit $vw_code); see $vw_dir/memory.txt.out"
elif [ "$(python3 "$vw_checks" payload "$vw_dir/mem.res" 23 50)" = "fffe41004200" ] &&
     grep -qx '00000000  FF FE 41 00 42 00  ..A.B.' "$vw_dir/mem-hex.txt" && grep -q 'has been modified' "$vw_dir/log-memory.txt"; then
  ok "Plain Text of a page held in memory: Yes to the save question on switching to the hex view keeps the text (FF FE 41 00 42 00 in the view and the .res)"
else
  fail "the .res does not hold the saved text"; python3 "$vw_checks" payload "$vw_dir/mem.res" 23 50 | sed 's/^/    /'
fi
# Payloads held in memory show as "?" in the script (their files are made when it is saved).
if [ -s "$vw_dir/mem-code.txt" ] && grep -qE '^50 +HTML +"\?"' "$vw_dir/mem-code.txt" &&
   grep -q '^STRINGTABLE' "$vw_dir/mem-code.txt" && grep -q 'VERSIONINFO' "$vw_dir/mem-code.txt"; then
  ok "code view from the tool strip's Code preview button: the script of the .res document"
else
  fail "code view of the .res document is not its script"; head -20 "$vw_dir/mem-code.txt" | sed 's/^/    /'
fi
if [ -f "$vw_dir/closed-tabs.txt" ] && ! grep -q '^.tab' "$vw_dir/closed-tabs.txt" &&
   cmp -s "$vw_dir/mem-code.txt" "$vw_dir/mem-code-2.txt"; then
  ok "code view: closed with its document, nothing without one, the same script once the document is open again"
else
  fail "code view across closing and reopening the document"; sed 's/^/    /' "$vw_dir/closed-tabs.txt"
fi
if [ -f "$vw_dir/mem-xml.txt" ] && diff <(sed 1d "$vw_dir/mem-xml.txt") <(sed 1d "$vw_dir/xml-0.txt") >"$vw_dir/mem-xml.diff"; then
  ok "XML Tree of a manifest held in memory: the same items as from its file"
else
  fail "XML Tree of the manifest in memory differs"; sed 's/^/    /' "$vw_dir/mem-xml.diff"
fi
