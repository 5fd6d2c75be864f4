#!/usr/bin/env bash
# Build check: the shipping 32-bit images stay within their size limits.
#   dist/stub/zmtsetup.exe (program image with the library block): 110,592 bytes
#   dist/zmtremov.exe: 52 KiB (53,248 bytes; 48 KiB until the uninstaller
#   learnt to decide by folder identity, refuse registry links and run
#   unattended with a log, which took it from 38,400 to 49,664 bytes)
# Prints the figures, including the embedded library block (length word
# before the SZDD magic), so a change that grows them shows at once.
set -eu
dist=${ZEMTAR_DIST:-$(cd "$(dirname "$0")/../.." && pwd)/dist}
status=0
check() {
  local file=$1 limit=$2 size
  [ -f "$file" ] || { echo "missing: $file"; status=1; return; }
  size=$(stat -c %s "$file")
  printf '%-28s %7d bytes (limit %d)\n' "${file#$dist/}" "$size" "$limit"
  [ "$size" -le "$limit" ] || { echo "  over the limit by $((size - limit)) bytes"; status=1; }
}
check "$dist/stub/zmtsetup.exe" 110592
check "$dist/zmtremov.exe" 53248
python3 - "$dist/stub/zmtsetup.exe" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'SZDD\x88\xf0\x27\x33')
if at < 4:
    sys.exit('no library block found in the stub')
length = struct.unpack_from('<I', data, at - 4)[0]
expanded = struct.unpack_from('<I', data, at + 10)[0]
print(f'{"  library block":28s} {length:7d} bytes (expands to {expanded})')
PY
exit $status
