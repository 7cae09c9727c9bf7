#!/usr/bin/env bash
# Renders the program's icon (data/icons/browser-tavex.svg) to the PNG sizes
# the hicolor theme and the window icon use. Run it after changing the SVG and
# commit the PNGs with it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || scripts/install-deps.sh
for size in 16 32 48 128; do
    mkdir -p "data/icons/$size"
    rsvg-convert -w "$size" -h "$size" data/icons/browser-tavex.svg -o "data/icons/$size/browser-tavex.png"
done
