#!/usr/bin/env bash
# Memory of Browser Tavex with many pages, against the least program that
# holds the same pages (bench/bare-tabs: one window, one view per page, one
# shown at a time), in the same run. Memory is the PSS summed over the whole
# process tree (the program and every engine process under it), read from
# /proc/<pid>/smaps_rollup. Each start has a fresh profile; the pages are
# local files with some weight (text, a table, an image, a script).
#
#   bare, 10 pages never shown         the floor
#   bare, 10 pages each shown once
#   ours, 10 pages each selected once  (opened from the command line, each
#                                       tab selected with Ctrl+Tab until its
#                                       title is the caption, then a moment
#                                       to paint), SETTLE seconds later
#   ours, the same with MANY pages
#   ours, ROUNDS rounds of a second start handing a page to the window (a
#       new page) and Ctrl+W closing it: after the first page and after the
#       rounds, each QUIET seconds after the last step
#
#   bench/memory/run.sh [build-dir]   SETTLE=40 QUIET=10 MANY=100 ROUNDS=100
#   OURS=/path/to/browser-tavex compares another build of ours; DETAIL=1
#   lists each process of the tree after the first page and after the rounds.
# Without a DISPLAY it runs its own Xvfb with the openbox window manager.
set -euo pipefail

build=$(realpath "${1:-build}")
ours=${OURS:-$build/browser-tavex}
bare=${BARE:-$build/bench/bare-tabs}
settle=${SETTLE:-40}
quiet=${QUIET:-10}
many=${MANY:-100}
rounds=${ROUNDS:-100}

work=$(mktemp -d)
helpers=()
cleanup() {
    [ -s "$work/running" ] && kill "$(cat "$work/running")" 2>/dev/null || true
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../../scripts/virtual-desktop.sh"
use_desktop 1024x768

# The pages: a picture they share, and per page a text, a table and a script
# that fills part of the table and keeps a clock running.
mkdir -p "$work/pages"
python3 - "$work/pages/picture.png" <<'EOF'
import random, struct, sys, zlib
w, h = 480, 320
random.seed(7)
rows = b"".join(b"\0" + bytes((x * 255 // w) ^ random.randrange(64) if c != 2 else (y * 255 // h)
                               for x in range(w) for c in range(3)) for y in range(h))
chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))
EOF
write_page() { # FILE TITLE
    local text rows
    text=$(printf '<p>A paragraph of ordinary text, long enough to wrap over several lines of the window, the way an article or a manual page does. %.0s' $(seq 1 8))
    rows=$(for r in $(seq 1 60); do printf '<tr><td>%s</td><td>Item %s</td><td>%s.%02d</td><td>note</td></tr>' "$r" "$r" $((r * 7)) $((r % 100)); done)
    cat >"$1" <<EOF
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>$2</title>
<style>body{font-family:sans-serif;margin:2em} table{border-collapse:collapse} td{border:1px solid #aaa;padding:2px 6px}</style>
</head><body>
<h1>$2</h1><p id="clock"></p>
<img src="picture.png" alt="picture" width="480" height="320">
$(for _ in 1 2 3 4 5; do echo "$text"; done)
<table id="figures">$rows</table>
<script>
const table = document.getElementById('figures');
for (let i = 0; i < 200; ++i) {
    const row = table.insertRow();
    for (let j = 0; j < 4; ++j) row.insertCell().textContent = (i * 31 + j * 17) % 997;
}
const clock = document.getElementById('clock');
setInterval(() => { clock.textContent = new Date().toLocaleTimeString(); }, 1000);
</script>
</body></html>
EOF
}
pages=()
for i in $(seq 0 $((many - 1))); do
    write_page "$work/pages/page$i.html" "Mem Page $i"
    pages+=("$work/pages/page$i.html")
done
write_page "$work/pages/first.html" "Mem First"
for i in $(seq 1 "$rounds"); do write_page "$work/pages/round$i.html" "Mem Round $i"; done

fresh_profile() {
    rm -rf "$work/profile"
    mkdir -p "$work/profile"/{home,config,data,cache,runtime}
    chmod 700 "$work/profile/runtime"
    export BROWSER_TAVEX_HOME="$work/profile/home" XDG_CONFIG_HOME="$work/profile/config"
    export XDG_DATA_HOME="$work/profile/data" XDG_CACHE_HOME="$work/profile/cache"
    export XDG_RUNTIME_DIR="$work/profile/runtime"
}

tree_pids() {
    local pid=$1
    echo "$pid"
    for child in $(pgrep -P "$pid" || true); do tree_pids "$child"; done
}

pss_kib() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }

# pss PID: "TREE PROGRAM", the PSS in KiB of the process tree and of the
# program's own process.
pss() {
    local total=0 kib
    for p in $(tree_pids "$1"); do
        kib=$(pss_kib "$p")
        total=$((total + ${kib:-0}))
    done
    echo "$total $(pss_kib "$1")"
}

# detail LABEL PID: with DETAIL=1, each process of the tree and its PSS, on stderr.
detail() {
    [ "${DETAIL:-0}" = 1 ] || return 0
    local p
    echo "$1:" >&2
    for p in $(tree_pids "$2"); do
        printf '  %7s KiB  %s %s\n' "$(pss_kib "$p")" "$p" "$(tr '\0' ' ' <"/proc/$p/cmdline" | cut -c1-100)" >&2
    done
}

# wait_caption PATTERN [SECONDS]: until a visible window's caption matches
# PATTERN; fails after SECONDS (120).
wait_caption() {
    local deadline=$(($(date +%s) + ${2:-120}))
    while ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
        if [ "$(date +%s)" -gt "$deadline" ]; then
            echo "timed out waiting for a window named '$1'" >&2
            return 1
        fi
        sleep 0.05
    done
}

start() { # PROGRAM ARGS...: starts it with a fresh profile
    fresh_profile
    "$@" >/dev/null 2>>"$work/stderr" &
    running=$!
    echo "$running" >"$work/running" # for the clean-up, as this runs in a subshell
}

stop() {
    kill "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    : >"$work/running"
    sleep 1 # let the engine processes go before the next start
}

mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

bare_case() { # [--show-each] FILES...: pss after QUIET seconds
    start "$bare" "$@"
    wait_caption '^bare-tabs done$' 300
    sleep "$quiet"
    pss "$running"
    stop
}

ours_shown() { # N: pss SETTLE seconds after each of N pages was selected once
    local n=$1 i
    start "$ours" "${pages[@]:0:n}"
    # The last page opened is the selected one; Ctrl+Tab goes round to it again.
    wait_caption "^Mem Page $((n - 1)) - " 300
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Mem Page $((n - 1)) - " | head -1)" 2>/dev/null || true
    for i in $(seq 0 $((n - 1))); do
        xdotool key ctrl+Tab
        wait_caption "^Mem Page $i - " 60
        sleep 0.5 # time to paint
    done
    sleep "$settle"
    pss "$running"
    stop
}

ours_rounds() { # pss after the first page, then after the rounds
    local i first after
    start "$ours" "$work/pages/first.html"
    wait_caption '^Mem First - '
    sleep "$quiet"
    first=$(pss "$running")
    detail "after the first page" "$running"
    for i in $(seq 1 "$rounds"); do
        "$ours" "$work/pages/round$i.html" >/dev/null 2>>"$work/stderr" # handed to the running window
        wait_caption "^Mem Round $i - " 60
        sleep 0.3 # time to paint
        xdotool key ctrl+w
        wait_caption '^Mem First - ' 60
    done
    sleep "$quiet"
    after=$(pss "$running")
    detail "after the rounds" "$running"
    stop
    echo "$first $after"
}

echo "display $DISPLAY; settle ${settle} s after the last selection, ${quiet} s elsewhere"
read -r bare_never bare_never_own < <(bare_case "${pages[@]:0:10}")
read -r bare_each bare_each_own < <(bare_case --show-each "${pages[@]:0:10}")
read -r ours10 ours10_own < <(ours_shown 10)
read -r ours_many ours_many_own < <(ours_shown "$many")
read -r first first_own after after_own < <(ours_rounds)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
goal() { awk "BEGIN { print ($1) ? \"met\" : \"NOT met\" }"; } # AWK-CONDITION
per_page=$(awk -v a="$ours_many" -v b="$ours10" -v n="$many" 'BEGIN { printf "%.1f", (a - b) / 1024 / (n - 10) }')
row() { printf '%-40s %7s %8s  %s\n' "$1" "$2" "$3" "$4"; } # CASE TREE PROGRAM NOTE

echo
row "PSS in MiB" "tree" "program" ""
row "bare, 10 pages never shown" "$(mib "$bare_never")" "$(mib "$bare_never_own")" "the floor"
row "bare, 10 pages each shown once" "$(mib "$bare_each")" "$(mib "$bare_each_own")" \
    "$(ratio "$bare_each" "$bare_never") x the floor"
row "ours, 10 pages each shown once" "$(mib "$ours10")" "$(mib "$ours10_own")" \
    "$(ratio "$ours10" "$bare_never") x the floor, $(ratio "$ours10" "$bare_each") x bare shown; goal <= 1.05 x the floor: $(goal "$ours10 <= 1.05 * $bare_never")"
row "ours, $many pages each shown once" "$(mib "$ours_many")" "$(mib "$ours_many_own")" \
    "goal <= 1536 MiB: $(goal "$ours_many <= 1536 * 1024")"
row "  each further shown page" "$per_page" "" "goal <= 8 MiB: $(goal "$per_page <= 8")"
row "ours, after the first page" "$(mib "$first")" "$(mib "$first_own")" ""
row "ours, after $rounds open/close rounds" "$(mib "$after")" "$(mib "$after_own")" \
    "$(ratio "$after" "$first") x after the first page; goal <= 1.10 x: $(goal "$after <= 1.10 * $first")"
