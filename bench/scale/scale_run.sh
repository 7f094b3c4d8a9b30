#!/usr/bin/env bash
# Scale run (a benchmark, not a test): HOSTS computers (default 50) on the
# end-to-end harness, each sharing a folder of 1,000 files; host 2 shares
# 20,000. Host 1 searches for a pattern every computer matches, then lists
# host 2. Prints: the time until every computer sees every other, answers
# within the 6 s wait out of the other computers, datagrams lost (in host 1's
# kernel: RcvbufErrors of its namespace and its socket's SO_RXQ_OVFL count;
# in its queue), and host 1's longest event-loop stall, processor time and
# memory growth, beside the same figures of an idle host (host 3) over the
# same time as the reference.
#   sudo bench/scale/scale_run.sh [HOSTS]
# Builds the release test host (preset "default") when it is missing.
# LIST_SECONDS (default 900) bounds the wait for the list of 20,000 files,
# which the protocol's pause of 1500 ms between datagrams makes long.
set -uo pipefail
cd "$(dirname "$0")/../.."
hosts=${1:-50}
if [ ! -x build/bin/corvina-testhost ]; then
    cmake --preset default >/dev/null && cmake --build --preset default --target corvina-testhost quenby
fi
export BIN_DIR=$PWD/build/bin
source tests/e2e/harness.sh
e2e_init

pattern=scale-report
for n in $(seq "$hosts"); do
    e2e_host "$n" "PC-$n" office
    share=$(e2e_dir "$n")/share
    mkdir -p "$share"
    (cd "$share" && seq -f "$pattern-$n-%04g.txt" 1 1000 | xargs touch)
    [ "$n" -eq 2 ] && (cd "$share" && seq -f "bulk-%05g.dat" 1 19000 | xargs touch)
    printf '[SHAREFILE]\n0=;%s;;;D\n' "$share" > "$(e2e_dir "$n")/program/Corvina.ini"
done

pid_of() {
    local pid
    for pid in $(ip netns pids "$(e2e_ns "$1")"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "corvina-testhos" ] && echo "$pid"
    done
}
cpu_ms() { # PID: user and system time so far
    awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$1/stat"
}
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
udp_drops() { # N: datagrams the kernel of host N dropped for want of room
    ip netns exec "$(e2e_ns "$1")" awk '/^Udp:/ { if (h) { print $6 + $7 } else h = 1 }' /proc/net/snmp
}

started=$SECONDS
for n in $(seq "$hosts"); do e2e_start "$n" || exit 1; done
echo "$hosts hosts started in $((SECONDS - started)) s"
all_seen() {
    local n
    for n in $(seq "$hosts"); do
        [ "$(e2e_ctl "$n" peers | grep -c .)" -ge "$hosts" ] || return 1
    done
}
until all_seen; do
    [ $((SECONDS - started)) -gt 180 ] && { echo "not every computer sees every other after 180 s"; break; }
    sleep 1
done
echo "every computer sees every other $((SECONDS - started)) s after the first start" \
    "(announcements every 30 s)"

asker=$(pid_of 1)
idle=$(pid_of 3)
drops_before=$(udp_drops 1)
cpu_before=$(cpu_ms "$asker")
idle_before=$(cpu_ms "$idle")
rss_before=$(rss_kb "$asker")
idle_rss_before=$(rss_kb "$idle")
expected=$(((hosts - 1) * 1000))
e2e_ctl 1 stall >/dev/null
e2e_ctl 1 slowest >/dev/null
e2e_ctl 3 stall >/dev/null
t0=$(date +%s%N)
elapsed_ms() { echo $((($(date +%s%N) - t0) / 1000000)); }
e2e_ctl 1 search "$pattern" >/dev/null # returns when the page unlocks, 2 s before the wait's end
# Answers keep coming after the wait: the protocol spaces one computer's
# datagrams by 1500 ms. A timeline until every row is in or nothing more comes.
last_rows=-1
still=0
while :; do
    rows=$(e2e_ctl 1 count) # counting the computers costs the asker a walk over every row
    ms=$(elapsed_ms)
    echo "search: after $((ms / 1000)).$((ms % 1000 / 100)) s: $rows of $expected rows"
    if [ -z "${within:-}" ] && [ "$ms" -ge 6000 ]; then within="$rows rows within the 6 s wait"; fi
    [ "$rows" -ge "$expected" ] && break
    if [ "$rows" -eq "$last_rows" ]; then still=$((still + 1)); else still=0; fi
    [ "$still" -ge 8 ] && break
    last_rows=$rows
    if [ "$ms" -lt 5700 ]; then sleep 0.2; else sleep 2; fi
done
cpu=$(($(cpu_ms "$asker") - cpu_before))
idle_cpu=$(($(cpu_ms "$idle") - idle_before))
stall=$(e2e_ctl 1 stall)
slowest=$(e2e_ctl 1 slowest)
idle_stall=$(e2e_ctl 3 stall)
echo "search: $within; all answers: $rows of $expected rows ($((expected - rows)) lost)" \
    "from $(e2e_ctl 1 owners) of $((hosts - 1)) computers"
echo "search, host 1: longest stall $stall ms, $cpu ms of processor time, memory" \
    "$((($(rss_kb "$asker") - rss_before) / 1024)) MB more; the idle host 3 meanwhile:" \
    "longest stall $idle_stall ms, $idle_cpu ms, memory $((($(rss_kb "$idle") - idle_rss_before) / 1024)) MB more"
echo "search, host 1: the slowest event: $slowest"
echo "search, host 1: kernel drops $(($(udp_drops 1) - drops_before)) (RcvbufErrors);" \
    "its socket says: $(e2e_ctl 1 drops | tr '\n' ' ')"

cpu_before=$(cpu_ms "$asker")
drops_before=$(udp_drops 1)
t0=$SECONDS
e2e_ctl 1 list "$(e2e_ip 2)" >/dev/null
until [ "$(e2e_ctl 1 count)" -ge 20000 ] || [ $((SECONDS - t0)) -gt "${LIST_SECONDS:-900}" ]; do sleep 1; done
echo "list of host 2: $(e2e_ctl 1 count) of 20000 rows after $((SECONDS - t0)) s;" \
    "kernel drops on host 1: $(($(udp_drops 1) - drops_before));" \
    "host 1 used $(($(cpu_ms "$asker") - cpu_before)) ms of processor time"
echo "host 1 peak memory $(peak_kb "$asker") kB; an idle host (host 3) beside it: $(peak_kb "$idle") kB"
