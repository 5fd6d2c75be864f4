#!/usr/bin/env bash
# Reads the shortcut files that the installation engine writes under Wine with
# lnkinfo, a reader of the link format that shares nothing with Wine's shell.
# Arguments: the Wine runner, the install_tests program, the lnkinfo program.
set -u
run=$1 tests=$2 lnkinfo=$3
out=$(mktemp -d "${TMPDIR:-/tmp}/zt-lnk.XXXXXX")
trap 'rm -rf "$out"' EXIT

# Z: is the host's root in the Wine prefix.
export ZT_LNK_OUT="Z:$(echo "$out" | tr / '\\')"
if ! "$run" "$tests" --gtest_filter=ShortcutFiles.WritesLinksForTheHostReader; then
  echo "the link writer failed"; exit 1
fi

target="$ZT_LNK_OUT\\Program Files\\Zemtar Client\\zemtar.exe"
status=0
for link in "$out/programs/Zemtar Messaging System/Zemtar Client.lnk" "$out/desktop/Zemtar.lnk"; do
  if [ ! -f "$link" ]; then
    echo "missing: $link"; status=1; continue
  fi
  info=$("$lnkinfo" "$link") || { echo "lnkinfo cannot read $link"; status=1; continue; }
  echo "$info"
  # The value of a "Name : value" line of lnkinfo's report.
  value() { sed -n "s/^[[:space:]]*$1[[:space:]]*: //p" <<<"$info" | head -n 1; }
  check() {
    local got
    got=$(value "$1")
    if [ "$got" != "$2" ]; then echo "in $link: $1 is '$got', not '$2'"; status=1; fi
  }
  check "Local path" "$target"
  check "Description" "Zemtar Messenger"
  check "Icon location" "$target"
  check "Icon index" "0"
  # Nothing else is set: no arguments, no working folder.
  if grep -q "Command line arguments" <<<"$info"; then echo "arguments in $link"; status=1; fi
  if grep -q "Working directory" <<<"$info"; then echo "working folder in $link"; status=1; fi
done
exit $status
