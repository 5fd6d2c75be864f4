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

# Wine for win32 in the prefix made when the image was built; a crashing
# program exits instead of waiting in the debugger.
export ZEMTAR_WINE=/usr/lib/wine/wine ZEMTAR_WINEARCH=win32 ZEMTAR_WINEPREFIX=/root/.wine
export ZEMTAR_WINEDLLOVERRIDES="winedbg.exe=d"
touch /root/.wine/.zemtar-ready

cd "$top" || exit 1
tools/with-display.sh ctest --test-dir build/i686-tests --output-on-failure -j 1 "$@"
rc=$?
mkdir -p "$share/build/i686-tests/guest"
cp "$top"/build/i686-tests/Testing/Temporary/LastTest*.log "$share/build/i686-tests/guest/" 2>/dev/null
exit $rc
