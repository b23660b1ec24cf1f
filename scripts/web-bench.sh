#!/usr/bin/env bash
# The browser benchmark: the game's first frame against a minimal WebGL 2 page of ours built
# with the same toolchain, and a frame during a drag against a page of ours that draws the board
# plainly (bench/web/SceneWebGl.cpp: the slabs, cubes, queue, a held piece moving each frame, its
# shadow quads and three interface quads), in headless Chromium. RUNS=N first loads
# and drag rounds. EARLIER=DIR (a copy of an earlier build-web/) measures that build's drag
# frames in the same rounds, for a before and after. Then a phone: 390 x 844 at 3 device pixels
# with touch, the CPU throttled 4x and 6x (DevTools' Emulation.setCPUThrottlingRate), WebGL and
# the compositor in a GPU process on SwiftShader; paced frames of a touch drag, and of a drop that
# clears a row and a column (the clear's 0.65 s), against the board page under the same
# throttling: the frame interval (which waits for SwiftShader drawing 1170 x 2532 pixels on this
# machine's CPU, not for the page), the page's main thread per frame (what the throttled CPU
# spends: the 16.7 ms of a 60 Hz frame are judged by it at 4x) and the GPU process's CPU; and the
# same unthrottled, the main thread's own CPU time, which the machine's other load leaves alone.
# The first frame of a cold load over 1.6 Mbit/s with 150 ms of latency against the time the
# site takes to download at that speed; the first frame of a start from the service worker's
# cache. Last, memory over a long session: ten games played to their end in one page, the
# WebAssembly memory and the JS heap after game 1 and game 10. ROWS=phone,clear (any of first,
# drag, phone, clear, network, memory) measures only those rows.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh build >/dev/null
if [ ! -f tests/web/node_modules/.package-lock.json ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
echo "The whole download: $(du -cb build-web/* | tail -1 | cut -f1) bytes (at most $((3 * 1024 * 1024)))"
node tests/web/bench.mjs build-web build-wasm/bench-site "${RUNS:-5}" ${EARLIER:+"$EARLIER"}
