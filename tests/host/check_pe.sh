#!/usr/bin/env bash
# Fails unless the image is PE32 for i386, a GUI program, imports only
# Windows system DLLs (no mingw runtime DLL; not comdlg32.dll either, which
# the installer binds when a file is chosen: imported, it and the printing
# libraries it brings cost every run about 5 MiB), and imports InitCommonControls
# from comctl32.dll (both programs initialise the common controls at entry,
# which their common-controls-6 manifest needs on Windows XP).
set -eu
image=$1
[ -f "$image" ] || { echo "missing image: $image"; exit 1; }
dump=$(i686-w64-mingw32-objdump -p "$image")
grep -q 'file format pei-i386' <<<"$dump" || { echo "$image: not PE32 i386"; exit 1; }
grep -qE '^Magic[[:space:]]+010b' <<<"$dump" || { echo "$image: optional header is not PE32"; exit 1; }
grep -qE '^Subsystem[[:space:]]+00000002' <<<"$dump" || { echo "$image: not a GUI program"; exit 1; }
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|lz32|shlwapi|msvcrt)\.dll$'
bad=0
while read -r dll; do
  if ! grep -qiE "$allowed" <<<"$dll"; then echo "$image imports $dll"; bad=1; fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z')
# The functions imported from comctl32.dll: the lines after its "DLL Name"
# up to the next DLL's.
comctl=$(awk 'tolower($0) ~ /dll name: / { inside = (tolower($0) ~ /dll name: comctl32\.dll/) }
              inside' <<<"$dump")
if ! grep -qE '[[:space:]]InitCommonControls(Ex)?$' <<<"$comctl"; then
  echo "$image does not import InitCommonControls from comctl32.dll"; bad=1
fi
exit $bad
