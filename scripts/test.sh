#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every test.
# Fails when a test fails or when any test printed a JUCE assertion (JUCE
# prints "JUCE Assertion failure" and carries on, so the full output of every
# test is kept in build/test-output.log and searched), then builds and runs the
# tests again under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
# A short fuzz run of the asset archive reader under the sanitizers (clang).
FUZZ_LOG=build/fuzz-output.log
if bash scripts/fuzz.sh "${TAMRO_FUZZ_SECONDS:-15}" >"$FUZZ_LOG" 2>&1; then
  echo "test: archive reader fuzz run clean ($(grep -m1 'number_of_executed_units' "$FUZZ_LOG" | awk '{print $2}') inputs)"
else
  echo "test: the archive reader fuzz run failed:" >&2
  tail -40 "$FUZZ_LOG" >&2
  exit 1
fi

LOG=build/test-output.log
set +e
ctest --test-dir build -j"$(nproc)" -V >"$LOG" 2>&1
status=$?
set -e
# One line per test, then ctest's summary.
grep -E '^ *[0-9]+/[0-9]+ Test +#' "$LOG" || true
if [ $status -ne 0 ]; then
  echo "test: output of the failed tests:"
  ctest --test-dir build --rerun-failed --output-on-failure || true
fi
sed -n '/tests passed/,$p' "$LOG"
if grep -q "JUCE Assertion failure" "$LOG"; then
  echo "test: a JUCE assertion fired during the tests:" >&2
  grep -n "JUCE Assertion failure" "$LOG" | head -20 >&2
  exit 1
fi
if [ $status -ne 0 ]; then
  exit $status
fi

# The same tests and the plug-in built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan; CMake option TAMRO_SANITIZE). Fails
# on any report: the sanitizers stop the process at the first one, and the log
# (with the render host's output that failed tests print) is searched as well.
SAN_DIR=build-asan
SAN_LOG="$SAN_DIR/test-output.log"
san_start=$(date +%s)
cmake -S . -B "$SAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAMRO_SANITIZE=ON -DTAMRO_BUILD_BENCHMARKS=OFF >/dev/null
# Line tables make ccache key on the build folder; without that a clean clone
# reuses the cache too (the debug info then names the folder of the first build).
CCACHE_NOHASHDIR=1 cmake --build "$SAN_DIR" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
set +e
ctest --test-dir "$SAN_DIR" -j"$(nproc)" -V >"$SAN_LOG" 2>&1
san_status=$?
set -e
sed -n '/tests passed/,$p' "$SAN_LOG"
if [ $san_status -ne 0 ]; then
  echo "test: output of the tests that failed under the sanitizers:"
  ctest --test-dir "$SAN_DIR" --rerun-failed --output-on-failure || true
fi
SAN_FAULTS="ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer|JUCE Assertion failure"
if grep -qE "$SAN_FAULTS" "$SAN_LOG"; then
  echo "test: the sanitizer run reported a fault:" >&2
  grep -nE "$SAN_FAULTS" "$SAN_LOG" | head -20 >&2
  exit 1
fi
echo "test: sanitizer build and run took $(( $(date +%s) - san_start )) s"
exit $san_status
