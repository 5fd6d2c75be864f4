#!/bin/sh
# Runs inside the emulated x86 machine (started by tools/i686-vm/test.sh).
# Programs do not run reliably straight from the shared folder, so the tree
# is copied onto the guest's own memory disk at the same absolute path as on
# the host, where the paths CTest registered there are valid as they are:
# sources and tools, dist/ (the shipping files) and the 32-bit test tree
# without its object files. CTest then runs there with Wine for win32, under
# a private Xvfb (tools/with-display.sh). Arguments after the path go to
# ctest. The CTest log is copied back to build/i686-tests/guest/.
set -u
top=$1
shift
share=/mnt/host
mkdir -p "$top"
mount -t tmpfs -o size=1800m tmpfs "$top" || exit 1
tar -C "$share" --exclude=./build --exclude=./.git -cf - . | tar -C "$top" -xf - || exit 1
mkdir -p "$top/build"
tar -C "$share/build" --exclude='*.obj' --exclude='*.o' --exclude='*.a' --exclude=CMakeFiles \
  -cf - i686-tests | tar -C "$top/build" -xf - || exit 1
echo "guest: $(uname -m) kernel $(uname -r), $(nproc) CPUs, $(wine --version 2>/dev/null)"

# The guest's init starts with the C locale, whose character set is ASCII:
# Wine could not then give Unix names to files such as lang\Español and
# their creation fails. The host runs its tests with C.UTF-8.
export LANG=C.UTF-8
unset LC_ALL

# Wine for win32 in the prefix made when the image was built; a crashing
# program exits instead of waiting in the debugger.
export ZEMTAR_WINE=/usr/lib/wine/wine ZEMTAR_WINEARCH=win32 ZEMTAR_WINEPREFIX=/root/.wine
export ZEMTAR_WINEDLLOVERRIDES="winedbg.exe=d"
# Everything here is many times slower: the test programs stretch their waits
# by the factor the test tree was configured with (its time limits already are).
ZEMTAR_TEST_TIME_SCALE=$(sed -n 's/^ZEMTAR_TEST_TIME_SCALE:[A-Z]*=//p' "$top/build/i686-tests/CMakeCache.txt")
export ZEMTAR_TEST_TIME_SCALE="${ZEMTAR_TEST_TIME_SCALE:-1}"
echo "guest: test waits stretched $ZEMTAR_TEST_TIME_SCALE times"
touch /root/.wine/.zemtar-ready
# In the UTF-8 locale Wine's X driver opens an X input method, and in this
# guest a program that changed its wizard page then ended on an X error
# ("BadWindow", X_UnmapWindow) of the input method's windows. No input
# method is needed for what the tests type.
tools/wine-run.sh reg add 'HKCU\Software\Wine\X11 Driver' /v UseXIM /d N /f >/dev/null 2>&1

# Tests left out here, for reasons of the guest, not of the programs (one
# name a line, each with its reason):
skip=
# - signs the packed installer with osslsigncode and openssl, tools of the
#   host that the guest image does not carry; the installer it then drives
#   is the one e2e_tests drives here, the signature only appended to it.
skip="$skip|win\.signed_installer"

cd "$top" || exit 1
tools/with-display.sh ctest --test-dir build/i686-tests --output-on-failure -j 1 -E "^(${skip#|})\$" "$@"
rc=$?
mkdir -p "$share/build/i686-tests/guest"
cp "$top"/build/i686-tests/Testing/Temporary/LastTest*.log "$share/build/i686-tests/guest/" 2>/dev/null
exit $rc
