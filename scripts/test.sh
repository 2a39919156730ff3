#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every test.
# Fails when a test fails or when any test printed a JUCE assertion.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
LOG=build/test-output.log
set +e
ctest --test-dir build -j"$(nproc)" --output-on-failure --output-log "$LOG"
status=$?
set -e
if grep -q "JUCE Assertion failure" "$LOG"; then
  echo "test: a JUCE assertion fired during the tests:" >&2
  grep -n "JUCE Assertion failure" "$LOG" | head -20 >&2
  exit 1
fi
exit $status
