#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every test.
# Fails when a test fails or when any test printed a JUCE assertion (JUCE
# prints "JUCE Assertion failure" and carries on, so the full output of every
# test is kept in build/test-output.log and searched).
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
exit $status
