#!/usr/bin/env bash
# Start-up time and memory of Browser Tavex against the least program that
# does the same job (bench/bare-view: one QWebEngineView covering the work
# area, caption = page title). Both start as on a first start: a fresh
# profile, no settings file, the window covering the work area, one local
# page on the command line. The time runs from exec until a visible window's
# caption begins with the page's title, read from outside through the X
# server. Memory is the PSS of the whole process tree (browser plus engine
# helpers) once the pages have loaded. One warm-up round, then rounds that
# alternate the two programs; prints medians, the ratios ours/bare, and one
# start-up timeline of ours (BROWSER_TAVEX_STARTUP_TRACE).
#
#   bench/startup/run.sh [build-dir]      ROUNDS=5 by default
# Without a DISPLAY it runs its own Xvfb with the openbox window manager.
set -euo pipefail

build=$(realpath "${1:-build}")
rounds=${ROUNDS:-5}
ours="$build/browser-tavex"
bare="$build/bench/bare-view"

work=$(mktemp -d)
helpers=()
cleanup() {
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../../scripts/virtual-desktop.sh"
use_desktop 1400x900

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

# wait_title START PATTERN: milliseconds from START until a visible window's
# caption matches PATTERN (or -1).
wait_title() {
    local start=$1 pattern=$2 deadline=$(( $(date +%s) + 60 ))
    while ! xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; do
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
    "$program" "$@" >/dev/null 2>"$work/stderr" &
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

# compare MEASURE OURS-PATTERN BARE-PATTERN ARGS...: one warm-up round, then
# ROUNDS rounds of ours and bare in turn; prints "ours-median bare-median".
compare() {
    local measure=$1 ours_pattern=$2 bare_pattern=$3 ours_values=() bare_values=()
    shift 3
    run "$ours" "$ours_pattern" "$measure" "$@" >/dev/null
    run "$bare" "$bare_pattern" "$measure" "$@" >/dev/null
    for _ in $(seq 1 "$rounds"); do
        ours_values+=("$(run "$ours" "$ours_pattern" "$measure" "$@")")
        bare_values+=("$(run "$bare" "$bare_pattern" "$measure" "$@")")
    done
    echo "$(printf '%s\n' "${ours_values[@]}" | median) $(printf '%s\n' "${bare_values[@]}" | median)"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "rounds: $rounds (after one warm-up round), display $DISPLAY"
read -r ours_start bare_start < <(compare time "^Bench Page 0" "^Bench Page 0" "${pages[0]}")
echo "first start to page title (median ms): ours $ours_start, bare $bare_start"

BROWSER_TAVEX_STARTUP_TRACE=1 run "$ours" "^Bench Page 0" time "${pages[0]}" >/dev/null
echo "start-up timeline of ours (ms since main()):"
grep '^startup' "$work/stderr" | sed 's/^/  /' || true

read -r ours_pss1 bare_pss1 < <(compare pss "^Bench Page 0" "^Bench Page 0" "${pages[0]}")
echo "memory with 1 tab (median PSS KiB): ours $ours_pss1, bare $bare_pss1"

read -r ours_pss10 bare_pss10 < <(compare pss "^Bench Page 9" "^Bench Page 0" "${pages[@]}")
echo "memory with 10 tabs (median PSS KiB): ours $ours_pss10, bare $bare_pss10"

echo "ratio first start ours/bare: $(ratio "$ours_start" "$bare_start") (goal <= 1.10)"
echo "ratio memory 1 tab ours/bare: $(ratio "$ours_pss1" "$bare_pss1")"
echo "ratio memory 10 tabs ours/bare: $(ratio "$ours_pss10" "$bare_pss10") (goal <= 1.10)"
