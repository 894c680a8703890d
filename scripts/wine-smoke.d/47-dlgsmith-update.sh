# The update check and self-update of Dlgsmith.exe, with a local folder
# serving the update address (tests/wine/dlgupdate/wine_update_check.exe,
# copied into a scratch program folder as Dlgsmith.exe). Archives are made
# by 7zz and signed by openssl (P-256, SHA-256). Tampered, truncated,
# unsigned, wrong-key, oversized and "../x" archives change nothing in the
# program folder; a good one stages its files, keeps the user's settings,
# and after the program has ended the updater (unpacked from the program's
# resources) puts the new Dlgsmith.exe in place.
UPD_CHECK=$build/tests/wine/dlgupdate/wine_update_check.exe
if [ ! -f "$UPD_CHECK" ] || ! command -v 7zz >/dev/null || ! command -v openssl >/dev/null ||
   ! llvm-readobj --coff-resources "$UPD_CHECK" 2>/dev/null | grep -q "Type: ID 100"; then
  echo "wine-smoke: SKIPPED: Dlgsmith update check (needs wine_update_check.exe with its updater, 7zz and openssl)"
  return 0
fi
upd=$work/dlgsmith-update
rm -rf "$upd"
mkdir -p "$upd/keys" "$upd/content/languages"
openssl ecparam -name prime256v1 -genkey -noout -out "$upd/keys/maker.pem" 2>/dev/null
openssl ecparam -name prime256v1 -genkey -noout -out "$upd/keys/other.pem" 2>/dev/null
openssl ec -in "$upd/keys/maker.pem" -pubout -outform DER 2>/dev/null | tail -c 65 | xxd -p -c 65 >"$upd/keys/key.txt"

# The update's content: a new program, a text, a file in a folder and a
# settings file that must not replace the user's.
printf 'NEW DLGSMITH 1.5.0\r\n' >"$upd/content/Dlgsmith.exe"
printf 'What is new\r\n' >"$upd/content/readme.txt"
printf 'Deutsch\r\n' >"$upd/content/languages/Deutsch.txt"
printf '<config maker="yes" />\r\n' >"$upd/content/Dlgsmith.xml"
(cd "$upd/content" && 7zz a -t7z -bso0 -bsp0 -m0=LZMA2 ../good.7z Dlgsmith.exe readme.txt languages Dlgsmith.xml)
mkdir -p "$upd/escape/in/sub" && printf 'escaped\r\n' >"$upd/escape/in/x"
(cd "$upd/escape/in/sub" && 7zz a -t7z -bso0 -bsp0 -spf ../../../dotdot.7z ../x)
head -c 600000 /dev/urandom >"$upd/escape/big.bin"
(cd "$upd/escape" && 7zz a -t7z -bso0 -bsp0 -m0=Copy ../big.7z big.bin)
sign() { openssl dgst -sha256 -sign "$upd/keys/$2.pem" -out "$1.sig" "$1"; }

# scenario NAME ARCHIVE-MAKER: a fresh program folder and serve folder; the
# maker function fills the serve folder ($s) beside the version text.
scenario() {
  local name=$1
  p=$upd/$name/program s=$upd/$name/serve
  mkdir -p "$p" "$s"
  cp "$UPD_CHECK" "$p/Dlgsmith.exe"
  printf '<config user="yes" />\r\n' >"$p/Dlgsmith.xml"
  cp "$upd/keys/key.txt" "$s/key.txt"
  printf '1.5.0' >"$s/v_1.4.8"
  "$2"
  (cd "$p" && find . -type f | sort | xargs md5sum) >"$upd/$name/before"
  (cd "$p" && run "$upd/$name/out" "$(winpath "$p/Dlgsmith.exe")" "$(winpath "$s")" ${3:-})
}
unchanged() {
  local name=$1 what=$2
  wine_wait
  (cd "$upd/$name/program" && find . -type f | sort | xargs md5sum) >"$upd/$name/after"
  if cmp -s "$upd/$name/before" "$upd/$name/after" && grep -q "^outcome: $3" "$upd/$name/out" &&
     grep -q "^updater started: no" "$upd/$name/out"; then
    ok "update check: $what writes nothing ($3)"
  else
    fail "update check: $what changed the program folder or ended otherwise (see $upd/$name)"
    diff "$upd/$name/before" "$upd/$name/after" | sed 's/^/    /'
    sed 's/^/    /' "$upd/$name/out"
  fi
}

tampered() { cp "$upd/good.7z" "$s/Dlgsmith-UNICODE.7z"; sign "$s/Dlgsmith-UNICODE.7z" maker
  printf '\x01' | dd of="$s/Dlgsmith-UNICODE.7z" bs=1 seek=40 conv=notrunc 2>/dev/null; }
truncated() { cp "$upd/good.7z" "$s/Dlgsmith-UNICODE.7z"; sign "$s/Dlgsmith-UNICODE.7z" maker
  truncate -s -20 "$s/Dlgsmith-UNICODE.7z"; }
unsigned() { cp "$upd/good.7z" "$s/Dlgsmith-UNICODE.7z"; }
wrongkey() { cp "$upd/good.7z" "$s/Dlgsmith-UNICODE.7z"; sign "$s/Dlgsmith-UNICODE.7z" other; }
dotdot() { cp "$upd/dotdot.7z" "$s/Dlgsmith-UNICODE.7z"; sign "$s/Dlgsmith-UNICODE.7z" maker; }
oversized() { cp "$upd/big.7z" "$s/Dlgsmith-UNICODE.7z"; sign "$s/Dlgsmith-UNICODE.7z" maker; }
good() { cp "$upd/good.7z" "$s/Dlgsmith-UNICODE.7z"; sign "$s/Dlgsmith-UNICODE.7z" maker; }

if 7zz l -slt "$upd/dotdot.7z" | grep -q '^Path = \.\./x$'; then
  scenario dotdot dotdot
  unchanged dotdot 'an archive with a member "../x"' rejected
  [ -e "$upd/dotdot/x" ] && fail 'update check: the member "../x" was written beside the program folder'
else
  fail "update check: 7zz did not store the member name ../x"
fi
scenario tampered tampered
unchanged tampered "a tampered archive" rejected
scenario truncated truncated
unchanged truncated "a truncated archive" rejected
scenario unsigned unsigned
unchanged unsigned "an archive without signature" rejected
scenario wrongkey wrongkey
unchanged wrongkey "an archive signed with another key" rejected
scenario oversized oversized
unchanged oversized "an archive over 512 KB" no-connection

# The good archive: staged, then put in place by the updater after exit.
scenario good good
out=$upd/good/out p=$upd/good/program
if grep -q "^http refused: yes" "$out" && grep -q "^outcome: installed" "$out" &&
   grep -q "^updater started: yes" "$out" && grep -q "^message: Dlgsmith 1.5.0 is available" "$out" &&
   grep -q "^message: Dlgsmith needs to restart" "$out"; then
  ok "update check: a signed archive is verified, unpacked and offers the restart"
else
  fail "update check: the good archive was not installed"
  sed 's/^/    /' "$out"
fi
if cmp -s "$p/readme.txt" "$upd/content/readme.txt" && cmp -s "$p/Deutsch.txt" "$upd/content/languages/Deutsch.txt" &&
   grep -q 'user="yes"' "$p/Dlgsmith.xml" && [ ! -e "$upd/good/x" ] && ! ls "$p"/~dlgupd* >/dev/null 2>&1; then
  ok "update check: members in the program folder under their last names, the user's Dlgsmith.xml kept"
else
  fail "update check: the program folder after the good update: $(cd "$p" && ls | tr '\n' ' ')"
fi
replaced=0
for _ in $(seq 1 240); do
  if cmp -s "$p/Dlgsmith.exe" "$upd/content/Dlgsmith.exe"; then replaced=1; break; fi
  sleep 0.5
done
wine_wait
pending=$(sed -n 's/^pending: //p' "$out" | tr -d '\r')
if [ $replaced -eq 1 ] && [ -f "$p/DlgsmithUpdate.exe" ] && ! ls "$p"/Dlg*.tmp >/dev/null 2>&1; then
  ok "update check: after exit the updater replaced Dlgsmith.exe with the new program ($pending)"
else
  fail "update check: Dlgsmith.exe was not replaced after exit: $(cd "$p" && ls | tr '\n' ' ')"
fi

# Dlgsmith.exe itself: "Check for update" (command 40115) through the test
# hook, with the shipped settings (not set up: says so, no network) and with
# an address where nothing answers (the connection message).
DLGSMITH=$build/dlgsmith/Dlgsmith.exe
if [ -f "$DLGSMITH" ] && { [ -n "${DISPLAY:-}" ] || command -v xvfb-run >/dev/null; }; then
  upd_display=()
  [ -z "${DISPLAY:-}" ] && upd_display=(xvfb-run -a -s "-screen 0 1024x768x24")
  for variant in shipped unreachable; do
    d=$upd/exe-$variant
    mkdir -p "$d"
    cp "$DLGSMITH" "$d/"
    if [ $variant = shipped ]; then
      cp "$repo/dlgsmith/Dlgsmith.xml" "$d/"
    else
      printf '<?xml version="1.0" encoding="UTF-8"?>\n<config>\n<autoCheckUpdate value="false" />\n<update address="https://127.0.0.1:9/dlgsmith/" publicKey="%s" />\n</config>\n' \
        "$(tr -d '\n' <"$upd/keys/key.txt")" >"$d/Dlgsmith.xml"
    fi
    printf 'command 40115\nwait 4000\ndump-log messages.txt\nquit\n' >"$d/check.txt"
    (cd "$d" && DLGSMITH_TEST_SCRIPT=check.txt timeout 120 "${upd_display[@]}" "$WINE" Dlgsmith.exe >"$d/out" 2>&1)
  done
  if grep -q "^message Dlgsmith: Updates are not set up" "$upd/exe-shipped/messages.txt" 2>/dev/null &&
     grep -q "^message Dlgsmith: Cannot retrieve update information" "$upd/exe-unreachable/messages.txt" 2>/dev/null &&
     ! ls "$upd"/exe-*/*.tmp "$upd"/exe-*/DlgsmithUpdate.exe >/dev/null 2>&1; then
    ok "Dlgsmith.exe: Check for update says when updates are not set up, and when the address does not answer"
  else
    fail "Dlgsmith.exe: Check for update did not report as expected: $(cat "$upd"/exe-*/messages.txt 2>/dev/null | tr '\n' '|')"
  fi
fi
