#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  nlohmann-json3-dev   # JSON of the saved game and preferences
  libsdl2-dev          # window, input, audio device
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0  # OpenGL ES 3 through Mesa
  libstb-dev           # font rasterizing and PNG writing
  libsqlite3-dev       # the leaderboard database
  libcurl4-openssl-dev # fetching the remote settings over HTTP(S)
  libcpp-httplib-dev libhiredis-dev libssl-dev  # tessaline-leaderboard: HTTP, Redis, HMAC tokens
  redis-server redis-tools  # the leaderboard's storage (its tests start one); redis-benchmark
  libnotify-bin        # notify-send: the reminder shown by a systemd user timer
  openssl              # tests: a TLS server with a self-signed certificate
  libgtest-dev         # tests
  libbenchmark-dev     # benchmarks
  emscripten           # the browser build (WebAssembly, WebGL 2, IndexedDB)
  python3              # the browser build's icons and its local static server; the bench table
  chromium nodejs      # the browser test: headless Chromium driven by puppeteer-core
  clang libc++-14-dev libc++abi-14-dev  # the engine's tests with the older coroutine header
  libclang-rt-14-dev   # fuzz harnesses: clang's libFuzzer and sanitizer runtimes
  desktop-file-utils appstream man-db  # the install tests: desktop entry, metadata, manual page
  dpkg-dev             # cpack -G DEB reads the package's dependencies with dpkg-shlibdeps
  file                 # cpack -G DEB: CPackDeb tells the package's programs from its data with file(1)
  systemd              # the reminder tests: systemd-analyze works out when the written timer fires
  tzdata               # tests in time zones east and west of UTC (the reminder, the leaderboard's dates)
  ca-certificates      # npm fetches puppeteer-core for the browser test over HTTPS
  xvfb                 # scripts/bench.sh: a display for the window figures
  xauth                # xvfb-run hands its display's key over with xauth (xvfb only recommends it)
  xdotool              # scripts/bench.sh: focuses and clicks the window left at rest
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm installs puppeteer-core for the browser test; a node from elsewhere may bring its own.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
