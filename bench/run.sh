#!/usr/bin/env bash
# Runs every benchmark side by side in one run and prints the summary.
#
#   bench/run.sh              RUNS=15 by default (RUNS=N bench/run.sh)
#
# Builds what it needs in its own folders (build/bench-host, build/bench-x64,
# build/bench-i686, artifacts in build/bench-dist, Wine prefix
# build/wine-bench), installs the public tools it uses with apt-get
# (hyperfine, nsis, time), generates the ~3 MiB payload, builds the NSIS
# installers, runs the benchmarks under wine64 on a private X display and
# writes everything to build/bench-results/<time>/ (results.jsonl, sizes.tsv,
# the hyperfine JSON, the /usr/bin/time reports, the layout comparison and
# summary.md). Benchmarks report; they never fail a build or a test run, and
# no test runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
RUNS=${RUNS:-15}
JOBS=${JOBS:-2}
stamp=$(date +%Y%m%d-%H%M%S)
out="$top/build/bench-results/$stamp"
mkdir -p "$out"
results="$out/results.jsonl"
sizes="$out/sizes.tsv"
: >"$results"
: >"$sizes"
log() { printf 'bench: %s\n' "$*" >&2; }

# --- public tools ------------------------------------------------------------
bash tools/setup.sh
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v makensis >/dev/null || need+=(nsis)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

# --- builds --------------------------------------------------------------------
dist="$top/build/bench-dist"
log "building (host packer, x86_64 benchmarks and installer, i686 installer)"
cmake -S . -B build/bench-host -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEMTAR_DIST="$dist" >/dev/null
cmake --build build/bench-host --target zmtpack -j "$JOBS" >/dev/null
zmtpack="$dist/zmtpack"
cmake -S . -B build/bench-x64 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-x86_64.cmake" \
  -DZEMTAR_DIST="$dist" -DZMTPACK="$zmtpack" -DZEMTAR_BENCH=ON >/dev/null
cmake --build build/bench-x64 --target bench_all zlibc_reference -j "$JOBS" >/dev/null
cmake -S . -B build/bench-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686.cmake" \
  -DZEMTAR_DIST="$dist" -DZMTPACK="$zmtpack" -DZEMTAR_BENCH=ON >/dev/null
cmake --build build/bench-i686 --target zmtsetup_installer zlibc bench_extract bench_remove \
  bench_startup_work -j "$JOBS" >/dev/null

x64=build/bench-x64
i686=build/bench-i686
work="$x64/bench-work"
rm -rf "$work"
mkdir -p "$work/packed" "$work/nsis"

# --- payload and installers ------------------------------------------------------
log "generating the benchmark payload"
python3 bench/tools/make_big_payload.py "$x64/sample/payload" "$work/big" | tee "$out/payload.txt" >&2
"$zmtpack" zip "$work/big/payload" "$work/big.zip" >/dev/null
cp "$work/big/members.txt" "$out/members.txt"
sample_zip="$x64/sample/sample_payload.zip"
"$zmtpack" "$dist/x64/stub/zmtsetup.exe" "$work/big.zip" "$work/packed/ours-x64-big.exe" >/dev/null
"$zmtpack" "$dist/stub/zmtsetup.exe" "$work/big.zip" "$work/packed/ours-i686-big.exe" >/dev/null
"$zmtpack" "$x64/bench/bench_startup_work.exe" "$sample_zip" "$work/packed/work-sample.exe" >/dev/null
"$zmtpack" "$x64/bench/bench_startup_work.exe" "$work/big.zip" "$work/packed/work-big.exe" >/dev/null

# NSIS: every stub Debian ships for zlib (the compressor ours uses) and
# solid LZMA (NSIS's smallest); amd64-unicode is the one that runs here.
log "building the NSIS installers ($(makensis -VERSION))"
ls /usr/share/nsis/Stubs >"$out/nsis-stubs.txt"
for target in amd64-unicode x86-unicode x86-ansi; do
  case $target in amd64-*) lib="$x64/zlibc.dll" ;; *) lib="$i686/zlibc.dll" ;; esac
  for comp in zlib lzma-solid; do
    flags=(-DCOMPRESSOR=zlib)
    [ $comp = lzma-solid ] && flags=(-DCOMPRESSOR=lzma -DSOLID)
    makensis -V1 -INPUTCHARSET CP1252 -DGENERATED="$top/$work/big" -DZLIB_DLL="$top/$lib" \
      -DTARGET=$target "${flags[@]}" -DOUTFILE="$top/$work/nsis/nsis-$target-$comp.exe" \
      bench/nsis/zemtar.nsi >/dev/null
  done
done

filesize() { stat -c %s "$1"; }
{
  printf 'payload archive (3 MiB benchmark payload)\t%s\n' "$(filesize "$work/big.zip")"
  printf 'sample payload archive\t%s\n' "$(filesize "$sample_zip")"
  printf 'ours i686 stub (no payload)\t%s\n' "$(filesize "$dist/stub/zmtsetup.exe")"
  printf 'ours x86_64 stub (no payload)\t%s\n' "$(filesize "$dist/x64/stub/zmtsetup.exe")"
  printf 'ours i686 + payload\t%s\n' "$(filesize "$work/packed/ours-i686-big.exe")"
  printf 'ours x86_64 + payload\t%s\n' "$(filesize "$work/packed/ours-x64-big.exe")"
  for f in "$work"/nsis/*.exe; do
    printf '%s\t%s\n' "$(basename "$f" .exe)" "$(filesize "$f")"
  done
  printf 'zlibc.dll i686\t%s\n' "$(filesize "$i686/zlibc.dll")"
  printf 'zlibc.dll x86_64\t%s\n' "$(filesize "$x64/zlibc.dll")"
} >"$sizes"

# --- the runs under Wine ------------------------------------------------------------
export ZEMTAR_WINEPREFIX="$top/build/wine-bench"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
abs() { printf '%s/%s' "$top" "$1"; }
folder='C:\Program Files\Zemtar'
ours_big=$(abs "$work/packed/ours-x64-big.exe")
ours_sample="$dist/x64/zmtsetup.exe"
nsis_zlib=$(abs "$work/nsis/nsis-amd64-unicode-zlib.exe")
nsis_lzma=$(abs "$work/nsis/nsis-amd64-unicode-lzma-solid.exe")
launch="$x64/bench/bench_launch.exe"

cat >"$out/run-inside.sh" <<EOF
#!/usr/bin/env bash
# The benchmark runs (started by bench/run.sh inside tools/with-display.sh).
set -u
cd "$top"
. tools/wine-env.sh
W="\$WINE64"
echo "load before: \$(uptime)" >"$out/load.txt"
lscpu | grep -E 'Model name|^CPU\\(s\\)' >>"$out/load.txt"
"\$W" reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

echo "bench: extraction" >&2
"\$W" "$x64/bench/bench_extract.exe" "$(winpath "$top/$x64/zlibc.dll")" "$(winpath "$top/$work/big.zip")" \
  'C:\\users\\root\\Temp\\zmtbench-extract' $RUNS "$(winpath "$results")" >/dev/null
"\$W" "$x64/bench/bench_extract.exe" "$(winpath "$top/$x64/zlibc.dll")" "$(winpath "$top/$sample_zip")" \
  'C:\\users\\root\\Temp\\zmtbench-extract' $RUNS "$(winpath "$results")" sample >/dev/null
# The same library with minizip's own lookup, which walks the directory.
"\$W" "$x64/bench/bench_extract.exe" "$(winpath "$top/$x64/tests/payload/zlibc_reference.dll")" \
  "$(winpath "$top/$work/big.zip")" 'C:\\users\\root\\Temp\\zmtbench-extract' $RUNS "$(winpath "$results")" walk >/dev/null
/usr/bin/time -v "\$W" "$x64/bench/bench_extract.exe" "$(winpath "$top/$x64/zlibc.dll")" \
  "$(winpath "$top/$work/big.zip")" 'C:\\users\\root\\Temp\\zmtbench-extract' 1 >/dev/null 2>"$out/time-v-extract.txt"

echo "bench: uninstall deletion" >&2
"\$W" "$x64/bench/bench_remove.exe" 'C:\\users\\root\\Temp\\zmtbench-remove' $RUNS "$(winpath "$results")" >/dev/null

echo "bench: start-up work" >&2
"\$W" "$launch" work $RUNS "$results" "$top/$work/packed/work-sample.exe" steps:sample
"\$W" "$launch" work $RUNS "$results" "$top/$work/packed/work-big.exe" steps:big
"\$W" "$launch" work $RUNS "$results" "$top/$work/packed/work-sample.exe" init:sample

echo "bench: first windows" >&2
"\$W" "$launch" clean
"\$W" "$launch" windows $RUNS "$results" \
  "floor=$top/$x64/bench/bench_startup_work.exe::window" \
  "floor_app=$top/$x64/bench/bench_startup_work.exe::window_app" \
  "ours_sample=$ours_sample@wizard" "ours_big=$ours_big@wizard" \
  "nsis_zlib=$nsis_zlib" "nsis_lzma=$nsis_lzma"

echo "bench: installations" >&2
"\$W" "$launch" clean
"\$W" "$launch" install $RUNS "$results" '$folder' "$ours_big" "$nsis_zlib"
"\$W" "$launch" work $RUNS "$results" "$top/$work/packed/work-big.exe" install:big

echo "bench: NSIS through hyperfine and /usr/bin/time" >&2
hyperfine --warmup 2 --runs $RUNS --export-json "$out/hyperfine-nsis.json" \
  --prepare "\$W $launch clean" \
  "\$W $nsis_zlib /S" "\$W $nsis_lzma /S" >"$out/hyperfine-nsis.txt" 2>&1 || true
echo "bench: silent installation against NSIS /S" >&2
bash "$top/bench/silent.sh" "\$W" "$launch" "$ours_big" "$nsis_zlib" $RUNS "$out"
"\$W" "$launch" clean
/usr/bin/time -v "\$W" "$nsis_zlib" /S 2>"$out/time-v-nsis.txt"
"\$W" "$launch" clean
/usr/bin/time -v "\$W" "$ours_big" 2>"$out/time-v-ours.txt" &
timed=\$!
"\$W" "$launch" attach
wait \$timed
"\$W" "$x64/bench/bench_launch.exe" clean >/dev/null 2>&1 || true

echo "bench: what each installation leaves" >&2
snapshot() {
  local name=\$1 root="\$WINEPREFIX/drive_c/Program Files/Zemtar"
  ( cd "\$root" && find . -type f ! -name 'zemtar-cmdline.txt' ! -name 'zemtar-cwd.txt' -print0 \
      | sort -z | xargs -0 sha256sum ) >"$out/layout-\$name.files"
  ( cd "\$root" && find . -type d | sort ) >"$out/layout-\$name.folders"
  {
    for d in "\$root/data" "\$WINEPREFIX/drive_c/users/root/Temp/zemtar" \
             "\$WINEPREFIX/drive_c/users/root/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zemtar Messaging System/Zemtar Client.lnk" \
             "\$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zemtar Messaging System/Zemtar Client.lnk" \
             "\$WINEPREFIX/drive_c/users/Public/Desktop/Zemtar.lnk"; do
      [ -e "\$d" ] && echo "present: \${d#\$WINEPREFIX/}" || echo "MISSING: \${d#\$WINEPREFIX/}"
    done
    for k in 'HKLM\\SOFTWARE\\ZEMTAR' 'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zemtar Client'; do
      "\$W" reg query "\$k" /s 2>/dev/null | tr -d '\\r'
    done
    "\$W" reg query 'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run' /v Zemtar 2>/dev/null | tr -d '\\r'
  } | sed -E 's/(Date +REG_BINARY +)[0-9A-Fa-f]+/\\1<time of installation>/' >"$out/layout-\$name.other"
  { echo "command line: \$(cat "\$root/zemtar-cmdline.txt" 2>/dev/null)";
    echo "current folder: \$(cat "\$root/zemtar-cwd.txt" 2>/dev/null)"; } >"$out/layout-\$name.client"
}
"\$W" "$launch" clean
"\$W" "$launch" once '$folder' ours "$ours_big" && snapshot ours
"\$W" "$launch" clean
"\$W" "$launch" once '$folder' nsis "$nsis_zlib" && snapshot nsis
"\$W" "$launch" clean
for part in files folders other client; do
  diff "$out/layout-ours.\$part" "$out/layout-nsis.\$part" >"$out/layout-diff.\$part" 2>&1
done
echo "load after: \$(uptime)" >>"$out/load.txt"
EOF
chmod +x "$out/run-inside.sh"

log "running (RUNS=$RUNS; results in $out)"
tools/with-display.sh "$out/run-inside.sh" || log "a run reported a problem (see above)"

python3 bench/tools/summarise.py "$out" >"$out/summary.md"
[ -f "$out/silent.md" ] && cat "$out/silent.md" >>"$out/summary.md"
cat "$out/summary.md"
log "summary: $out/summary.md"
exit 0
