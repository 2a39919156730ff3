#!/usr/bin/env bash
# Builds the asset archive reader's libFuzzer target with clang and
# AddressSanitizer + UndefinedBehaviorSanitizer, and runs it for a bounded time.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
# Build dir: build-fuzz. Corpus: build-fuzz/fuzz-corpus (kept between runs).
# Crashing inputs are written to build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
BUILD_DIR=build-fuzz
export CCACHE_SLOPPINESS=time_macros

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAMRO_FUZZ=ON -DTAMRO_BUILD_TESTS=OFF -DTAMRO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j4 --target qva_reader_fuzz qvapack

# Seeds: a few small archives made by the packer.
CORPUS="$BUILD_DIR/fuzz-corpus"
ARTIFACTS="$BUILD_DIR/fuzz-artifacts"
mkdir -p "$CORPUS" "$ARTIFACTS"
SEEDS="$BUILD_DIR/fuzz-seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS/one" "$SEEDS/nested/fonts" "$SEEDS/empty"
printf 'PNG' > "$SEEDS/one/a"
printf 'font bytes' > "$SEEDS/nested/fonts/overpass-regular.ttf"
printf 'knob' > "$SEEDS/nested/knob_small_front.png"
for s in one nested empty; do
  "$BUILD_DIR/tools/qvapack/qvapack" "$SEEDS/$s" "$CORPUS/seed-$s.qva" >/dev/null
done

"$BUILD_DIR/tools/fuzz/qva_reader_fuzz" "$CORPUS" \
  -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 \
  -artifact_prefix="$ARTIFACTS/" -print_final_stats=1
