#!/usr/bin/env bash
# Builds the game for the browser into build-web/ (the whole site: the page and what it loads)
# and serves it on 127.0.0.1. `scripts/web.sh build` only builds. PORT=N picks the port.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# emcc runs its JavaScript tools with node; another node than Debian's finds Debian's acorn here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# The objects stay apart: build-web/ holds only what a server publishes.
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release -DTESSALINE_WERROR=ON \
  -DTESSALINE_SITE_DIR="$PWD/build-web" >/dev/null
cmake --build build-wasm -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))"
echo "The site is in build-web/ ($(du -cb build-web/* | tail -1 | cut -f1) bytes)"
[ "${1:-}" = "build" ] && exit 0
port="${PORT:-8080}"
echo "Tessaline: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
