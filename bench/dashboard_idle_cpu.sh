#!/usr/bin/env bash
# CPU the running program takes with its dashboard open and nothing happening, and its resident memory,
# on a private Xvfb display in a temporary HOME: ticks of user and system time over 10 idle seconds.
#   bench/dashboard_idle_cpu.sh <build folder>
set -euo pipefail
build=${1:-build}
home=$(mktemp -d)
display=:$((90 + RANDOM % 400))
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$home"
}
trap finish EXIT
mkdir -p "$home/.config/Bonkly" "$home/runtime"
chmod 700 "$home/runtime"
printf '[General]\nonboardingComplete=true\n' >"$home/.config/Bonkly/Bonkly.ini"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$display" "$build/src/app/bonkly" >/dev/null 2>&1 &
program=$!
pids+=("$program")
sleep 4
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
hz=$(getconf CLK_TCK)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$program/status")
echo "idle CPU with the dashboard open: $(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN {printf "%.2f", 100 * t / hz / 10}') % over 10 s ($((after - before)) ticks)"
echo "resident memory with the dashboard open: ${rss} KiB"
