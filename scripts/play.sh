#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (e.g. --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tessaline
exec ./build/tessaline "$@"
