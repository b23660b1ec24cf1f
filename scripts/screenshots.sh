#!/usr/bin/env bash
# Makes the README's screenshots with the game itself, on the offscreen renderer, from the
# scripts in docs/screenshots/: run from anywhere; the pictures land in docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target tessaline
for script in docs/screenshots/*.play; do
  # Each script starts as a recording does, so it plays in a fresh directory of its own.
  SDL_VIDEODRIVER=offscreen build/tessaline --offscreen --window 540x960 --script "$script" 2>/dev/null
done
ls -l docs/screenshots/*.png
