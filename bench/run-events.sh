#!/usr/bin/env bash
# Engine-event costs with 300 tabs and one navigation, ours against a bare
# QWebEngineView, in one run. Goals: a title change under 2 ms; navigation
# ratio (ours/bare, medians) at most 1.10.
set -euo pipefail
build=$(realpath "${1:-build}")
export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
out=$(mktemp)
"$build/bench/bench-events" --benchmark_format=console 2>/dev/null | tee "$out"
ours=$(awk '/BM_NavigateOurs.*_median/ {print $2}' "$out")
bare=$(awk '/BM_NavigateBare.*_median/ {print $2}' "$out")
awk -v a="$ours" -v b="$bare" 'BEGIN { printf "navigation ratio ours/bare (median): %.3f (goal <= 1.10)\n", a / b }'
rm -f "$out"
