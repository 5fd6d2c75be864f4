#!/usr/bin/env bash
# Static checks of the 32-bit libraries that the programs bind at run time by
# name (GetProcAddress) and call as cdecl: zlibc.dll (the fifteen archive
# functions) and the stand-in zmtsvc.dll (the server product's eight entry
# points). Each must export exactly those plain names (no stdcall "@N" or "_"
# decoration) and each export must return with a plain `ret` (the caller
# pops the arguments), never `ret N` (a stdcall callee popping them, which
# corrupts the caller's stack on i686 only). zlibc.dll imports only Windows
# system DLLs.
#   i686_bindings_test.sh [I686_TREE]   (default: build/i686 of ZEMTAR_TOP)
set -u
top=${ZEMTAR_TOP:-$(cd "$(dirname "$0")/../.." && pwd)}
tree=${1:-$top/build/i686}
objdump=i686-w64-mingw32-objdump
bad=0
fail() { echo "FAIL: $*"; bad=1; }

# Exported names of DLL, one a line, in ordinal order, with their RVAs.
exports() {
  "$objdump" -p "$1" | awk '
    /^Export Address Table -- Ordinal Base/ { eat = 1; next }
    /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
    /^$/ { eat = 0; names = 0 }
    eat && /Export RVA/ { gsub(/\[|\]/, " "); rva[$1] = $(NF - 2) }
    names { line = $0; sub(/^[[:space:]]*\[[[:space:]]*/, "", line); n = line; sub(/\].*/, "", n);
            name = line; sub(/^[^]]*\][[:space:]]*/, "", name); print name, rva[n + 0] }'
}

check_library() {
  local dll=$1 expected=$2
  [ -f "$dll" ] || { fail "$dll missing"; return; }
  "$objdump" -p "$dll" | grep -q 'file format pei-i386' || { fail "$dll is not PE32 i386"; return; }
  local base got
  base=$("$objdump" -p "$dll" | awk '/^ImageBase/ { print $2 }')
  got=$(exports "$dll" | awk '{ print $1 }' | sort | tr '\n' ' ')
  [ "$got" = "$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ')" ] ||
    fail "$dll exports [$got], expected [$expected]"
  while read -r name rva; do
    case "$name" in *@*|_*) fail "$dll exports decorated name $name" ;; esac
    [ -n "$rva" ] || { fail "$dll: no address for $name"; continue; }
    local start=$((0x$base + 0x$rva))
    # The first return instruction from the entry on (one body; a tail jump
    # leads to another cdecl function of the same library).
    local ret
    ret=$("$objdump" -d --no-show-raw-insn --start-address=$start --stop-address=$((start + 0x4000)) "$dll" |
          grep -m1 -E $'\t(ret|retl|lret)( |$)' || true)
    [ -n "$ret" ] || { fail "$dll $name: no return instruction found"; continue; }
    grep -qE $'\t(ret|retl)[[:space:]]*$' <<<"$ret" || fail "$dll $name returns with '${ret##*$'\t'}' (callee pops: not cdecl)"
  done < <(exports "$dll")
}

check_library "$tree/zlibc.dll" \
  "zipOpen zipClose zipOpenNewFileInZip zipWriteInFileInZip zipCloseFileInZip unzOpen unzGetGlobalInfo unzGoToFirstFile unzGoToNextFile unzLocateFile unzOpenCurrentFile unzGetCurrentFileInfo unzReadCurrentFile unzCloseCurrentFile unzClose"
allowed='^(kernel32|msvcrt)\.dll$'
while read -r dll; do
  grep -qiE "$allowed" <<<"$dll" || fail "zlibc.dll imports $dll"
done < <("$objdump" -p "$tree/zlibc.dll" 2>/dev/null | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')

svc="open_sc_manager enum_services create_service open_service get_service_info set_service_info delete_service close_service"
check_library "$tree/standins/zmtsvc/zmtsvc.dll" "$svc"
check_library "$tree/standins/zmtsvc_partial/zmtsvc.dll" "${svc/set_service_info /}"
[ $bad = 0 ] && echo "i686 bindings: zlibc.dll and the stand-in zmtsvc.dll export plain cdecl names"
exit $bad
