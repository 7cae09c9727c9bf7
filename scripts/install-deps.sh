#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks
# need, when any is missing. Quick when all are present.
set -euo pipefail

# Extra package names on the command line are installed too (make fuzz: clang).
packages=(
    "$@"
    cmake ninja-build g++ make pkg-config
    qt6-base-dev qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev
    libqt6sql6-sqlite libgl-dev libjpeg62-turbo-dev libjpeg-turbo-progs hyperfine
    xvfb xauth xdotool x11-utils openbox libbenchmark-dev
    poppler-utils openssl
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
