#!/usr/bin/env bash
# Rows run (a benchmark, not a test): ANSWERERS simulated computers (default
# 500) answer one search with ROWS rows each (default 300: 150,000 rows), as
# in burst_run.sh, twice: once to the window (the test host, host 1), once
# to a headless instance (host 3) asked by "corvina-cli --json search".
# Printed for each: the memory the rows cost and the processor time. For the
# window, its resident growth; for corvina-cli, its peak beside the peak of
# a command that takes no rows ("info"); for the instance, its peak growth
# and what it still holds 8 s after corvina-cli left.
#   sudo bench/scale/rows_run.sh [ANSWERERS [ROWS]]
# Builds the release programs (preset "default") when they are missing.
set -uo pipefail
cd "$(dirname "$0")/../.."
answerers=${1:-500}
rows=${2:-300}
for program in corvina-testhost corvina corvina-cli quenby burst_answerers; do
    if [ ! -x "build/bin/$program" ]; then
        cmake --preset default >/dev/null &&
            cmake --build --preset default --target corvina-testhost corvina corvina-cli quenby \
                burst_answerers
        break
    fi
done
command -v python3 >/dev/null || { echo "python3 is needed to measure corvina-cli"; exit 1; }
export BIN_DIR=$PWD/build/bin
burst=$BIN_DIR/burst_answerers
source tests/e2e/harness.sh
e2e_init

e2e_host 1 WINDOW office
e2e_host 2 ANSWERERS office
e2e_host 3 HEADLESS office
first=198.19.1.1
{
    for i in $(seq 0 $((answerers - 1))); do
        echo "addr add 198.19.$((1 + i / 250)).$((1 + i % 250))/32 dev eth0"
    done
} | ip -n "$(e2e_ns 2)" -batch - || e2e_must false
for n in 1 3; do e2e_must ip -n "$(e2e_ns "$n")" route add 198.19.0.0/16 dev eth0; done
expected=$((answerers * rows))
echo "$answerers answerers of $rows rows each: $expected rows"

in_ns() { local n=$1; shift; ip netns exec "$(e2e_ns "$n")" "$@"; }
pid_of() { # N COMM: the process of that name in host N's namespace
    ip netns pids "$(e2e_ns "$1")" | while read -r pid; do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$2" ] && echo "$pid"
    done
}
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$1/stat"; }
kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
wait_line() {
    local i
    for i in $(seq 600); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
    echo "no '$2' in $1"
    return 1
}
start_answerers() {
    answered=$E2E_ROOT/answerers-$1
    in_ns 2 "$burst" answer "$first" "$answerers" "$rows" >"$answered" &
    sender=$!
    wait_line "$answered" ready || exit 1
}

# --- The window, host 1 -------------------------------------------------------
e2e_start 1 || exit 1
sleep 2 # past the start-up's own announcements and answers
window=$(pid_of 1 corvina-testhos)
start_answerers window
cpu_before=$(cpu_ms "$window")
rss_before=$(kb "$window" VmRSS)
e2e_ctl 1 search rows-bench >/dev/null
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
wait "$sender"
window_mb=$((($(kb "$window" VmRSS) - rss_before) / 1024))
echo "window: $count rows; $(($(cpu_ms "$window") - cpu_before)) ms of processor time;" \
    "memory $window_mb MB more (resident $(($(kb "$window" VmRSS) / 1024)) MB)"
e2e_kill 1

# --- The headless instance and corvina-cli, host 3 ------------------------------
e2e_start_headless 3 || exit 1
sleep 2
instance=$(pid_of 3 corvina)
# corvina-cli with its standard output to a file: its peak resident memory
# (kB), processor time (ms) and exit code, measured by its parent.
dir3=$(e2e_dir 3)
cli3() {
    local output=$1
    shift
    in_ns 3 env -i LANG="$E2E_LANG" PATH=/usr/bin:/bin HOME="$dir3/home" \
        DBUS_SESSION_BUS_ADDRESS="$(cat "$dir3/bus")" \
        python3 -c '
import resource, subprocess, sys
out = open(sys.argv[1], "wb")
code = subprocess.run(sys.argv[2:], stdout=out).returncode
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print(u.ru_maxrss, int((u.ru_utime + u.ru_stime) * 1000), code)' "$output" \
        "$dir3/program/corvina-cli" "$@"
}
read -r base_kb _ _ < <(cli3 /dev/null info)
start_answerers headless
instance_cpu=$(cpu_ms "$instance")
instance_rss=$(kb "$instance" VmRSS)
read -r cli_kb cli_ms cli_code < <(cli3 "$E2E_ROOT/search.json" --json search rows-bench)
wait "$sender"
instance_peak=$(kb "$instance" VmHWM)
printed=$(grep -c '"name"' "$E2E_ROOT/search.json")
sleep 8
instance_after=$(kb "$instance" VmRSS)
echo "corvina-cli: $printed rows printed (exit $cli_code); $cli_ms ms of processor time;" \
    "peak $((cli_kb / 1024)) MB, $(((cli_kb - base_kb) / 1024)) MB more than 'info'" \
    "($((base_kb / 1024)) MB)"
echo "instance: $(($(cpu_ms "$instance") - instance_cpu)) ms of processor time;" \
    "peak $(((instance_peak - instance_rss) / 1024)) MB more than before;" \
    "8 s after corvina-cli left $(((instance_after - instance_rss) / 1024)) MB more"
echo "goal: each at most 2 x the window's $window_mb MB"
