#!/usr/bin/env bash
# Snapshot benchmarks, in one run:
#  1. JPEG encoding of a 1920x1080 page capture (a real page drawn by the
#     engine, kept as a PPM): libjpeg-turbo's own `cjpeg -quality 90` against
#     our writer (bench-jpeg-encode: reads the PPM, writes the JPEG file, as
#     cjpeg does), both as whole processes under hyperfine; the same on an
#     8x8 PPM gives each program's start-up, which the comparison takes off.
#     Ours also reports, in process, the encoding alone and the whole write
#     (which syncs the file to disk before it takes the chosen name).
#  2. The whole F12 command, from the command to the file on disk, on a
#     1280x1024 page area set by its preset (median of ROUNDS, default 20).
#
#   bench/snapshot/run.sh [build-dir]        (offscreen unless DISPLAY is set)
set -euo pipefail

build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -z "${DISPLAY:-}" ] && export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
ours="$build/bench/bench-jpeg-encode"

"$build/bench/bench-snapshot" capture "$work/page.ppm" 2>/dev/null
printf 'P6\n8 8\n255\n' >"$work/tiny.ppm"
head -c 192 /dev/zero >>"$work/tiny.ppm"

hyperfine -N --warmup 5 --min-runs 100 --export-json "$work/jpeg.json" \
    -n cjpeg "cjpeg -quality 90 -outfile $work/ref.jpg $work/page.ppm" \
    -n ours "$ours $work/page.ppm $work/ours.jpg" \
    -n cjpeg-tiny "cjpeg -quality 90 -outfile $work/tiny-ref.jpg $work/tiny.ppm" \
    -n ours-tiny "$ours $work/tiny.ppm $work/tiny-ours.jpg" >/dev/null 2>"$work/hyperfine.log"
read -r cjpeg ours_ms cjpeg_start ours_start < <(python3 -c "
import json, statistics
r = {x['command']: statistics.median(x['times']) * 1000 for x in json.load(open('$work/jpeg.json'))['results']}
print('%.2f %.2f %.2f %.2f' % (r['cjpeg'], r['ours'], r['cjpeg-tiny'], r['ours-tiny']))")
read -r encode_ms write_ms < <("$ours" "$work/page.ppm" "$work/ours.jpg" 200)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
cjpeg_work=$(awk -v a="$cjpeg" -v b="$cjpeg_start" 'BEGIN { printf "%.2f", a - b }')
ours_work=$(awk -v a="$ours_ms" -v b="$ours_start" 'BEGIN { printf "%.2f", a - b }')

echo "pixels: a real page drawn at 1920x1080"
cmp -s "$work/ref.jpg" "$work/ours.jpg" && same="byte for byte the same" || same="different"
echo "JPEG files: cjpeg $(stat -c %s "$work/ref.jpg") bytes, ours $(stat -c %s "$work/ours.jpg") bytes ($same)"
echo "whole process, median ms: cjpeg $cjpeg, ours $ours_ms (start-up alone: cjpeg $cjpeg_start, ours $ours_start)"
echo "PPM -> JPEG file beyond start-up, ms: cjpeg $cjpeg_work, ours $ours_work; ours/cjpeg $(ratio "$ours_work" "$cjpeg_work")"
echo "ours in process, median ms: encoding alone $encode_ms, whole write with sync $write_ms"
echo "encoder call ours/cjpeg: $(ratio "$encode_ms" "$cjpeg_work") (goal <= 1.10)"

read -r f12_median f12_min f12_size < <("$build/bench/bench-snapshot" f12 "${ROUNDS:-20}" 2>/dev/null)
echo "F12, command to file on disk, page area $f12_size: median $f12_median ms, fastest $f12_min ms"
