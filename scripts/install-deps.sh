#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks
# need, when any is missing. Quick when all are present.
set -euo pipefail

# Extra package names on the command line are installed too (make fuzz: clang).
# libqt6svg6 lets Qt draw SVG icons; breeze-icon-theme is the complete icon
# set used where the desktop has none; desktop-file-utils and appstream
# validate the installed desktop entry and metainfo; librsvg2-bin renders the
# program's icon (scripts/render-icons.sh); libicu-dev decides which host
# names are shown in Unicode (src/platform/HostDisplay.cpp).
packages=(
    "$@"
    cmake ninja-build g++ make pkg-config
    qt6-base-dev qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev
    libqt6sql6-sqlite libgl-dev libxcb1-dev libjpeg62-turbo-dev libjpeg-turbo-progs hyperfine
    xvfb xauth xdotool x11-utils openbox libbenchmark-dev
    poppler-utils openssl libicu-dev
    libqt6svg6 breeze-icon-theme
    desktop-file-utils appstream librsvg2-bin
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
