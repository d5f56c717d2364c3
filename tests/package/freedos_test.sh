#!/bin/sh
# The FreeDOS package as FreeDOS's package tools read it: unpacked, it holds
# exactly APPINFO/TOVA.LSM, BIN/TOVA.COM and DOC/TOVA/ with the README and
# the licence, every name 8.3 in upper case; the LSM is a Begin3 record with
# the fields the tools show; the texts are code page 437 with CR LF.
#   freedos_test.sh ZIP TOVA.COM README.md LICENSE VERSION
set -eu
zip=$1 com=$2 readme=$3 licence=$4 version=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v unzip >/dev/null || { echo "unzip (Debian unzip) is not installed" >&2; exit 77; }
[ -f "$zip" ] || fail "$zip was not built (cmake --build . --target tova_freedos_zip)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files, and nothing else.
unzip -Z1 "$zip" | grep -v '/$' | sort > "$work/files"
printf '%s\n' APPINFO/TOVA.LSM BIN/TOVA.COM DOC/TOVA/LICENSE.TXT DOC/TOVA/README.TXT > "$work/want"
diff "$work/want" "$work/files" >&2 || fail "the package holds other files"
unzip -q "$zip" -d "$work/root"
cmp "$com" "$work/root/BIN/TOVA.COM" || fail "BIN/TOVA.COM is not the built program"

# Every line of a text ends with CR LF, and no byte is UTF-8.
for text in APPINFO/TOVA.LSM DOC/TOVA/README.TXT DOC/TOVA/LICENSE.TXT; do
  f="$work/root/$text"
  [ -s "$f" ] || fail "$text is empty"
  [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text does not end with CR LF"
  lines=$(grep -c '' "$f")
  crlf=$(grep -c "$(printf '\r')\$" "$f")
  [ "$lines" = "$crlf" ] || fail "$text: $crlf of $lines lines end with CR LF"
  if LC_ALL=C grep -q "$(printf '\303[\200-\277]')" "$f"; then fail "$text holds UTF-8"; fi
done
# The licence word for word; the README's accented letters in code page 437
# ("é" is byte 130).
tr -d '\r' < "$work/root/DOC/TOVA/LICENSE.TXT" | cmp - "$licence" || fail "LICENSE.TXT is not the licence"
grep -q 'café' "$readme" || fail "the README no longer holds the word café this test looks for"
LC_ALL=C grep -q "caf$(printf '\202')" "$work/root/DOC/TOVA/README.TXT" || fail "README.TXT: é is not CP437's 130"
[ "$(grep -c '' "$work/root/DOC/TOVA/README.TXT")" = "$(grep -c '' "$readme")" ] || fail "README.TXT lost lines"

# The LSM record.
lsm=$(tr -d '\r' < "$work/root/APPINFO/TOVA.LSM")
[ "$(printf '%s\n' "$lsm" | head -n 1)" = Begin3 ] || fail "the LSM does not start with Begin3"
[ "$(printf '%s\n' "$lsm" | tail -n 1)" = End ] || fail "the LSM does not end with End"
field() { printf '%s\n' "$lsm" | sed -n "s/^$1: *//p"; }
[ "$(field Title)" = Tova ] || fail "Title: $(field Title)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
field Entered-date | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' || fail "Entered-date: $(field Entered-date)"
for name in Description Summary Keywords Author Maintained-by Platforms Copying-policy; do
  [ -n "$(field "$name")" ] || fail "the LSM has no $name"
done
[ "$(field Copying-policy)" = MIT ] || fail "Copying-policy: $(field Copying-policy)"
# Every line between the frame is a field.
if printf '%s\n' "$lsm" | sed '1d;$d' | grep -Ev '^[A-Z][A-Za-z-]*: '; then fail "a line of the LSM is no field"; fi
echo "FreeDOS package ok"
