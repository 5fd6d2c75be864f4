#!/usr/bin/env bash
# The finished installer signed the way a release engineer signs it: a
# throw-away code-signing certificate made here, osslsigncode signs the
# packed installer (the signature goes after the payload), osslsigncode
# verifies it, zmtpack info shows the signature right after the payload, and
# the signed installer installs end to end under Wine. A signed stub is
# refused by the packer, which says to sign the finished installer instead.
#
# usage: signed_installer_test.sh INSTALLER STUB E2E_TESTS ZMTPACK WINE_RUN SHIPPING_INSTALLER
set -u
installer=$1 stub=$2 e2e=$3 pack=$4 wine_run=$5 shipping=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Zemtar test signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" \
  >/dev/null 2>&1 || { echo "FAIL: openssl cannot make the certificate"; exit 1; }

# sign IN OUT: Authenticode with SHA-256, as documented in the README.
sign() {
  osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -h sha256 \
    -n "Zemtar Client Setup" -in "$1" -out "$2" >"$work/sign.log" 2>&1 ||
    { fail "osslsigncode sign $1"; cat "$work/sign.log"; }
}

# The shipping (PE32) installer and the test (PE32+) one sign and verify alike.
for image in "$shipping" "$installer"; do
  out="$work/signed-$(basename "$(dirname "$image")").exe"
  sign "$image" "$out"
  [ -f "$out" ] || continue
  verify=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$out" 2>&1)
  grep -q "Signature verification: ok" <<<"$verify" ||
    { fail "osslsigncode verify $out"; echo "$verify" | sed 's/^/    /'; }
  info=$("$pack" info "$out" 2>&1)
  rc=$?
  [ "$rc" -eq 0 ] || fail "zmtpack info $out: exit $rc"
  grep -qE '^signature: +certificate table of [0-9]+ bytes at 0x[0-9a-f]+, after the payload$' <<<"$info" &&
    grep -q ': 44 members, archive [0-9]* bytes: 0 errors, 0 warnings' <<<"$info" ||
    { fail "zmtpack info $out"; echo "$info" | sed 's/^/    /'; }
done
signed="$work/signed-x64.exe"

# A signed stub: packing would put the payload after the signature.
sign "$stub" "$work/signed-stub.exe"
mkdir "$work/payload"
out=$("$pack" "$work/signed-stub.exe" "$work/payload" "$work/out.exe" 2>&1)
rc=$?
[ "$rc" -eq 1 ] && [ ! -e "$work/out.exe" ] &&
  grep -q 'the stub is signed (a certificate table of [0-9]* bytes at 0x[0-9a-f]*).*sign the finished installer' <<<"$out" ||
  { fail "a signed stub: exit $rc"; echo "$out" | sed 's/^/    /'; }

# The signed installer, installed through its wizard like any other.
if [ -f "$signed" ]; then
  "$wine_run" "$e2e" "Z:${signed//\//\\}" \
    --gtest_filter=EndToEnd.FirstInstallationInEnglishWithDefaultAnswers 2>&1 | tr -d '\r' >"$work/e2e.log"
  rc=${PIPESTATUS[0]}
  grep -q '^\[  PASSED  \] 1 test' "$work/e2e.log" && [ "$rc" -eq 0 ] ||
    { fail "the signed installer does not install: exit $rc"; sed 's/^/    /' "$work/e2e.log"; }
fi

[ "$failures" -eq 0 ] && echo "signed installer: all tests passed"
[ "$failures" -eq 0 ]
