#!/usr/bin/env bash
# Runs the online leaderboard for development: a Redis of its own (directory and Unix socket under
# the build tree) and tessaline-leaderboard on 127.0.0.1:8420. Ctrl+C stops both.
#   scripts/leaderboard.sh [BUILD_DIR]        then: tessaline --leaderboard-url http://127.0.0.1:8420
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
service="$build/server/tessaline-leaderboard"
[ -x "$service" ] || { echo "no $service: build first (cmake --build $build)" >&2; exit 1; }
state="$build/leaderboard"
mkdir -p "$state"
# A development key, made once and kept beside the data; production keeps its own (see README).
[ -s "$state/token.key" ] || (umask 077 && head -c 48 /dev/urandom | base64 > "$state/token.key")
redis-server "$root/dist/tessaline-leaderboard-redis.conf" --dir "$state" --unixsocket "$state/redis.sock" \
  --supervised no --port 0 --logfile "$state/redis.log" &
redis_pid=$!
trap 'kill "$redis_pid" 2>/dev/null; wait "$redis_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  redis-cli -s "$state/redis.sock" ping >/dev/null 2>&1 && break
  sleep 0.05
done
"$service" --host 127.0.0.1 --port 8420 --redis "unix:$state/redis.sock" --key-file "$state/token.key" \
  --origin http://127.0.0.1:8080 --origin http://localhost:8080 "${@:2}"
