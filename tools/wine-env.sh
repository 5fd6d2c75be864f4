# Sourced by the scripts that run Windows programs: the project's own Wine
# prefix (made once, reused, kept out of git), quiet Wine (ZEMTAR_WINEDEBUG
# gives Wine trace channels for a diagnosis), no Mono/Gecko.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${ZEMTAR_WINEPREFIX:-$top/build/wine}"
export WINEDEBUG="${ZEMTAR_WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${ZEMTAR_WINEDLLOVERRIDES:+;$ZEMTAR_WINEDLLOVERRIDES}"
export WINEARCH=${ZEMTAR_WINEARCH:-win64}
# The emulated x86 machine (tools/i686-vm) names its 32-bit loader here.
WINE64=${ZEMTAR_WINE:-/usr/lib/wine/wine64}
WINESERVER=/usr/lib/wine/wineserver
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver64

# Makes the prefix once; several test processes may ask at the same time.
ensure_wine_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.zemtar-ready" ]; then
      rm -rf "$WINEPREFIX"
      "$WINE64" wineboot -i >/dev/null 2>&1 || true
      # No window manager under Xvfb: Wine draws frames itself and does not
      # stall when a top-level window hides.
      "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      "$WINESERVER" -w
      touch "$WINEPREFIX/.zemtar-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}
