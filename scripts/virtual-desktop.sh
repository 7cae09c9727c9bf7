# Sourced by scripts that need a desktop of their own: start_virtual_desktop
# WIDTHxHEIGHT starts Xvfb and openbox, exports DISPLAY, and adds both
# processes to the caller's helpers array. Needs $work (a scratch folder).
start_virtual_desktop() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
    helpers+=($!)
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$work/display")"
    openbox >/dev/null 2>&1 &
    helpers+=($!)
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
}

# For the benches: a desktop of their own unless one is given in DISPLAY,
# and the engine's sandbox off when run as root (it refuses to start there).
use_desktop() {
    [ -n "${DISPLAY:-}" ] || start_virtual_desktop "$1"
    if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}
