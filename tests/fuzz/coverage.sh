#!/usr/bin/env bash
# Source coverage reached by the fuzz corpora: builds the targets with
# coverage instrumentation in build/fuzz-cov, runs every input of the seed
# corpus and of build/fuzz/work/<target>/ (what `make fuzz` found) once, and
# prints the line and branch coverage of the sources each target is about.
#   tests/fuzz/coverage.sh [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tree="$top/build/fuzz-cov"
cmake -S "$top" -B "$tree" -G Ninja -DZEMTAR_FUZZ=ON -DZEMTAR_FUZZ_COVERAGE=ON -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$tree" >/dev/null

# The sources each target is about.
declare -A sources=(
  [marker]="payload/marker.cpp"
  [stub]="tools/zmtpack/stub.cpp payload/marker.cpp"
  [command_line]="setup/command_line.cpp"
  [escapes]="setup/escapes.cpp"
  [section_walk]="install/section_walk.cpp tools/zmtpack/profile.cpp"
  [dest_name]="install/dest_name.cpp"
  [protected_paths]="remover/protected_paths.cpp"
  [setup_ini]="tools/zmtpack"
  [payload_zip]="tools/zmtpack/payload.cpp tools/zmtpack"
)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$tree"/bin/fuzz_*; do targets+=("$(basename "$program" | sed 's/^fuzz_//')"); done
fi
for name in "${targets[@]}"; do
  dirs=("$top/tests/fuzz/corpus/$name")
  [ -d "$top/build/fuzz/work/$name" ] && dirs+=("$top/build/fuzz/work/$name")
  rm -f "$tree/$name.profraw"
  LLVM_PROFILE_FILE="$tree/$name.profraw" "$tree/bin/fuzz_$name" -runs=0 "${dirs[@]}" >/dev/null 2>&1
  llvm-profdata merge -sparse "$tree/$name.profraw" -o "$tree/$name.profdata"
  paths=()
  for s in ${sources[$name]:-}; do paths+=("$top/$s"); done
  echo "== $name"
  llvm-cov report "$tree/bin/fuzz_$name" -instr-profile="$tree/$name.profdata" "${paths[@]}" \
    | sed "s|$top/||"
done
