#!/usr/bin/env bash
# Installs what is missing, builds Wayloom (Release), makes a demo clip with a
# GPS track if there is none yet, and plays it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DWAYLOOM_TESTS=OFF
clip=demo/demo.mp4
if [ ! -f "$clip" ]; then
  bash tools/make_demo_clip.sh "$clip"
fi
exec build-release/ui/wayloom "$clip"
