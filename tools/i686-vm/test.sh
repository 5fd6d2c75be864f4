#!/usr/bin/env bash
# make test-i686: the tests CTest registered in the 32-bit test tree
# (build/i686-tests) run in the emulated x86 machine against the shipping
# files in dist/. Arguments go to ctest (for example -R e2e). ZEMTAR_WINEDEBUG
# (Wine's trace channels, tools/wine-env.sh) is passed on to the guest.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ -f "$top/build/i686-tests/CTestTestfile.cmake" ] || { echo "test-i686: build/i686-tests missing: make build-i686-tests" >&2; exit 2; }
exec "$here/run.sh" --timeout "${ZEMTAR_VM_TIMEOUT:-5400}" -- \
  env ${ZEMTAR_WINEDEBUG:+"ZEMTAR_WINEDEBUG=$ZEMTAR_WINEDEBUG"} sh tools/i686-vm/guest-tests.sh "$top" "$@"
