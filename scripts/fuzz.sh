#!/usr/bin/env bash
# Fuzzes every loader and parser that reads outside input, all at once, for SECONDS each
# (default 30; 600 for a long run by hand): `scripts/fuzz.sh [SECONDS]`. Built with clang's
# libFuzzer and the address and undefined-behaviour sanitizers. An input that crashes a harness
# is written to fuzz/crashers/<harness>/, where every later test run replays it: commit it
# with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
jobs="$(nproc)"
targets=(saved_game preferences app_settings rich_text script remote_settings score_submission)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALINE_WERROR=ON \
  -DTESSALINE_FUZZ=ON -DTESSALINE_TESTS=OFF -DTESSALINE_DESKTOP=OFF -DTESSALINE_DESKTOP_SERVICES=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]/#/fuzz_}"
# The seed corpus and the kept crashers first.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-fuzz --output-on-failure -R '^Fuzz\.'
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "fuzz/crashers/$t"
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  ASAN_OPTIONS=detect_leaks=0 "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="fuzz/crashers/$t/" "$work/$t" "fuzz/corpus/$t" \
    >"$work/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz_${targets[$i]} failed; its input is in fuzz/crashers/${targets[$i]}/:"
    tail -40 "$work/${targets[$i]}.log"
    failed=1
  else
    echo "fuzz_${targets[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/${targets[$i]}.log" | tr -s ' ')"
  fi
done
exit "$failed"
