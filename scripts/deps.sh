#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  nlohmann-json3-dev   # JSON of the saved game and preferences
  libsdl2-dev          # window, input, audio device
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0  # OpenGL ES 3 through Mesa
  libstb-dev           # font rasterizing and PNG writing
  libgtest-dev         # tests
  libbenchmark-dev     # benchmarks
  python3 xvfb         # scripts/bench.sh: its table, and a display for the window figures
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
