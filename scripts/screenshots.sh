#!/usr/bin/env bash
# Makes screenshots with the game itself, on the offscreen renderer; run from anywhere.
#   scripts/screenshots.sh             the README's, from the scripts in docs/screenshots/,
#                                      into docs/screenshots/
#   scripts/screenshots.sh feel NAME   the look and feel of a game (home, a held piece, a clear
#                                      in mid-burst, no more moves, a game over on a new best)
#                                      at 540x960, 1920x1080 and a 390x844 phone at device
#                                      scale 3 (1170x2532 pixels), from
#                                      docs/screenshots/feel/feel.play, into
#                                      docs/screenshots/NAME/ (e.g. before, after)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
mode="${1:-readme}"
if [ "$mode" = "feel" ]; then
  name="${2:-}"
  # One plain directory name under docs/screenshots/, never a path that leaves it.
  if [[ ! "$name" =~ ^[A-Za-z0-9_-]+$ ]]; then
    echo "usage: scripts/screenshots.sh feel NAME   (NAME: letters, digits, - or _; e.g. before, after)" >&2
    exit 2
  fi
elif [ "$mode" != "readme" ] || [ $# -gt 1 ]; then
  echo "usage: scripts/screenshots.sh [feel NAME]" >&2
  exit 2
fi
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target tessaline
if [ "$mode" = "readme" ]; then
  for script in docs/screenshots/*.play docs/screenshots/focus/*.play; do
    # Each script starts as a recording does, so it plays in a fresh directory of its own.
    SDL_VIDEODRIVER=offscreen build/tessaline --offscreen --window 540x960 --script "$script" 2>/dev/null
  done
  ls -l docs/screenshots/*.png docs/screenshots/focus/*.png
  exit 0
fi
out="$repo/docs/screenshots/$name"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 540x960 1920x1080 1170x2532; do
  # The script names its pictures plainly; they are written where it runs, then take the size.
  mkdir "$work/$size"
  (cd "$work/$size" && SDL_VIDEODRIVER=offscreen "$repo/build/tessaline" --offscreen --window "$size" \
    --script "$repo/docs/screenshots/feel/feel.play" 2>/dev/null)
  for shot in "$work/$size"/*.png; do
    base="$(basename "$shot" .png)"
    mv "$shot" "$out/$base-$size.png"
  done
done
echo "Wrote the screenshots to $out:"
ls -l "$out"/*.png
