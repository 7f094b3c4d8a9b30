#!/usr/bin/env bash
# Burst run (a benchmark, not a test): ANSWERERS computers (default 500)
# answer one search in the same second, each with ROWS rows (default 300, so
# that 500 of them fill the file list's 150,000 rows). They are simulated
# from one namespace that holds all their addresses; each sends its list as
# its program would, the first datagrams of all at once, the next ones one
# protocol pause apart.
#
# Host 1 runs the test host and searches. Printed for it: rows shown, the
# event loop's longest stall, its processor time and memory growth for the
# rows, and the datagrams lost in its kernel (RcvbufErrors of its namespace
# and the socket's own SO_RXQ_OVFL count) and in its queue. The reference,
# measured in the same run with the same burst: a plain socket with the
# system's default buffer on host 3 that reads, decodes and parses every
# datagram (the least a row can cost), once reading at once and once
# starting 200 ms late, as a window busy for that long would.
#   sudo bench/scale/burst_run.sh [ANSWERERS [ROWS]]
# With PERF_DATA=FILE, perf(1) records the asker's profile there meanwhile.
# With ASKER_USER=USER the asker runs as that user, as on a desktop, where
# its receive buffer is capped by net.core.rmem_max (printed).
# Builds the release test host (preset "default") when it is missing.
set -uo pipefail
cd "$(dirname "$0")/../.."
answerers=${1:-500}
rows=${2:-300}
if [ ! -x build/bin/corvina-testhost ] || [ ! -x build/bin/burst_answerers ]; then
    cmake --preset default >/dev/null &&
        cmake --build --preset default --target corvina-testhost quenby burst_answerers
fi
export BIN_DIR=$PWD/build/bin
burst=$BIN_DIR/burst_answerers
source tests/e2e/harness.sh
e2e_init

e2e_host 1 ASKER office
e2e_host 2 ANSWERERS office
e2e_host 3 REFERENCE office
first=198.19.1.1
{
    for i in $(seq 0 $((answerers - 1))); do
        echo "addr add 198.19.$((1 + i / 250)).$((1 + i % 250))/32 dev eth0"
    done
} | ip -n "$(e2e_ns 2)" -batch - || e2e_must false
for n in 1 3; do e2e_must ip -n "$(e2e_ns "$n")" route add 198.19.0.0/16 dev eth0; done

in_ns() { local n=$1; shift; ip netns exec "$(e2e_ns "$n")" "$@"; }
rcvbuf_errors() { # N: RcvbufErrors of host N's namespace
    in_ns "$1" awk '/^Udp:/ { if (h) { print $6 } else { h = 1 } }' /proc/net/snmp
}
wait_line() { # FILE PATTERN: until the file holds a line matching
    local i
    for i in $(seq 600); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
    echo "no '$2' in $1"
    return 1
}
expected=$((answerers * rows))
echo "$answerers answerers of $rows rows each: $expected rows"

# --- The reference, on host 3 -------------------------------------------------
for late in 0 200; do
    out=$E2E_ROOT/reference-$late
    before=$(rcvbuf_errors 3)
    in_ns 3 "$burst" receive 3 "$late" >"$out" &
    receiver=$!
    wait_line "$out" ready || exit 1
    in_ns 2 "$burst" answer "$first" "$answerers" "$rows" "$(e2e_ip 3)" | tail -1
    wait "$receiver"
    echo "$(tail -1 "$out"); kernel drops $(($(rcvbuf_errors 3) - before))"
done

# --- The asker, host 1 --------------------------------------------------------
e2e_start 1 ${ASKER_USER:-} || exit 1
echo "asker runs as ${ASKER_USER:-root}; net.core.rmem_max $(sysctl -n net.core.rmem_max)," \
    "its receive buffer $(in_ns 1 ss -uamnH 'sport = :8765' | grep -o 'rb[0-9]*' | head -1)"
sleep 2 # past the start-up's own announcements and answers
asker=$(ip netns pids "$(e2e_ns 1)" | while read -r pid; do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "corvina-testhos" ] && echo "$pid"
done)
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$asker/stat"; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$asker/status"; }
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$asker/status"; }

out=$E2E_ROOT/answerers
in_ns 2 "$burst" answer "$first" "$answerers" "$rows" >"$out" &
sender=$!
wait_line "$out" ready || exit 1
errors_before=$(rcvbuf_errors 1)
cpu_before=$(cpu_ms)
rss_before=$(rss_kb)
e2e_ctl 1 stall >/dev/null
if [ -n "${PERF_DATA:-}" ]; then
    perf record -q ${PERF_OPTIONS:--g} -p "$asker" -o "$PERF_DATA" 2>/dev/null &
    profiler=$!
    sleep 0.5
fi
t0=$(date +%s%N)
e2e_ctl 1 search burst-report >/dev/null
last=-1
still=0
while :; do
    count=$(e2e_ctl 1 count)
    [ "$count" -ge "$expected" ] && break
    if [ "$count" -eq "$last" ]; then still=$((still + 1)); else still=0; fi
    [ "$still" -ge 16 ] && break
    last=$count
    sleep 0.5
done
ms=$((($(date +%s%N) - t0) / 1000000))
cpu=$(($(cpu_ms) - cpu_before))
stall=$(e2e_ctl 1 stall)
[ -n "${PERF_DATA:-}" ] && kill -INT "$profiler" && wait "$profiler"
wait "$sender"
tail -1 "$out"
echo "asker: $count of $expected rows from $(e2e_ctl 1 owners) computers after" \
    "$((ms / 1000)).$((ms % 1000 / 100)) s; longest stall $stall ms; $cpu ms of processor time;" \
    "memory $((($(rss_kb) - rss_before) / 1024)) MB more (resident $(($(rss_kb) / 1024)) MB," \
    "peak $(($(peak_kb) / 1024)) MB)"
echo "asker: kernel drops $(($(rcvbuf_errors 1) - errors_before)) (RcvbufErrors);" \
    "its socket says: $(e2e_ctl 1 drops | tr '\n' ' ')"
echo "asker status: $(e2e_ctl 1 status)"
