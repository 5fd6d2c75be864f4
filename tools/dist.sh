#!/usr/bin/env bash
# Reproducible release: builds the 32-bit programs and the installer twice,
# each time in a fresh build tree, compares the bytes, and on a match copies
# the result to dist/ and prints its SHA-256.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
pack="$top/dist/zmtpack"
[ -x "$pack" ] || { echo "dist: build the host tools first (make build-host)" >&2; exit 1; }
for run in a b; do
  tree="$top/build/release-$run"
  rm -rf "$tree"
  cmake -S . -B "$tree/obj" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686.cmake" \
        -DZMTPACK="$pack" -DZEMTAR_DIST="$tree/out" >/dev/null
  cmake --build "$tree/obj" --target zmtsetup_installer >/dev/null
done
status=0
for f in zmtsetup.exe stub/zmtsetup.exe zmtremov.exe; do
  if cmp -s "build/release-a/out/$f" "build/release-b/out/$f"; then
    echo "dist: $f is byte-identical in both builds"
  else
    echo "dist: $f differs between the two builds" >&2
    status=1
  fi
done
[ $status = 0 ] || exit 1
mkdir -p dist/stub
cp build/release-a/out/zmtsetup.exe dist/zmtsetup.exe
cp build/release-a/out/stub/zmtsetup.exe dist/stub/zmtsetup.exe
cp build/release-a/out/zmtremov.exe dist/zmtremov.exe
(cd dist && sha256sum zmtsetup.exe stub/zmtsetup.exe zmtremov.exe | tee SHA256SUMS)
