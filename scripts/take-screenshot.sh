#!/usr/bin/env bash
# Takes the README's screenshot (docs/screenshot.png): the built program on a
# virtual display of its own (Xvfb with the openbox window manager), on a
# fresh profile, with a few local pages in tabs.
#
#   scripts/take-screenshot.sh [build-dir] [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-docs/screenshot.png}")
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || scripts/install-deps.sh
done
cmake --build "$build" --target browser-tavex screen-grab

work=$(mktemp -d)
helpers=()
# The pages sit at a short fixed path: the address box shows it.
pages=/tmp/browser-tavex-tour
cleanup() {
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work" "$pages"
}
trap cleanup EXIT

. "$(dirname "$0")/virtual-desktop.sh"
start_virtual_desktop 1200x760

# A first start: every folder the program writes is fresh.
mkdir -p "$work"/{home,config,data,cache} "$pages"
export BROWSER_TAVEX_HOME="$work/home" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

page() { # file title heading text
    cat >"$pages/$1" <<HTML
<!DOCTYPE html><html><head><meta charset="utf-8"><title>$2</title>
<style>body{font-family:sans-serif;margin:40px 60px;color:#222;background:#fafbfc}
h1{color:#1b5fa8;font-weight:500}p{line-height:1.5;max-width:44em}
.card{background:#fff;border:1px solid #d6dde6;border-radius:6px;padding:12px 18px;margin:12px 0;max-width:40em}</style>
</head><body><h1>$3</h1><p>$4</p>
<div class="card"><b>Tabs</b>: one page per tab, the tab strip at the bottom of the window.</div>
<div class="card"><b>Favorites and history</b>: the menu, the Organize dialog and the history panel.</div>
<div class="card"><b>URL groups</b>: a set of addresses that open together, one tab each.</div>
</body></html>
HTML
}
page welcome.html "Welcome" "Browser Tavex" "A classic tabbed web browser for the Linux desktop, on Qt and Qt WebEngine."
page notes.html "Release notes" "Release notes" "Sessions come back after a crash, and the downloads have a window of their own."
page guide.html "User guide" "User guide" "Page commands: zoom, text size, print, find, source and page snapshots."

"$build/browser-tavex" "$pages/welcome.html" "$pages/notes.html" "$pages/guide.html" \
    >"$work/browser.log" 2>&1 &
browser=$!
helpers+=("$browser")
# The caption follows the active page: wait for the window and its last tab's title.
for _ in $(seq 1 600); do
    xdotool search --name "User guide" >/dev/null 2>&1 && break
    kill -0 "$browser" 2>/dev/null || { cat "$work/browser.log"; exit 1; }
    sleep 0.1
done
xdotool search --name "User guide" >/dev/null 2>&1 || { echo "no window came up" >&2; cat "$work/browser.log"; exit 1; }
sleep 3 # the other tabs' pages and the page icons
"$build/scripts/screen-grab/screen-grab" "$out"
echo "Wrote $out"
