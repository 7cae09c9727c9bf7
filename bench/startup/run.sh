#!/usr/bin/env bash
# Startup time and memory of Browser Tavex against a bare QWebEngineView
# program, side by side. Each program is started with local pages on its
# command line; the time is from process start until the window title shows
# the page's title, read from outside through the X server. Memory is the PSS
# of the whole process tree (browser plus engine helpers) once the pages have
# loaded. Prints medians, then the ratios ours/bare.
#
#   bench/startup/run.sh [build-dir]      ROUNDS=5 by default
set -euo pipefail

build=$(realpath "${1:-build}")
rounds=${ROUNDS:-5}
ours="$build/browser-tavex"
bare="$build/bench/bare-view"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1400x900x24" "$0" "$@"
fi
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=()
for i in $(seq 0 9); do
    printf '<!DOCTYPE html><html><head><title>Bench Page %s</title></head><body>%s</body></html>\n' \
        "$i" "$(printf '<p>Paragraph of text for the page. %.0s' $(seq 1 200))" > "$work/page$i.html"
    pages+=("$work/page$i.html")
done

fresh_profile() {
    rm -rf "$work/profile"
    mkdir -p "$work/profile"/{home,config,data,cache}
    export BROWSER_TAVEX_HOME="$work/profile/home" XDG_CONFIG_HOME="$work/profile/config"
    export XDG_DATA_HOME="$work/profile/data" XDG_CACHE_HOME="$work/profile/cache"
    # The same window size as the bare program's; without a settings file
    # ours would cover the whole work area and draw more.
    printf '[Form]\nTop=0\nLeft=0\nWidth=1024\nHeight=700\n' > "$work/profile/home/browser.ini"
}

tree_pids() {
    local pid=$1
    echo "$pid"
    for child in $(pgrep -P "$pid" || true); do tree_pids "$child"; done
}

tree_pss_kib() {
    local total=0 kib
    for p in $(tree_pids "$1"); do
        kib=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
        total=$((total + ${kib:-0}))
    done
    echo "$total"
}

# wait_title PATTERN: milliseconds until a window whose name matches appears (or -1).
wait_title() {
    local start=$1 pattern=$2 deadline=$(( $(date +%s) + 60 ))
    while ! xdotool search --name "$pattern" >/dev/null 2>&1; do
        [ "$(date +%s)" -gt "$deadline" ] && { echo -1; return; }
        sleep 0.005
    done
    echo $(( ($(date +%s%N) - start) / 1000000 ))
}

# run PROGRAM TITLE-PATTERN MEASURE(time|pss) ARGS...
run() {
    local program=$1 pattern=$2 measure=$3
    shift 3
    fresh_profile
    local start
    start=$(date +%s%N)
    "$program" "$@" >/dev/null 2>&1 &
    local pid=$! result
    result=$(wait_title "$start" "$pattern")
    if [ "$measure" = pss ]; then
        sleep 3 # let every tab finish loading and settle
        result=$(tree_pss_kib "$pid")
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sleep 0.5
    echo "$result"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}'; }

measure() { # NAME PROGRAM PATTERN MEASURE ARGS...
    local values=()
    for _ in $(seq 1 "$rounds"); do values+=("$(run "${@:2}")"); done
    printf '%s\n' "${values[@]}" | median
}

echo "rounds: $rounds"
ours_start=$(measure ours "$ours" "^Bench Page 0" time "${pages[0]}")
bare_start=$(measure bare "$bare" "^Bench Page 0" time "${pages[0]}")
echo "startup to page title (median ms): ours $ours_start, bare $bare_start"

ours_pss1=$(measure ours "$ours" "^Bench Page 0" pss "${pages[0]}")
bare_pss1=$(measure bare "$bare" "^Bench Page 0" pss "${pages[0]}")
echo "memory with 1 tab (median PSS KiB): ours $ours_pss1, bare $bare_pss1"

ours_pss10=$(measure ours "$ours" "^Bench Page 9" pss "${pages[@]}")
bare_pss10=$(measure bare "$bare" "^Bench Page 0" pss "${pages[@]}")
echo "memory with 10 tabs (median PSS KiB): ours $ours_pss10, bare $bare_pss10"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "ratio startup ours/bare: $(ratio "$ours_start" "$bare_start") (goal <= 1.15)"
echo "ratio memory 1 tab ours/bare: $(ratio "$ours_pss1" "$bare_pss1")"
echo "ratio memory 10 tabs ours/bare: $(ratio "$ours_pss10" "$bare_pss10") (goal <= 1.10)"
