# Dlgsmith.exe's main window under Xvfb, driven by its test hook: the
# Messages window, a new bitmap, the symbols dialog, the Save Resources
# question, the tab menu, the main tool strip, hiding and showing the
# panels, the splitter and screen bitmaps.
. "$repo/scripts/wine-smoke.d/dlgsmith-shell.common" || return 0

cp "$dlg_dir/app.res" "$dlg_dir/editors.res"

# The Messages window (level filter, Clear with its question), the About
# box, and the status bar's encoding pane stepping with double clicks.
cat >"$dlg_dir/small.txt" <<'SCRIPT'
resize 900 700
wait 300
open editors.res
menu Tools>Messages
dump-dialog msg-1.txt
screenshot shot-messages.bmp
dlg-check 40130
dump-dialog msg-2.txt
dlg-check 40130
answer 6
dlg-button 1096
dump-dialog msg-3.txt
dlg-button 1
menu Help>About
dump-dialog about.txt
screenshot shot-about.bmp
dlg-button 1
dump-log small-log.txt
dump-status st-0.txt
status-dblclick
dump-status st-1.txt
status-dblclick
status-dblclick
dump-status st-3.txt
quit
SCRIPT
rm -f "$dlg_dir"/msg-*.txt "$dlg_dir/about.txt" "$dlg_dir"/st-*.txt
dlg_gui small.txt
dlg_png
if grep -q '^row | Message | .* | Dlgsmith started$' "$dlg_dir/msg-1.txt" 2>/dev/null &&
   grep -q '^row | Message | .* | .*editors.res opened$' "$dlg_dir/msg-1.txt" &&
   ! grep -q '^row' "$dlg_dir/msg-2.txt" && ! grep -q '^row' "$dlg_dir/msg-3.txt" &&
   grep -q '^control 40130 Button "Messages" checked$' "$dlg_dir/msg-3.txt" &&
   grep -q '^message Dlgsmith: Are you sure to want to clear all the messages?$' "$dlg_dir/small-log.txt" &&
   ! grep -q '^log ' "$dlg_dir/small-log.txt" &&
   grep -q '^title About Dlgsmith ' "$dlg_dir/about.txt" &&
   grep -q '^control 1095 Link "Check for update"$' "$dlg_dir/about.txt" &&
   grep -q '^control 1 Button "Close"$' "$dlg_dir/about.txt" &&
   grep -q '^encoding ANSI$' "$dlg_dir/st-0.txt" && grep -q '^encoding UTF-16$' "$dlg_dir/st-1.txt" &&
   grep -q '^encoding ANSI$' "$dlg_dir/st-3.txt"; then
  ok "Dlgsmith.exe: Messages window filters and clears the log; About box; status bar encoding pane"
else
  fail "Dlgsmith.exe: Messages window or About box differ (see $dlg_dir/msg-*.txt, about.txt)"
fi

# A new bitmap: the source question, the New Bitmap dialog's number fields
# (0 shows no size, 20000 settles to 10000, "-" and letters are refused),
# the size on disk, and the blank bitmap in the saved .res file.
cat >"$dlg_dir/bitmap.txt" <<'SCRIPT'
resize 900 700
wait 300
open bitmaps.res
menu File>Add a resource...>Bitmap
dlg-check 1091
dlg-button 1
dump-dialog nb-1.txt
dlg-text 1081 0
dump-dialog nb-2.txt
dlg-text 1081 20000
dlg-text 1083 16
dump-dialog nb-3.txt
dlg-text 1081 64
dlg-char 1081 -a
dlg-text 1083 32
dlg-select 1085 256 Colors (8-bit)
dump-dialog nb-4.txt
screenshot shot-newbitmap.bmp
dlg-button 1
dump-tree nb-tree.txt
saveas nb-out.res
menu File>Add a resource...>Bitmap
dlg-button 2
dump-log nb-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/nb-*.txt "$dlg_dir/nb-out.res"
cp "$dlg_dir/app.res" "$dlg_dir/bitmaps.res"
dlg_gui bitmap.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import struct, sys
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
problems = []
def check(ok, what):
    if not ok: problems.append(what)
check('control 1081 Edit "48"' in dump("nb-1") and any(l.startswith('control 1086 Static "Size on disk: ') for l in dump("nb-1")),
      "starts at the last size with its size on disk")
check('control 1086 Static ""' in dump("nb-2"), "no size while a side is 0")
check('control 1081 Edit "10000"' in dump("nb-3"), "20000 settles to 10000 at focus loss")
n4 = dump("nb-4")
check('control 1081 Edit "64"' in n4 and 'control 1085 ComboBox "256 Colors (8-bit)"' in n4, "typed letters refused")
check("  IDB_BITMAP1 [English (United States)]" in dump("nb-tree"), "new bitmap in the tree")
# The saved bitmap: a 64 x 32, 8-bit DIB.
data = open(f"{d}/nb-out.res", "rb").read()
found = []
p = 0
while p + 8 <= len(data):
    size, header = struct.unpack_from("<II", data, p)
    h = data[p + 8:p + header]
    if h[:2] == b"\xff\xff" and struct.unpack_from("<H", h, 2)[0] == 2:
        found.append(struct.unpack_from("<IiiHH", data, p + header))
    p = (p + header + size + 3) & ~3
check((40, 64, 32, 1, 8) in found, "the blank bitmap's header in the .res file")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: a new bitmap through its questions and number fields reaches the .res file"
else
  fail "Dlgsmith.exe: new bitmap differs (see $dlg_dir/nb-*.txt)"
fi

# The symbols dialog: rows and their read-only column, sorting by value,
# who uses a symbol, a refused and an accepted new value, and the new value
# in the saved resource header.
cat >"$dlg_dir/symbols.rc" <<'RC'
#define IDD_MAIN 101
#define IDR_MENU 102
#define IDC_EDIT 1001
#define IDC_STATIC (-1)
#define IDOK 1

IDD_MAIN DIALOGEX 0, 0, 200, 100
STYLE 0x80C80080
CAPTION "Main"
FONT 8, "MS Shell Dlg"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 140, 80, 50, 14
    EDITTEXT IDC_EDIT, 10, 10, 100, 14
    LTEXT "Label", IDC_STATIC, 10, 30, 60, 8
END

IDR_MENU MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "E&xit", IDOK
    END
END
RC
cat >"$dlg_dir/symbols.txt" <<'SCRIPT'
resize 900 700
wait 300
open symbols.rc
toolbar-click 40005
dump-dialog sym-1.txt
dlg-lvsort 1100 1
dump-dialog sym-2.txt
dlg-lvselect 1100 IDC_EDIT
dump-dialog sym-3.txt
dlg-lvselect 1100 IDOK
dump-dialog sym-3b.txt
dlg-lvselect 1100 IDD_MAIN
dlg-button 1103
dlg-text 1105 abc
dlg-button 1
dump-dialog sym-4.txt
dlg-text 1105 555
dlg-button 1
dump-dialog sym-5.txt
screenshot shot-symbols.bmp
dlg-button 1
saveas symout.rc
dump-log sym-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/sym-*.txt "$dlg_dir/symout.rc"
dlg_gui symbols.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
def rows(name):
    return [l for l in dump(name) if l.startswith("row | ")]
problems = []
def check(ok, what):
    if not ok: problems.append(what)
check(rows("sym-1") == ["row | IDC_EDIT | 1001 | No", "row | IDC_STATIC | -1 | Yes", "row | IDD_MAIN | 101 | No",
                        "row | IDOK | 1 | No", "row | IDR_MENU | 102 | No"], "symbol rows")
check([r.split(" | ")[1] for r in rows("sym-2")] == ["IDC_STATIC", "IDC_EDIT", "IDR_MENU", "IDD_MAIN", "IDOK"],
      "sorted by value, descending, unsigned")
check([l for l in dump("sym-3") if l.startswith("item ")] == ["item IDD_MAIN"], "users of a control ID")
check(sorted(l for l in dump("sym-3b") if l.startswith("item ")) == ["item IDD_MAIN", "item IDR_MENU"],
      "users of an ID used by a dialog and a menu")
check(dump("sym-4")[0] == "title IDD_MAIN" and 'control 1105 Edit "abc"' in dump("sym-4"), "refused value keeps the dialog")
check("row | IDD_MAIN | 555 | No" in rows("sym-5"), "accepted value in the list")
log = dump("sym-log")
check(any("This value is not authorized" in l for l in log), "refusal message")
header = open(f"{d}/resource.h", encoding="latin-1").read().split()
check(any(header[i] == "IDD_MAIN" and header[i + 1] == "555" for i in range(len(header) - 1)), "resource.h")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: symbols dialog lists, sorts, shows users and changes a value into resource.h"
else
  fail "Dlgsmith.exe: symbols dialog differs (see $dlg_dir/sym-*.txt)"
fi

# Closing all tabs (the tab menu) with two modified editors asks once with
# the "Save Resources" list; Cancel keeps the tabs; closing the document
# afterwards asks its own save question.
cat >"$dlg_dir/saveres.txt" <<'SCRIPT'
resize 900 700
wait 300
sample-editors
open saveres.res
activate 101 [English (United States)]
grid-click Note value
grid-type one
activate 102 [English (United States)]
menu-click 0
menu-type Two
menu-key RETURN
tab-menu 0 10001
dump-dialog sr-1.txt
screenshot shot-saveres.bmp
dlg-button 2
dump-tabs sr-tabs1.txt
tab-menu 0 10001
dlg-button 1122
dlg-button 1
dump-tabs sr-tabs2.txt
answer 7
menu File>Close project
dump-tree sr-tree.txt
dump-log sr-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/sr-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/saveres.res"
dlg_gui saveres.txt
dlg_png
if grep -q '^title Save Resources$' "$dlg_dir/sr-1.txt" 2>/dev/null &&
   [ "$(grep -c '^row | ' "$dlg_dir/sr-1.txt")" = 2 ] &&
   grep -q '^ tab 101 modified$' "$dlg_dir/sr-tabs1.txt" && grep -q '^\*tab 102 modified$' "$dlg_dir/sr-tabs1.txt" &&
   grep -q '^area hidden offset 0 total 12$' "$dlg_dir/sr-tabs2.txt" && [ ! -s "$dlg_dir/sr-tree.txt" ] &&
   grep -qx 'message Dlgsmith: saveres.res has been modified. Do you want to save changes?' "$dlg_dir/sr-log.txt"; then
  ok "Dlgsmith.exe: Save Resources question when closing several modified editors; Cancel keeps them"
else
  fail "Dlgsmith.exe: Save Resources question differs (see $dlg_dir/sr-*.txt)"
fi

# The tab menu: its items, "Close this resource" on a tab that is not the
# current one, and "Close all resources".
cat >"$dlg_dir/tabmenu.txt" <<'SCRIPT'
resize 900 700
wait 300
sample-editors
open editors.res
activate 101 [English (United States)]
activate 102 [English (United States)]
activate 106 [English (United States)]
tab-menu 1 10000
dump-tabs tm-1.txt
tab-menu 0 10001
dump-tabs tm-2.txt
dump-log tm-log.txt
quit
SCRIPT
rm -f "$dlg_dir"/tm-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"
dlg_gui tabmenu.txt
if [ "$(grep '^menu ' "$dlg_dir/tm-log.txt" 2>/dev/null | head -4 | tr '\n' '|')" = \
     "menu 10000 Close this resource|menu 10001 Close all resources|menu 0 |menu 42012 Resource Preview|" ] &&
   [ "$(tail -n +2 "$dlg_dir/tm-1.txt" | tr '\n' '|')" = " tab 101|*tab 106|active 106|" ] &&
   grep -q '^area visible ' "$dlg_dir/tm-1.txt" &&
   grep -q '^area hidden offset 0 total 12$' "$dlg_dir/tm-2.txt"; then
  ok "Dlgsmith.exe: tab menu closes one tab or all"
else
  fail "Dlgsmith.exe: tab menu differs (see $dlg_dir/tm-*.txt)"
fi

# The main tool strip: only New and Open before a document, the document
# buttons after opening, Undo enabled by an edit, its arrow opening the step
# list under it, its body undoing, and Symbol list opening the symbols.
cat >"$dlg_dir/toolbar.txt" <<'SCRIPT'
resize 900 700
wait 300
dump-toolbar tb-before.txt
sample-editors
open editors.res
dump-toolbar tb-open.txt
activate 101 [English (United States)]
grid-click Note value
grid-type one
grid-click Note value
grid-type two
dump-toolbar tb-edit.txt
toolbar-click 40004 arrow
dump-history tb-hist.txt
screenshot shot-toolbar.bmp
history-pick 0
toolbar-click 40004
dump-grid tb-grid.txt
toolbar-click 40005
dump-dialog tb-sym.txt
dlg-button 1
quit
SCRIPT
rm -f "$dlg_dir"/tb-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"
dlg_gui toolbar.txt
dlg_png
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
def dump(name):
    return open(f"{d}/{name}.txt", encoding="utf-8").read().splitlines()
def enabled(name):
    return [int(l.split()[1]) for l in dump(name) if l.startswith("item ") and l.endswith(" enabled")]
problems = []
def check(ok, what):
    if not ok: problems.append(what)
check(enabled("tb-before") == [40007, 40008], "only New and Open before a document")
check(enabled("tb-open") == [40007, 40008, 40125, 40010, 40102, 40101, 40005], "document buttons after opening")
check(40004 in enabled("tb-edit") and 40003 not in enabled("tb-edit"), "Undo enabled by an edit")
hist = dump("tb-hist")
check(hist[0].endswith(" visible") and hist[1:] == ["* Property", "  Property"], "arrow opens the step list")
check("*  Note = " in dump("tb-grid"), "two steps undone through the list and the button")
check(dump("tb-sym")[0] == "title Defined Symbols", "Symbol list button")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: main tool strip enables its buttons, opens the step list and runs its commands"
else
  fail "Dlgsmith.exe: main tool strip differs (see $dlg_dir/tb-*.txt)"
fi

# Hiding the panels (a double click on the tab strip) and showing them
# again; closing an editor brings hidden panels back.
cat >"$dlg_dir/toggle.txt" <<'SCRIPT'
resize 900 700
wait 300
sample-editors
open editors.res
activate 101 [English (United States)]
toggle-panels
dump-layout tp-1.txt
screenshot shot-toggle1.bmp
toggle-panels
dump-layout tp-2.txt
toggle-panels
tab-close 0
dump-layout tp-3.txt
quit
SCRIPT
rm -f "$dlg_dir"/tp-*.txt
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"
dlg_gui toggle.txt
dlg_png
if grep -q '^panel 40114 docked hidden' "$dlg_dir/tp-1.txt" 2>/dev/null &&
   grep -q '^panel 40112 docked hidden' "$dlg_dir/tp-1.txt" &&
   grep -q '^panel 40114 docked visible' "$dlg_dir/tp-2.txt" &&
   grep -q '^panel 40112 docked visible' "$dlg_dir/tp-2.txt" &&
   grep -q '^panel 40114 docked visible' "$dlg_dir/tp-3.txt"; then
  ok "Dlgsmith.exe: panels hidden and shown again; an editor's close shows them"
else
  fail "Dlgsmith.exe: hiding the panels differs (see $dlg_dir/tp-*.txt)"
fi

# A splitter drag: Escape leaves both panels as they were, a release moves
# the bar, and a long drag stops where the panel above keeps 50 pixels.
cat >"$dlg_dir/split.txt" <<'SCRIPT'
resize 900 700
wait 300
dump-layout sp-0.txt
splitter-drag 40 escape
dump-layout sp-1.txt
splitter-drag 40
dump-layout sp-2.txt
splitter-drag -5000
dump-layout sp-3.txt
screenshot shot-split.bmp
quit
SCRIPT
rm -f "$dlg_dir"/sp-*.txt
dlg_gui split.txt
if python3 - "$dlg_dir" <<'PY'
import sys
d = sys.argv[1]
def rect(n, panel):
    for l in open(f"{d}/sp-{n}.txt", encoding="utf-8"):
        f = l.split()
        if f[:2] == ["panel", str(panel)]:
            return [int(v) for v in f[4].split(",")]
problems = []
res0, res1, res2, res3 = (rect(n, 40114) for n in range(4))
check = lambda ok, what: ok or problems.append(what)
check(res1 == res0, "Escape changes nothing")
check(res2[3] - res0[3] == 40, "release moves the bar 40 pixels")
check(res3[3] - res3[1] == 50, "the panel above keeps 50 pixels")
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
then
  ok "Dlgsmith.exe: splitter drag with Escape, release and the 50-pixel limit"
else
  fail "Dlgsmith.exe: splitter drag differs (see $dlg_dir/sp-*.txt)"
fi

# A bitmap resource made into a screen bitmap: the system reports its size.
printf 'open editors.res\nselect 106 [English (United States)]\nimage-handle\ndump-log ih-log.txt\nquit\n' >"$dlg_dir/ih.txt"
cp "$dlg_dir/app.res" "$dlg_dir/editors.res"
rm -f "$dlg_dir/ih-log.txt"
dlg_gui ih.txt
dlg_bmp_size=$(python3 -c 'import struct,sys; w,h=struct.unpack_from("<ii", open(sys.argv[1],"rb").read(), 18); print(f"{w}x{abs(h)}")' "$dlg_dir/app.bmp")
if grep -q "^bitmap handle $dlg_bmp_size\$" "$dlg_dir/ih-log.txt" 2>/dev/null; then
  ok "Dlgsmith.exe: a bitmap resource becomes a screen bitmap of its size ($dlg_bmp_size)"
else
  fail "Dlgsmith.exe: screen bitmap of a bitmap resource differs (see $dlg_dir/ih-log.txt)"
fi
