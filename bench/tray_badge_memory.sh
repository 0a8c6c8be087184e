#!/bin/sh
# Resident memory after 1,000 and 10,000 counted slaps with the count shown in the tray, on a private Xvfb
# display with trayer as the tray host and no session bus, so the icon goes to the X11 tray and is drawn
# there. Usage: bench/tray_badge_memory.sh [build folder]
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'kill $tray $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 22 2>/dev/null &
tray=$!
sleep 1
mkdir -m 700 "$work/runtime"
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    "$build/bench/tray_badge_memory_host"
