#!/usr/bin/env bash
# Runs every fuzz target built in build/fuzz for FUZZ_SECONDS (default 60)
# each, one after the other, starting from its seed corpus; new inputs go to
# build/fuzz/work/<target>/, anything found to build/fuzz/artifacts/<target>/.
# Fails when any target crashed, leaked, hit a sanitizer report, a timeout or
# ran out of memory.
#   FUZZ_SECONDS=600 tests/fuzz/run.sh [TARGET...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bin="$top/build/fuzz/bin"
seconds=${FUZZ_SECONDS:-60}
here="$top/tests/fuzz"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$bin"/fuzz_*; do
    [ -x "$program" ] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $bin (make build-fuzz)" >&2; exit 1; }

failed=()
for name in "${targets[@]}"; do
  work="$top/build/fuzz/work/$name"
  artifacts="$top/build/fuzz/artifacts/$name"
  log="$top/build/fuzz/logs/$name.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts/")
  [ -f "$here/dict/$name.dict" ] && options+=(-dict="$here/dict/$name.dict")
  echo "fuzz: $name for ${seconds}s (log: $log)"
  "$bin/fuzz_$name" "${options[@]}" "$work" "$here/corpus/$name" >"$log" 2>&1
  status=$?
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)|cov: ' "$log" \
    | grep -E '^stat|DONE' | sed "s/^/fuzz: $name: /"
  grep -E '#[0-9]+ +DONE' "$log" | tail -n1 | sed "s/^/fuzz: $name: /"
  if [ $status -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $status); see $log and $artifacts" >&2
    grep -E 'ERROR|SUMMARY|expectation failed|Test unit written' "$log" | head -n 8 >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding"
