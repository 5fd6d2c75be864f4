#!/usr/bin/env bash
# PNG pictures of the installer's three wizard pages and of its Advanced
# options dialog, taken under a private Xvfb (or the current display) with
# Wine's screen capture: wizard-page1.png, wizard-page2.png, wizard-page3.png
# and advanced.png in docs/screenshots/ (or the folder given as argument).
#
# The driver zmtdemo first removes an earlier installation from the Wine
# prefix (so that page 1 shows a first installation), opens the pages as a
# user would and leaves without installing anything. Environment as for
# tools/demo.sh.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEMTAR_BUILD:-$top/build/x64}
dist=${ZEMTAR_DIST:-$top/dist}
installer="$dist/x64/zmtsetup.exe"
driver="$build/tests/e2e/zmtdemo.exe"
out=$(mkdir -p "${1:-$top/docs/screenshots}" && cd "${1:-$top/docs/screenshots}" && pwd)

if [ "${ZEMTAR_SCREENSHOTS_INNER:-}" != 1 ]; then
  for f in "$installer" "$driver"; do
    [ -f "$f" ] || { echo "screenshots: $f is missing: run make build" >&2; exit 1; }
  done
  ZEMTAR_SCREENSHOTS_INNER=1 exec "$top/tools/with-display.sh" "$0" "$out"
fi

. "$top/tools/wine-env.sh"
windows_path() { echo "Z:${1//\//\\}"; }
work=$(mktemp -d)
"$WINE64" "$driver" "$(windows_path "$installer")" "$(windows_path "$work")" --no-install | tr -d '\r'
status=${PIPESTATUS[0]}
for bmp in "$work"/*.bmp; do
  [ -e "$bmp" ] || continue
  png="$out/$(basename "${bmp%.bmp}").png"
  # -strip: no time stamps in the file, so an unchanged picture gives the same bytes.
  convert "$bmp" -strip "$png" && echo "screenshots: $png"
done
rm -rf "$work"
exit "$status"
