#!/usr/bin/env bash
# Makes the picture the game shares (assets/share.png): a board in play with its score, drawn
# by the game's own renderer with no display. Run from a build: scripts/share-picture.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/config"
echo '{"Tutorial": 1}' >"$dir/config/prefs.json"
# A few drops of a fixed game: the same seed deals the same pieces every time.
cat >"$dir/play.txt" <<'SCRIPT'
tap HomePanel/Play
wait 2.1
down piece 0
move 1.7 0.4
up
frames 20
down piece 1
move 6.2 3.7
up
frames 20
down piece 2
move 3.2 8.6
up
wait 1
state
screenshot share.png
SCRIPT
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/tessaline" --offscreen --seed 11 --data-dir "$dir" \
  --script "$dir/play.txt" >"$dir/out.txt" 2>"$dir/err.txt" || { cat "$dir/err.txt" >&2; exit 1; }
mv share.png assets/share.png
echo "assets/share.png: $(head -c 400 "$dir/out.txt" | tr -d '\n' | cut -c1-120)..."
