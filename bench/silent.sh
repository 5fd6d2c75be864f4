#!/usr/bin/env bash
# Unattended installation, whole process, side by side: ours with /S against
# NSIS /S, the same ~3 MiB payload, the same Wine prefix, each run starting
# from a clean machine. Both start the installed client at the end, as their
# defaults do; ours also runs with /NOLAUNCH, which shows what starting the
# client costs. Each also runs once under /usr/bin/time for its largest
# resident set (silent-rss.txt). Called by the run-inside script of bench/run.sh:
#
#   bench/silent.sh WINE64 BENCH_LAUNCH OURS_EXE NSIS_EXE RUNS OUT_DIR
#
# Writes OUT_DIR/hyperfine-silent.json, .txt and silent.md (appended to the
# summary by bench/run.sh).
set -u
W=$1 launch=$2 ours=$3 nsis=$4 runs=$5 out=$6
hyperfine --warmup 2 --runs "$runs" --export-json "$out/hyperfine-silent.json" \
  --prepare "$W $launch clean" \
  -n "ours /S" "$W $ours /S" -n "ours /S /NOLAUNCH" "$W $ours /S /NOLAUNCH" \
  -n "NSIS /S" "$W $nsis /S" >"$out/hyperfine-silent.txt" 2>&1 || true
# The largest resident set of each (the Windows process under wine64).
for run in "ours /S:$ours /S" "ours /S /NOLAUNCH:$ours /S /NOLAUNCH" "NSIS /S:$nsis /S"; do
  "$W" "$launch" clean >/dev/null 2>&1 || true
  # shellcheck disable=SC2086
  /usr/bin/time -f "${run%%:*}: %M KiB" -a -o "$out/silent-rss.txt" $W ${run#*:} >/dev/null 2>&1 || true
done
"$W" "$launch" clean >/dev/null 2>&1 || true
python3 - "$out/hyperfine-silent.json" >"$out/silent.md" <<'PY' || true
import json, sys
rows = json.load(open(sys.argv[1]))["results"]
print("\n## Unattended installation, whole process (hyperfine)\n")
print("| Installer | mean ms | σ ms | min ms | max ms |")
print("|---|---:|---:|---:|---:|")
for r in rows:
    print("| %s | %.0f | %.0f | %.0f | %.0f |" % (r["command"], r["mean"] * 1000, r["stddev"] * 1000,
                                             r["min"] * 1000, r["max"] * 1000))
PY
{ echo; echo "Maximum resident set (/usr/bin/time):"; echo; sed 's/^/- /' "$out/silent-rss.txt"; } \
  >>"$out/silent.md" 2>/dev/null || true
