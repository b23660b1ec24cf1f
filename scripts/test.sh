#!/usr/bin/env bash
# Builds everything (the benchmarks too, without running them) with warnings as errors and
# runs every test. In CI a second build with the address and undefined-behaviour sanitizers
# runs the tests again, and a third with the thread sanitizer runs the tests that touch the
# audio thread, other threads and the desktop backend; then every fuzz harness runs for 30 s.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# By hand the soak plays new random seeds every run (a failure prints its seed); CI plays the same
# seeds every time, so that a submission never fails on ground no earlier run has covered.
if [ "${CI:-}" = "true" ]; then
  export TESSALINE_SOAK_SEED="${TESSALINE_SOAK_SEED:-1389054882}"
fi
# In CI nothing skips: a desktop test that finds no video driver to run on fails instead.
if [ "${CI:-}" = "true" ]; then
  export TESSALINE_NO_SKIP=1
fi
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALINE_WERROR=ON -DTESSALINE_BENCH=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"
if [ "${CI:-}" = "true" ] || [ "${TESSALINE_SANITIZE:-}" = "1" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTESSALINE_WERROR=ON -DTESSALINE_SANITIZE=ON >/dev/null
  cmake --build build-asan -j"$jobs"
  # The soak plays its long run here, under the sanitizers.
  ASAN_OPTIONS=detect_leaks=0 TESSALINE_SOAK_EVENTS=200000 ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi
if [ "${CI:-}" = "true" ] || [ "${TESSALINE_TSAN:-}" = "1" ]; then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTESSALINE_WERROR=ON -DTESSALINE_TSAN=ON >/dev/null
  cmake --build build-tsan -j"$jobs" --target tessaline_thread_tests
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threads
fi
# The engine's tests once more with <experimental/coroutine>, the browser library's only one:
# clang and libc++ have both headers, so the desktop checks the one it does not use.
cmake -S tests/routines -B build-routines -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-routines -j"$jobs"
ctest --test-dir build-routines --output-on-failure
# The browser build, and the game played in headless Chromium (puppeteer-core from npm, the
# browser from Debian).
scripts/web.sh build
if [ ! -f tests/web/node_modules/.package-lock.json ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
node tests/web/browser-test.mjs build-web
if [ "${CI:-}" = "true" ]; then
  scripts/fuzz.sh 30
fi
