#!/usr/bin/env bash
# The packer as a release engineer runs it: packing a folder and a ready ZIP
# onto a stub, the marker it writes, byte-identical results from the same
# inputs, every refusal (with its message, its exit code, and no output
# file left behind), --strict, and "zmtpack info" on finished installers.
set -u
top=${ZEMTAR_TOP:?ZEMTAR_TOP names the source tree}
pack=${ZMTPACK:-${ZEMTAR_DIST:-$top/dist}/zmtpack}
[ -x "$pack" ] || { echo "FAIL: no packer at $pack"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The sample payload: committed text sources and generated pictures and
# sounds; the programs are placeholders here (the packer does not run them).
sample_payload() {
  python3 "$top/sample/tools/make_payload.py" "$top/sample/payload" "$1" || exit 1
  for program in zemtar.exe zmtremov.exe zmttpl.dll zmtpost.exe zmthook.dll; do
    printf 'MZ placeholder for %s' "$program" > "$1/$program"
  done
}

# A stub: an MZ image with the payload marker in its data, like the built
# zmtsetup.exe without payload. $2: the marker text, $3: filler bytes.
make_stub() {
  python3 - "$1" "$2" "${3:-20000}" <<'EOF'
import sys
path, marker, size = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3])
body = bytearray(b'MZ' + bytes(range(256)) * 8)
body += b'\0' * 64 + marker + b'\0' * 64
body += bytes((i * 7) & 0xFF for i in range(max(0, size - len(body))))
open(path, 'wb').write(body)
EOF
}

# Runs the packer; checks its exit code and that its output matches $3.
expect() {
  local what=$1 code=$2 pattern=$3
  shift 3
  local out rc
  out=$("$pack" "$@" 2>&1)
  rc=$?
  if [ "$rc" -ne "$code" ]; then
    fail "$what: exit $rc, expected $code"; echo "$out" | sed 's/^/    /'
  elif ! grep -qE -- "$pattern" <<<"$out"; then
    fail "$what: output lacks /$pattern/"; echo "$out" | sed 's/^/    /'
  fi
}

zero_marker='ZEMTAR_SETUP_DATA[00000000,00000000]'
sample_payload "$work/payload"
make_stub "$work/stub.exe" "$zero_marker"

# --- a folder packed onto the stub ---------------------------------------------
expect "pack a folder" 0 "wrote $work/out.exe" "$work/stub.exe" "$work/payload" "$work/out.exe"
expect "the archive alone" 0 "0 errors" zip "$work/payload" "$work/payload.zip"
python3 - "$work/stub.exe" "$work/out.exe" "$work/payload.zip" <<'EOF' || fail "installer layout"
import io, sys, zipfile
stub, out, archive = (open(p, 'rb').read() for p in sys.argv[1:4])
tag = b'ZEMTAR_SETUP_DATA['
at = stub.index(tag)
marker = out[at:at + 36].decode()
expected = 'ZEMTAR_SETUP_DATA[%08x,%08x]' % (len(stub), len(archive))
assert marker == expected, (marker, expected)
# Only the marker's digits changed; the archive follows the image unchanged.
assert out[:at] == stub[:at] and out[at + 36:len(stub)] == stub[at + 36:], 'stub bytes changed'
assert out[len(stub):] == archive, 'appended bytes differ from the archive'
members = zipfile.ZipFile(io.BytesIO(out[len(stub):]))
names = members.namelist()
assert len(names) == 44 and names == sorted(names), names
for info in members.infolist():
    assert info.compress_type == zipfile.ZIP_DEFLATED, info.filename
    assert info.date_time == (1980, 1, 1, 0, 0, 0), (info.filename, info.date_time)
    assert '/' not in info.filename and not info.extra, info.filename
assert members.testzip() is None
assert members.read('setup.ini').startswith(b'; Zemtar')
EOF
unzip -tqq "$work/payload.zip" >/dev/null || fail "Info-ZIP unzip does not accept the archive"

# --- same inputs, same bytes ------------------------------------------------------
# Another copy of the folder, other file dates and another path: the same bytes.
cp -r "$work/payload" "$work/payload-copy"
touch -d '2011-05-06 07:08:09' "$work/payload-copy"/*
expect "pack again" 0 "wrote" "$work/stub.exe" "$work/payload-copy" "$work/again.exe"
cmp -s "$work/out.exe" "$work/again.exe" || fail "the same inputs gave different installers"

# --- a ready ZIP is appended as it is ---------------------------------------------
(cd "$work/payload" && zip -qX -9 "$work/infozip.zip" *)
expect "pack a ready ZIP" 0 "wrote" "$work/stub.exe" "$work/infozip.zip" "$work/from-zip.exe"
stub_size=$(stat -c %s "$work/stub.exe")
tail -c +$((stub_size + 1)) "$work/from-zip.exe" | cmp -s - "$work/infozip.zip" ||
  fail "a ready ZIP was not appended byte for byte"

# --- refusals: message, exit 1, no output file -----------------------------------
refuse() {
  local what=$1 pattern=$2 stub=$3 payload=$4
  rm -f "$work/refused.exe"
  expect "$what" 1 "$pattern" "$stub" "$payload" "$work/refused.exe"
  [ -e "$work/refused.exe" ] && fail "$what: an output file was written"
  ls "$work"/refused.exe.* >/dev/null 2>&1 && fail "$what: a scratch file was left behind"
}

make_stub "$work/no-marker.exe" 'ZEMTAR_SETUP_DATA_00000000,00000000]'
refuse "stub without marker" "no payload marker" "$work/no-marker.exe" "$work/payload"

make_stub "$work/two-markers.exe" "$zero_marker$zero_marker"
refuse "stub with two markers" "2 payload markers" "$work/two-markers.exe" "$work/payload"

refuse "an installer that already carries a payload" "already carries a payload" \
  "$work/out.exe" "$work/payload"

make_stub "$work/damaged.exe" 'ZEMTAR_SETUP_DATA[0000000g,00000000]'
refuse "damaged marker" "marker is damaged" "$work/damaged.exe" "$work/payload"

printf 'ZM%s' "$zero_marker" > "$work/not-pe.exe"
refuse "not a Windows program" "no MZ header" "$work/not-pe.exe" "$work/payload"

make_stub "$work/big-stub.exe" "$zero_marker" 3145728
refuse "stub of 3 MiB" "payload offset must stay below 3 MiB" "$work/big-stub.exe" "$work/payload"

cp -r "$work/payload" "$work/big"
head -c 3200000 /dev/urandom > "$work/big/random.bin"
refuse "payload of 3 MiB" "below 3 MiB" "$work/stub.exe" "$work/big"

cp -r "$work/payload" "$work/nested"
mkdir "$work/nested/skins"
cp "$work/payload/logo.bmp" "$work/nested/skins/"
refuse "folder with a subfolder" '"skins" is a subfolder' "$work/stub.exe" "$work/nested"

(cd "$work/nested" && zip -qrX "$work/folders.zip" .)
refuse "ZIP with folder entries" 'member "skins/" is a folder entry' "$work/stub.exe" "$work/folders.zip"

printf 'not a zip' > "$work/bogus.zip"
refuse "payload that is no ZIP archive" "not a ZIP archive" "$work/stub.exe" "$work/bogus.zip"

refuse "missing payload" "cannot open the payload" "$work/stub.exe" "$work/nothing-here"

# A payload with errors is refused, and so is writing its archive alone.
cp -r "$work/payload" "$work/broken"
rm "$work/broken/zmttpl.dll"
refuse "payload with errors" 'member "zmttpl.dll" is not in the payload' "$work/stub.exe" "$work/broken"
expect "archive of a payload with errors" 1 "refusing to write" zip "$work/broken" "$work/broken.zip"
[ -e "$work/broken.zip" ] && fail "an archive was written for a payload with errors"

# --- signed stubs: the payload would follow the signature and break it ------------------
# A PE32 or PE32+ header whose data directory has a security entry (a
# certificate table) of $4 bytes at $3 (0 0: unsigned).
make_pe_stub() {
  python3 - "$1" "$2" "$3" "$4" "$zero_marker" <<'EOF'
import struct, sys
path, magic, cert_offset, cert_size = sys.argv[1], int(sys.argv[2], 16), int(sys.argv[3]), int(sys.argv[4])
marker = sys.argv[5].encode()
directory = 96 if magic == 0x10B else 112
optional = bytearray(directory + 16 * 8)
struct.pack_into('<H', optional, 0, magic)
struct.pack_into('<I', optional, directory - 4, 16)  # NumberOfRvaAndSizes
struct.pack_into('<II', optional, directory + 4 * 8, cert_offset, cert_size)
header = b'PE\0\0' + struct.pack('<HHIIIHH', 0x14C, 0, 0, 0, 0, len(optional), 0x102)
image = bytearray(b'MZ' + b'\0' * 0x3A + struct.pack('<I', 0x80))
image += b'\0' * (0x80 - len(image)) + header + optional
image += b'\0' * 64 + marker + b'\0' * 4000
open(path, 'wb').write(image)
EOF
}
make_pe_stub "$work/pe32.exe" 10B 0 0
expect "an unsigned PE32 stub" 0 "wrote" "$work/pe32.exe" "$work/payload" "$work/pe32-out.exe"
expect "info on an unsigned PE installer" 0 '^signature: +none$' info "$work/pe32-out.exe"
for magic in 10B 20B; do
  make_pe_stub "$work/signed-$magic.exe" $magic 8192 1544
  refuse "a signed stub ($magic)" \
    'the stub is signed \(a certificate table of 1544 bytes at 0x00002000\).* pack the unsigned stub, then sign the finished installer' \
    "$work/signed-$magic.exe" "$work/payload"
done

# --- --strict: warnings refuse too ------------------------------------------------------
cp -r "$work/payload" "$work/unused"
echo "notes" > "$work/unused/notes.txt"
expect "a warning does not refuse" 0 'wrote' "$work/stub.exe" "$work/unused" "$work/unused.exe"
rm -f "$work/unused-strict.exe"
expect "--strict refuses a warning" 1 'error: member "notes\.txt" is never used by the installer \[--strict\]' \
  --strict "$work/stub.exe" "$work/unused" "$work/unused-strict.exe"
[ -e "$work/unused-strict.exe" ] && fail "--strict: an installer was written"
expect "--strict after the command" 1 '1 error, 0 warnings' zip "$work/unused" "$work/u.zip" --strict

# --- zmtpack info -----------------------------------------------------------------------
stub_size=$(stat -c %s "$work/stub.exe")
out=$("$pack" info "$work/out.exe" 2>&1)
rc=$?
expected_head="installer:      $work/out.exe, $(stat -c %s "$work/out.exe") bytes
stub:           $stub_size bytes
payload:        at $(printf '0x%08x' "$stub_size"), $(stat -c %s "$work/payload.zip") bytes
signature:      none (not a PE image)
members:        44"
[ "$rc" -eq 0 ] && [ "$(head -5 <<<"$out")" = "$expected_head" ] &&
  grep -q "^check:$" <<<"$out" && grep -q ': 44 members, archive [0-9]* bytes: 0 errors, 0 warnings' <<<"$out" ||
  { fail "info on a finished installer: exit $rc"; echo "$out" | sed 's/^/    /'; }
crc=$(python3 -c "import zipfile,sys; print('%08x' % zipfile.ZipFile(sys.argv[1]).getinfo('setup.ini').CRC)" "$work/payload.zip")
grep -qE "^ +[0-9]+ +[0-9]+ +$crc +setup\.ini$" <<<"$out" || fail "info: setup.ini's CRC-32 is not $crc"
head -c -100 "$work/out.exe" > "$work/cut.exe"
expect "info on an installer cut short" 1 "it is cut short" info "$work/cut.exe"
expect "info on a stub" 1 "no payload marker with a payload" info "$work/stub.exe"

# --- the command line -----------------------------------------------------------------
expect "no arguments" 2 "usage: zmtpack \\[--strict\\] STUB PAYLOAD OUT.exe"
expect "check without a payload" 2 "usage:" check

[ "$failures" -eq 0 ] && echo "zmtpack: all packing tests passed"
[ "$failures" -eq 0 ]
