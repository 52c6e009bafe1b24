#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer + UBSan) in
# build-fuzz/ and runs them.
#
#   scripts/fuzz.sh [seconds] [target...]   replay each target's corpus, then
#                                           fuzz it for `seconds` (default
#                                           $TUMBLA_FUZZ_SECONDS, else 600)
#   scripts/fuzz.sh --seeds                 rewrite the seeds in fuzz/corpus
#                                           with the game's own code
#
# Every file in fuzz/corpus/<target>/ is run once first and must pass. New
# inputs found while fuzzing go to build-fuzz/fuzz-work/<target>/, not to the
# tree; a crash, hang (over 10 s), leak or out-of-memory is written to
# build-fuzz/fuzz-findings/ and makes the script fail. Targets run side by
# side, $TUMBLA_FUZZ_PARALLEL at once (default: the core count, at most 6).
# TUMBLA_FUZZ_BUILD names another build folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TUMBLA_FUZZ_BUILD:-$here/build-fuzz}"
parallel="${TUMBLA_FUZZ_PARALLEL:-$(nproc)}"
if [ "$parallel" -gt 6 ]; then parallel=6; fi
if [ "$parallel" -lt 1 ]; then parallel=1; fi
jobs="${TUMBLA_JOBS:-$parallel}"

seeds=0
seconds="${TUMBLA_FUZZ_SECONDS:-600}"
if [ "${1:-}" = "--seeds" ]; then
  seeds=1
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi

command -v clang++ >/dev/null 2>&1 || { echo "fuzz: clang++ is missing (scripts/setup.sh installs it)" >&2; exit 1; }
# A folder already configured for fuzzing (the test script's sanitizer build,
# which also holds the tests) is built as it is; any other is configured here.
if ! grep -qs '^TUMBLA_FUZZ:BOOL=ON$' "$build/CMakeCache.txt"; then
  cmake -S "$here" -B "$build" -DTUMBLA_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTUMBLA_BUILD_TESTS=OFF -DTUMBLA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBLA_LINE_TABLES_ONLY=ON >/dev/null
fi
cmake --build "$build" --target tumbla_fuzz_all tumbla-fuzz-seeds -j "$jobs"

if [ "$seeds" = 1 ]; then
  "$build/fuzz/tumbla-fuzz-seeds" "$here/fuzz/corpus"
  exit 0
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi

findings="$build/fuzz-findings"
logs="$build/fuzz-logs"
mkdir -p "$findings" "$logs"

# One target: the corpus replay, then the timed run. Prints one summary line.
run_one() {
  local t="$1" exe="$build/fuzz/fuzz_$1" corpus="$here/fuzz/corpus/$1" work="$build/fuzz-work/$1"
  local dict=() log="$logs/$1.log"
  [ -f "$here/fuzz/dict/$t.dict" ] && dict=(-dict="$here/fuzz/dict/$t.dict")
  mkdir -p "$work"
  local common=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 -artifact_prefix="$findings/$t-")
  local files=()
  [ -d "$corpus" ] && mapfile -t files < <(find "$corpus" -type f | sort)
  if [ ${#files[@]} -gt 0 ] && ! "$exe" "${common[@]}" "${files[@]}" >"$log.replay" 2>&1; then
    echo "$t: FAILED replaying its corpus (see $log.replay)"
    return 1
  fi
  if ! "$exe" "${common[@]}" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$work" ${files:+"$corpus"} >"$log" 2>&1; then
    echo "$t: FAILED after fuzzing (see $log and $findings/)"
    return 1
  fi
  local execs rate cov
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  printf '%s: clean - corpus %d files replayed, %ss, %s runs, %s/s, %s\n' \
    "$t" "${#files[@]}" "$seconds" "$execs" "$rate" "$cov"
}
export -f run_one
export build here seconds findings logs

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $parallel at once"
start=$(date +%s)
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} || status=1
echo "fuzz: finished in $(( $(date +%s) - start ))s wall"
if [ "$status" -ne 0 ]; then
  echo "fuzz: findings in $findings" >&2
  exit 1
fi
