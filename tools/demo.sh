#!/usr/bin/env bash
# `make demo`: runs the finished installer (dist/x64/zmtsetup.exe) under Wine.
#
# With a display (DISPLAY set) the installer simply opens and the user clicks
# through it. Without one, a private Xvfb is started and the driver zmtdemo
# clicks through a first installation in English with the default answers,
# saving a picture of each wizard page and of the Advanced dialog; the script
# then prints the installed folder tree, the registry values written, the
# shortcuts and where the pictures are, and exits 0.
#
# Environment: ZEMTAR_BUILD (default build/x64, where zmtdemo.exe is built),
# ZEMTAR_DIST (default dist), ZEMTAR_WINEPREFIX (default build/wine).
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEMTAR_BUILD:-$top/build/x64}
dist=${ZEMTAR_DIST:-$top/dist}
installer="$dist/x64/zmtsetup.exe"
driver="$build/tests/e2e/zmtdemo.exe"
shots="$top/build/screenshots"

if [ "${1:-}" != "--headless" ]; then
  [ -f "$installer" ] || { echo "demo: $installer is missing: run make build" >&2; exit 1; }
  if [ -n "${DISPLAY:-}" ]; then
    echo "demo: starting $installer under Wine on display $DISPLAY"
    exec "$top/tools/with-display.sh" "$top/tools/wine-run.sh" "$installer"
  fi
  [ -f "$driver" ] || { echo "demo: $driver is missing: run make build" >&2; exit 1; }
  echo "demo: no display; a private Xvfb is started and the driver clicks through the installer"
  exec "$top/tools/with-display.sh" "$0" --headless
fi

# --- headless part, inside with-display.sh (Xvfb and wineserver running) ---
. "$top/tools/wine-env.sh"
windows_path() { echo "Z:${1//\//\\}"; }
reg_query() { "$WINE64" reg query "$1" /s 2>/dev/null | tr -d '\r' | sed '/^$/d; s/^/    /'; }

rm -rf "$shots"
mkdir -p "$shots"
"$WINE64" "$driver" "$(windows_path "$installer")" "$(windows_path "$shots")" | tr -d '\r'
status=${PIPESTATUS[0]}
if [ "$status" != 0 ]; then
  echo "demo: the installation did not complete (driver exit code $status)" >&2
  exit 1
fi

for bmp in "$shots"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done

drive_c="$WINEPREFIX/drive_c"
echo
echo "Installed folder: C:\\Program Files\\Zemtar ($drive_c/Program Files/Zemtar)"
(cd "$drive_c/Program Files/Zemtar" && find . -mindepth 1 | LC_ALL=C sort | sed 's|^\./|    |')
echo
echo "Registry values written (HKEY_LOCAL_MACHINE):"
reg_query 'HKLM\SOFTWARE\ZEMTAR\Client\CurrentVersion'
reg_query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' | grep -i -e '^    HKEY' -e zemtar
reg_query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Zemtar Client'
echo
echo "Shortcuts:"
find "$drive_c" -name 'Zemtar*.lnk' 2>/dev/null | sed "s|^$drive_c|    C:|" | LC_ALL=C sort
echo
echo "Screenshots saved in $shots:"
ls -1 "$shots" | sed 's/^/    /'
exit 0
