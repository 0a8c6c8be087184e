#!/usr/bin/env bash
# The reaction server under load from other processes: answer latency at a paced 1,000 requests a
# second, then the most it serves with 32 clients at once (wrk), one request per connection.
#   bench/reaction_server.sh <build folder>
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
coproc HOST { exec "$build/bench/reaction_server_host" 0 2>/dev/null; }
host_pid=$HOST_PID
read -r _ port <&"${HOST[0]}"
host_in=${HOST[1]}
finish() {
    eval "exec $host_in>&-"
    cat <&"${HOST[0]}" || true
    wait "$host_pid" || true
}
trap finish EXIT
echo "-- paced: 1000 requests/s for 10 s, one connection each"
"$build/bench/reaction_server_load" "$port" 1000 10
echo "-- throughput: wrk, 2 threads, 32 connections, 5 s"
wrk -t2 -c32 -d5s --latency -s "$here/reaction_server.lua" "http://127.0.0.1:$port/reaction"
