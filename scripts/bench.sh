#!/usr/bin/env bash
# Builds the game and its benchmarks (optimised) and runs them all beside their floor programs,
# then prints one table: figure, value, floor, ratio, goal. The window figures run under a
# private Xvfb display, large enough for a 1080 x 1920 window (or the current display with
# BENCH_DISPLAY=current); xdotool focuses and clicks the window left at rest.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(( $(nproc) < 8 ? $(nproc) : 8 ))"
# Warnings are errors here too: the optimised build is the one that warns most.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTESSALINE_WERROR=ON -DTESSALINE_BENCH=ON -DTESSALINE_TESTS=OFF >/dev/null
cmake --build build-bench -j"$jobs" >/dev/null
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ "${BENCH_DISPLAY:-}" = "current" ] && [ -n "${DISPLAY:-}" ]; then
  exec python3 bench/table.py build-bench
elif command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 2200x4000x24 -nolisten tcp" python3 bench/table.py build-bench
else
  echo "bench.sh: no xvfb-run; the window figures are left out" >&2
  unset DISPLAY
  exec python3 bench/table.py build-bench
fi
