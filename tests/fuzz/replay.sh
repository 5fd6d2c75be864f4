#!/usr/bin/env bash
# Replays every input of the given folders once through a fuzz target:
#   replay.sh TARGET DIR...
# (the seed corpus and the saved inputs of faults found). Fails on any crash,
# leak or sanitizer report, and when no input was found at all.
set -euo pipefail
target=$1
shift
inputs=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' file; do inputs+=("$file"); done \
    < <(find "$dir" -type f ! -name '.*' -print0 | sort -z)
done
if [ ${#inputs[@]} -eq 0 ]; then
  echo "replay: no inputs in $*" >&2
  exit 1
fi
echo "replay: ${#inputs[@]} inputs"
exec "$target" -timeout=30 -rss_limit_mb=2048 "${inputs[@]}"
