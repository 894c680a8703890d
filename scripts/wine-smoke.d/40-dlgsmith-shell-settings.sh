# Dlgsmith.exe's main window under Xvfb, driven by its test hook: the
# Preferences, loading on the worker thread, the file dialogs, the script
# template page, quitting with changes, dropped files, a script that does
# not exist, a session that cannot start, and keys through the system's input.
. "$repo/scripts/wine-smoke.d/dlgsmith-shell.common" || return 0

# Preferences: the page tree with the shell's pages, edits on three pages
# applied to Dlgsmith.xml (the macro cut at the blank, a drive path with its
# backslash, a relative path refused), and the page shown last at the next
# opening. Last, since it changes the settings.
cat >"$dlg_dir/options.txt" <<'SCRIPT'
resize 900 700
wait 300
menu Options>Preferences...
dump-dialog opt-1.txt
screenshot shot-options1.bmp
options-page 150
dlg-text 1022 UN ICODE
dlg-select 1019 DIALOGEX
options-page 152
dlg-text 1061 myres.h
dlg-select 1060 UTF-8
options-page 130
dlg-text 1005 C:\windows
dlg-button 1009
dlg-text 1005 relative\path
dlg-button 1009
dump-dialog opt-2.txt
screenshot shot-options2.bmp
dlg-button 1032
dlg-button 1
menu Options>Preferences...
dump-dialog opt-3.txt
dlg-button 2
dump-log opt-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/opt-*.txt
dlg_gui options.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys, xml.etree.ElementTree as ET
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
first = dump("opt-1")
check("control 1029 Static \"General\"" in first and "control 1070 Button \"Auto check updates\" checked" in first,
      "opens at General")
second = dump("opt-2")
check(second.count("item C:\\windows\\") == 1 and not any(l.startswith("item relative") for l in second),
      "include path added with its backslash, relative path refused")
check(dump("opt-3")[2] == "control 1005 Edit \"\"", "reopens at the page shown last")
root = ET.parse(f"{d}/Dlgsmith.xml").getroot()
check(root.findtext("headerName") == "myres.h", "header name")
check([e.get("path") for e in root.iter("include")] == ["C:\\windows\\"], "include list")
check(root.find("codeGeneration/unicode").get("macro") == "UN", "macro cut at the blank")
check(root.find("codeGeneration/encoding").get("value") == "2", "encoding")
check(root.find("codeGeneration/dialogEx").get("value") == "true", "dialog style")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: Preferences pages apply to Dlgsmith.xml and reopen at the page shown last"
else
  fail "Dlgsmith.exe: Preferences differ (see $dlg_dir/opt-*.txt, Dlgsmith.xml)"
fi

# Loading on the worker thread, scripts named with "/" and with includes
# and files relative to them: a question asked during the load (a missing
# header, answered No) leaves no document and the window enabled again; a
# nested script opens from the command line and by a path mixing "\" and
# "/"; the menus are owner-drawn with the commands' pictures; Associate .rc
# files writes the class registry.
ld_dir=$dlg_dir/load/sub/dir
rm -rf "$dlg_dir/load"
mkdir -p "$ld_dir/inc/deeper" "$ld_dir/img"
cp "$dlg_dir/app.ico" "$ld_dir/img/"
printf '#include "deeper/more.h"\n#define IDI_APP 104\n' >"$ld_dir/inc/defs.h"
printf '#include "..\\\\last.h"\n#define IDI_TWO 105\n' >"$ld_dir/inc/deeper/more.h"
printf '#define IDI_THREE 106\n' >"$ld_dir/inc/last.h"
printf '#include "inc/defs.h"\nIDI_APP ICON "img/app.ico"\nIDI_TWO ICON "img\\\\app.ico"\nIDI_THREE ICON "./img/../img\\\\app.ico"\n' \
  >"$ld_dir/nested.rc"
printf '#include "none.h"\n1 ICON "img/app.ico"\n' >"$ld_dir/missing.rc"
ld() { winpath "$dlg_dir/$1"; }
cat >"$dlg_dir/load.txt" <<SCRIPT
resize 900 700
wait 300
answer 7
open load/sub/dir/missing.rc
dump-window $(ld ld-1.txt)
open $(ld load)/sub/dir/nested.rc
dump-window $(ld ld-2.txt)
dump-tree $(ld ld-tree.txt)
dump-menus $(ld ld-menus.txt)
menu-picture 0 $(ld shot-menufile.bmp) 1
menu-picture 2 $(ld shot-menuview.bmp) 3
menu Tools>Associate .rc files with Dlgsmith
dump-log $(ld ld-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/ld-*.txt
dlg_gui load.txt
dlg_png
printf 'dump-tree %s\ndump-window %s\nquit\n' "$(ld ld-cmd-tree.txt)" "$(ld ld-cmd.txt)" >"$dlg_dir/loadcmd.txt"
(cd "$dlg_dir" && DLGSMITH_TEST_SCRIPT=loadcmd.txt timeout 120 "${dlg_display[@]}" \
   "$WINE" Dlgsmith.exe load/sub/dir/nested.rc >"$dlg_dir/loadcmd.txt.out" 2>&1)
ld_assoc=$(wine_reg query 'HKCR\DlgsmithFile\shell\Open\Command' 2>/dev/null | tr -d '\r')
if python3 - "$dlg_dir" "$ld_assoc" <<'PY'
import sys
d, assoc = sys.argv[1], sys.argv[2]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
log = dump("ld-log")
check(any("none.h could not be found in any include path" in l for l in log), "question from the load")
one = dump("ld-1")
check(one[:2] == ["enabled yes", "active yes"] and "title Dlgsmith" in one, "no document after No, window enabled")
two = dump("ld-2")
check(two[:3] == ["enabled yes", "active yes", "tree shown"] and "status Ready" in two, "window after a load")
icons = ["  IDI_APP [English (United States)]", "  IDI_THREE [English (United States)]", "  IDI_TWO [English (United States)]"]
check([l for l in dump("ld-tree") if l.startswith("  ")] == icons, "nested includes and files by either separator")
check([l for l in dump("ld-cmd-tree") if l.startswith("  ")] == icons and dump("ld-cmd")[0] == "enabled yes",
      "the same script from the command line")
menus = dump("ld-menus")
items = [l.split() for l in menus if l.startswith("  ")]
check(items and all(i[1] == "owner" for i in items), "every submenu item owner-drawn")
def item(command):
    return next((l for l in menus if l.split()[0] == str(command)), "")
check(item(40008).split()[2].endswith("x21") and "&Open project...\tCtrl+O" in item(40008), "item size and text")
check(any(l.split()[0] == "0" and "0x5" in l.split() for l in menus if l.startswith("  ")), "separators 5 high")
check(" checked " in item(42007) or " grayed checked " in item(42007), "Auto Save Layout checked")
check(item(40125) and " grayed " not in item(40125), "Save enabled with a document")
check("Associate .rc files with Dlgsmith" in item(42004) and "New instance" in item(42003), "Tools and File items")
# Tools holds Associate and Messages only; Symbol list is the tool strip's.
tools = menus[menus.index("bar Tools") + 1:] if "bar Tools" in menus else []
tools = [l.split()[0] for l in tools[:next((i for i, l in enumerate(tools) if l.startswith("bar ")), len(tools))]]
check(tools == ["42004", "42032"], "Tools menu items " + " ".join(tools))
check(not item(40005), "no menu item for Symbol list")
check("Resource files are now associated with Dlgsmith." in " ".join(log), "association confirmed")
check('Dlgsmith.exe" "%1"' in assoc, "class registry: open command")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: loads on a worker thread, scripts by '/' paths with nested includes, owner-drawn menus, .rc association"
else
  fail "Dlgsmith.exe: loading, menus or association differ (see $dlg_dir/ld-*.txt)"
fi

# The document commands through the open and save dialogs (answered by the
# hook, which logs what each dialog started with): Open cancelled, New
# project writing an empty script and its header, a dialog added and saved
# under a new name as .res, that file opened, and Save As starting at the
# .res filter with the document's name.
rm -rf "$dlg_dir/fd"
mkdir -p "$dlg_dir/fd"
cat >"$dlg_dir/fd.txt" <<SCRIPT
resize 900 700
wait 300
file-answer cancel
menu File>Open project...
file-answer $(ld fd/new.rc)
menu File>New project...
dump-window $(ld fd-1.txt)
menu File>Add a resource...>Dialog
file-answer $(ld fd/copy.res)
menu File>Save As...
file-answer $(ld fd/copy.res)
menu File>Open project...
dump-tree $(ld fd-tree.txt)
dump-window $(ld fd-2.txt)
file-answer cancel
menu File>Save As...
dump-log $(ld fd-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/fd-*.txt
dlg_gui fd.txt
fd_names=$(python3 "$dlg_tools/res_names.py" "$dlg_dir/fd/copy.res" 2>&1)
if python3 - "$dlg_dir" "$(winpath "$dlg_dir/fd")" "$fd_names" <<'PY'
import os, sys
d, wfd, names = sys.argv[1], sys.argv[2], sys.argv[3]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
log = dump("fd-log")
dialogs = [l for l in log if l.startswith("filedialog ")]
check(dialogs == [
    "filedialog open | All compatible files | rc | ",
    "filedialog save | Resource Scripts (*.rc) | rc | ",
    f"filedialog save | Resource Scripts (*.rc) | rc | {wfd}\\new.rc",
    "filedialog open | All compatible files | rc | ",
    f"filedialog save | Compiled Resource Scripts (*.res) | rc | {wfd}\\copy.res",
], "dialogs: " + repr(dialogs))
# The header takes the configured name (an earlier session changed it).
check(os.path.isfile(f"{d}/fd/new.rc") and any(n.endswith(".h") for n in os.listdir(f"{d}/fd")), "new script and header written")
check(dump("fd-1")[:3] == ["enabled yes", "active yes", "tree shown"] and any(l.startswith("title new.rc") for l in dump("fd-1")),
      "new project open")
# A .res file keeps the dialog's number (its symbol's value), not its name.
check(len(names.split()) == 3 and names.split()[0] == "#5" and names.split()[2] == "1033", "copy.res holds the added dialog: " + names)
check(f"  {names.split()[1].lstrip('#')} [English (United States)]" in dump("fd-tree"), "copy.res opened")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: New project, Open and Save As through their dialogs"
else
  fail "Dlgsmith.exe: document commands through the file dialogs differ (see $dlg_dir/fd-*.txt)"
fi

# The Preferences page of the script template colours the template as the
# code view colours scripts (Courier New; directives and keywords, strings,
# comments in their colours), again as text is typed; Cancel keeps the
# settings.
cat >"$dlg_dir/tpl.txt" <<SCRIPT
resize 900 700
wait 300
menu Options>Preferences...
options-page 153
dlg-rtf 1110 $(ld tpl-1.rtf)
dlg-char 1110 "str" // note
dlg-rtf 1110 $(ld tpl-2.rtf)
dump-dialog $(ld tpl-dialog.txt)
screenshot $(ld shot-template.bmp)
dlg-button 2
dump-log $(ld tpl-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/tpl-*
dlg_gui tpl.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
problems = []
def check(ok, what):
    if not ok: problems.append(what)
def rtf(name):
    try:
        return open(f"{d}/{name}.rtf", encoding="latin-1").read()
    except OSError:
        return ""
first, second = rtf("tpl-1"), rtf("tpl-2")
keyword, string, comment = "\\red127\\green0\\blue85", "\\red42\\green0\\blue255", "\\red63\\green127\\blue95"
check("Courier New" in first and keyword in first, "template coloured when the page opens")
check(string in second and comment in second and keyword in second, "typed string and comment coloured")
dialog = open(f"{d}/tpl-dialog.txt", encoding="utf-8").read()
check('"str" // note' in dialog, "typed text kept")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: the script template page colours the template as it is edited"
else
  fail "Dlgsmith.exe: template colouring differs (see $dlg_dir/tpl-*)"
fi

# Quitting with unsaved changes asks first: Cancel keeps the program and the
# document, No quits and leaves the file as it was.
cp "$dlg_dir/app.res" "$dlg_dir/quit.res"
cat >"$dlg_dir/quit.txt" <<SCRIPT
open $(ld quit.res)
select 103 [English (United States)]
answer 6
key DELETE
answer 2
quit
wait 300
dump-window $(ld qt-1.txt)
dump-tree $(ld qt-tree.txt)
answer 7
dump-log $(ld qt-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/qt-*.txt
dlg_gui quit.txt
qt_rc=$?
if [ $qt_rc -eq 0 ] && grep -q '^title quit.res\* - Dlgsmith' "$dlg_dir/qt-1.txt" 2>/dev/null &&
   ! grep -q '^  103 ' "$dlg_dir/qt-tree.txt" && grep -q '^  106 ' "$dlg_dir/qt-tree.txt" &&
   [ "$(grep -c 'quit.res has been modified. Do you want to save changes?' "$dlg_dir/qt-log.txt")" = 1 ] &&
   python3 "$dlg_tools/res_names.py" "$dlg_dir/quit.res" | grep -q '^#9 #103 '; then
  ok "Dlgsmith.exe: quitting with changes asks; Cancel keeps the program, No leaves the file as it was"
else
  fail "Dlgsmith.exe: quitting with changes (exit $qt_rc; see $dlg_dir/qt-*.txt)"
fi

# Files dropped on the window: without a script the status bar says so;
# with one (".RC" in capitals, beside a text file) it opens.
cp "$ld_dir/nested.rc" "$ld_dir/DROP.RC"
printf 'text\n' >"$ld_dir/notes.txt"
cat >"$dlg_dir/drop.txt" <<SCRIPT
drop-files $(ld load/sub/dir/notes.txt)
dump-status $(ld dr-1.txt)
drop-files $(ld load/sub/dir/DROP.RC)|$(ld load/sub/dir/notes.txt)
dump-tree $(ld dr-tree.txt)
dump-status $(ld dr-2.txt)
quit
SCRIPT
rm -f "$dlg_dir"/dr-*.txt
dlg_gui drop.txt
if grep -q '^status No RC file found$' "$dlg_dir/dr-1.txt" 2>/dev/null && grep -q '^title DROP.RC - Dlgsmith' "$dlg_dir/dr-2.txt" &&
   [ "$(grep -c '^  IDI_' "$dlg_dir/dr-tree.txt")" = 3 ]; then
  ok "Dlgsmith.exe: dropped files: a script opens, none is reported"
else
  fail "Dlgsmith.exe: dropped files differ (see $dlg_dir/dr-*.txt)"
fi

# Opening a script that does not exist creates it, empty, with its header,
# and leaves it open under that name.
rm -f "$ld_dir/brandnew.rc"
printf 'open %s\ndump-window %s\nquit\n' "$(ld load/sub/dir/brandnew.rc)" "$(ld nx-1.txt)" >"$dlg_dir/nx.txt"
rm -f "$dlg_dir/nx-1.txt"
dlg_gui nx.txt
if [ -f "$ld_dir/brandnew.rc" ] && grep -q '^title brandnew.rc - Dlgsmith' "$dlg_dir/nx-1.txt" 2>/dev/null &&
   grep -q '^tree shown$' "$dlg_dir/nx-1.txt"; then
  ok "Dlgsmith.exe: opening a script that does not exist creates it and leaves it open"
else
  fail "Dlgsmith.exe: opening a missing script differs (see $dlg_dir/nx-1.txt)"
fi

# A scripted session that cannot start says why on standard error: no X
# display to make its window on, or a script that cannot be read.
printf 'quit\n' >"$dlg_dir/nodisplay.txt"
for nd in $(seq 990 999); do [ -e "/tmp/.X$nd-lock" ] || [ -e "/tmp/.X11-unix/X$nd" ] || break; done
(cd "$dlg_dir" && DISPLAY=":$nd" DLGSMITH_TEST_SCRIPT=nodisplay.txt timeout 120 "$WINE" Dlgsmith.exe >"$dlg_dir/nodisplay.out" 2>&1)
nd_rc=$?
(cd "$dlg_dir" && DLGSMITH_TEST_SCRIPT=no-such-script.txt timeout 120 "${dlg_display[@]}" "$WINE" Dlgsmith.exe \
   >"$dlg_dir/noscript.out" 2>&1)
ns_rc=$?
if [ $nd_rc -eq 1 ] && LC_ALL=C grep -aq "^Dlgsmith test hook: exit code 1: the main window could not be created: .*DISPLAY is :$nd" \
     "$dlg_dir/nodisplay.out" && [ $ns_rc -eq 1 ] &&
   grep -aq '^Dlgsmith test hook: exit code 1: cannot read the script no-such-script.txt' "$dlg_dir/noscript.out"; then
  ok "Dlgsmith.exe: a session that cannot start exits 1 and says why"
else
  fail "Dlgsmith.exe: start failures (exit $nd_rc and $ns_rc): $(head -c 300 "$dlg_dir/nodisplay.out") $(head -c 200 "$dlg_dir/noscript.out")"
fi

# Keys typed through the system's input reach the main window's
# accelerators: Ctrl+N asks for the new project's name, Ctrl+P opens the
# Preferences.
cat >"$dlg_dir/keys.txt" <<SCRIPT
wait 300
file-answer cancel
press-ctrl N
wait 500
press-ctrl P
wait 500
dump-dialog $(ld ky-dialog.txt)
dlg-button 2
dump-log $(ld ky-log.txt)
quit
SCRIPT
rm -f "$dlg_dir"/ky-*.txt
dlg_gui keys.txt
if grep -q '^filedialog save | Resource Scripts (\*.rc) | rc | $' "$dlg_dir/ky-log.txt" 2>/dev/null &&
   grep -q '^title Preferences$' "$dlg_dir/ky-dialog.txt"; then
  ok "Dlgsmith.exe: Ctrl+N and Ctrl+P run New project and Preferences"
else
  fail "Dlgsmith.exe: keys differ (see $dlg_dir/ky-*.txt)"
fi
