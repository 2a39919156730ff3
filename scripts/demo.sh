#!/usr/bin/env bash
# Installs what is missing, builds in Release and renders data/midi/demo.mid
# through the built plug-in binary (Tamro.so) with the project's own VST host,
# tamro_render, into out/demo.wav (44100 Hz, 32-bit float, stereo).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build

PLUGIN=build/Tamro_artefacts/Release/VST/Tamro.so
RENDER=build/tools/render/tamro_render
mkdir -p out
"$RENDER" --plugin "$PLUGIN" --midi data/midi/demo.mid --out out/demo.wav --rate 44100 --tail 1

echo "plug-in: $(pwd)/$PLUGIN"
echo "audio:   $(pwd)/out/demo.wav"
