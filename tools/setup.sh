#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine and fetches
# the zlib 1.2.13 sources (with minizip) into build/deps. Does nothing when
# everything is already there, so every make target can call it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/build/deps"

packages=(
  cmake make ninja-build dpkg-dev g++ file
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 xvfb x11-apps imagemagick mscompress googletest
  zip unzip python3 liblnk-utils libminizip-dev zlib1g-dev libgtest-dev
  osslsigncode openssl
  # fuzz targets: libFuzzer and the sanitizer runtimes (clang only recommends them)
  clang libfuzzer-14-dev libclang-rt-14-dev
)
# --i686-vm (make test-i686): the emulator and the builder of its guest.
[ "${1:-}" = --i686-vm ] && packages+=(qemu-system-x86 mmdebstrap e2fsprogs)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

updated=0
apt_update() { [ $updated = 1 ] || { as_root apt-get update -qq; updated=1; }; }

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# zlib source package (zlib 1.2.13 with contrib/minizip)
if [ ! -f "$deps/zlib/contrib/minizip/unzip.c" ]; then
  src=/etc/apt/sources.list.d/zemtar-deb-src.sources
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # Mirror the archive the machine already uses.
    uris=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1 | awk '{print $2}')
    [ -n "$uris" ] || uris=$(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | head -n1 | awk '{print $2}')
    [ -n "$uris" ] || uris=http://deb.debian.org/debian
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$uris" | as_root tee "$src" >/dev/null
    updated=0
  fi
  apt_update
  rm -rf "$deps/zlib-src"; mkdir -p "$deps/zlib-src"
  (cd "$deps/zlib-src" && apt-get source -qq zlib >/dev/null 2>&1)
  dir=$(find "$deps/zlib-src" -maxdepth 1 -type d -name 'zlib-1.2.13*' | head -n1)
  [ -n "$dir" ] || { echo "setup: apt-get source zlib gave no zlib-1.2.13 folder" >&2; exit 1; }
  rm -rf "$deps/zlib"; mv "$dir" "$deps/zlib"
fi
