#!/usr/bin/env bash
# The browser benchmark: the game's first frame and a frame during a drag against a minimal
# WebGL 2 page of ours built with the same toolchain, in headless Chromium. RUNS=N first loads
# and drag rounds. EARLIER=DIR (a copy of an earlier build-web/) measures that build's drag
# frames in the same rounds, for a before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh build >/dev/null
if [ ! -f tests/web/node_modules/.package-lock.json ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
echo "The whole download: $(du -cb build-web/* | tail -1 | cut -f1) bytes (at most $((3 * 1024 * 1024)))"
node tests/web/bench.mjs build-web build-wasm/bench-site "${RUNS:-5}" ${EARLIER:+"$EARLIER"}
