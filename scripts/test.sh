#!/usr/bin/env bash
# Sets up the machine, builds Tumbla with its tests and runs every test.
# Under CI (CI set) warnings are errors and a second build, with clang,
# AddressSanitizer + UndefinedBehaviorSanitizer and the fuzz targets, runs the
# same tests; TUMBLA_TEST_SANITIZE=1 asks for that outside CI, =0 skips it.
# Under CI a fuzz stage follows on that same build: every fuzz target replays
# its corpus and runs for TUMBLA_FUZZ_SECONDS (default 10) each;
# TUMBLA_TEST_FUZZ=1 asks for it outside CI, =0 skips it. scripts/fuzz.sh
# runs the targets for longer. One sanitizer build serves both stages, so CI
# compiles the code twice, not three times.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TUMBLA_JOBS:-$(nproc)}"

# Every stage prints one timing line ("stage <name>: ...") so a slow CI run
# shows where its time went.
stage() {
  local name="$1"; shift
  local TIMEFORMAT="stage $name: %Rs wall, %Us user + %Ss system CPU"
  time "$@"
}

stage setup bash "$here/scripts/setup.sh"

# The normal suite runs under a virtual X display when one can be made, so
# the tests that need a window and GL run too; without one they skip.
# Extra ctest options come from CTEST_EXTRA (an array).
run_suite() {
  local build="$1" display="$2"; shift 2
  local name; name="$(basename "$build")"
  echo "== build $build"
  stage "build $name" bash "$here/scripts/build.sh" "$build" "$@"
  echo "== test $build"
  if [ "$display" = "xvfb" ] && command -v xvfb-run >/dev/null 2>&1; then
    stage "test $name" xvfb-run -a -s '-screen 0 540x960x24' ctest --test-dir "$build" --output-on-failure -j "$jobs" "${CTEST_EXTRA[@]}"
  else
    stage "test $name" env -u DISPLAY ctest --test-dir "$build" --output-on-failure -j "$jobs" "${CTEST_EXTRA[@]}"
  fi
}
CTEST_EXTRA=()

# Under CI the builds carry line tables only (file and line in a backtrace
# or a sanitizer report, no variables): full debug information costs about a
# fifth of the compile time and most of the link time. Outside CI the normal
# build keeps full debug information.
# The sources of each module and test program also compile in unity batches
# (TUMBLA_UNITY): most of a source's compile time is spent parsing the
# standard library, gtest, the JSON library and the engine's headers and
# emitting the templates they share, once per file without it. This command
# builds them so whether CI runs it or not, so a name two sources of one
# target share shows here before it fails CI; TUMBLA_UNITY=OFF builds
# file by file (plain scripts/build.sh builds do).
lines_only=OFF
unity="${TUMBLA_UNITY:-ON}"
if [ -n "${CI:-}" ]; then lines_only=ON; fi
run_suite "$here/build-test" xvfb -DTUMBLA_LINE_TABLES_ONLY="$lines_only" -DTUMBLA_UNITY="$unity"
sanitize="${TUMBLA_TEST_SANITIZE:-}"
if [ -z "$sanitize" ] && [ -n "${CI:-}" ]; then sanitize=1; fi
# The sanitizer build: clang (libFuzzer needs it), ASan + UBSan on every
# target, the tests and the fuzz targets in one tree. Warnings are gcc's to
# judge (the first build); this one is for what runs. (Precompiled headers,
# -DTUMBLA_PCH=ON, were tried here: on two cores from an empty cache this
# build took slightly more CPU with them, so it goes without.)
sanitizer_build=(-DTUMBLA_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DTUMBLA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBLA_WERROR=OFF -DTUMBLA_LINE_TABLES_ONLY=ON
  -DTUMBLA_UNITY="$unity")
# Under the sanitizers the game runs several times slower, so a scripted
# run's timing against real-time answers (the login's lookups, the hold's
# drop pace) can miss; a failing test gets two more tries there.
if [ "$sanitize" = "1" ]; then
  CTEST_EXTRA=(--repeat until-pass:3)
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    run_suite "$here/build-asan" none "${sanitizer_build[@]}"
  CTEST_EXTRA=()
fi

fuzz="${TUMBLA_TEST_FUZZ:-}"
if [ -z "$fuzz" ] && [ -n "${CI:-}" ]; then fuzz=1; fi
if [ "$fuzz" = "1" ]; then
  echo "== fuzz"
  if [ "$sanitize" != "1" ]; then
    stage "build fuzz" bash "$here/scripts/build.sh" "$here/build-asan" "${sanitizer_build[@]}" -DTUMBLA_BUILD_TESTS=OFF
  fi
  # Ten seconds a target (it was twenty): on a two-core machine the stage
  # then costs under two minutes. Every corpus is still replayed whole;
  # longer searches are scripts/fuzz.sh's job.
  TUMBLA_FUZZ_SECONDS="${TUMBLA_FUZZ_SECONDS:-10}" TUMBLA_FUZZ_PARALLEL="${TUMBLA_FUZZ_PARALLEL:-$jobs}" \
    TUMBLA_JOBS="$jobs" TUMBLA_FUZZ_BUILD="$here/build-asan" stage fuzz bash "$here/scripts/fuzz.sh"
fi
