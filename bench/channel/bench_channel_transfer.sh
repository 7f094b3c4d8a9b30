#!/usr/bin/env bash
# Files over the channel between two Corvina hosts, each beside its
# reference in the same run on the same hosts:
#  - a folder of many small files (corvina-cli get) beside rsync's daemon;
#  - one large file on a link shaped to 1 Gbit/s beside iperf3 (plain TCP,
#    the owner sending as ours does), with the processor time of both ends.
# Every file is checked byte-exact.
#
# Run as root from a build without sanitizers:
#   cmake --build --preset default && BIN_DIR=build/bin bench/channel/bench_channel_transfer.sh
# BENCH_FILES (default 10000): the folder's 4 KiB files;
# BENCH_LARGE_MIB (default 2048): the large file; BENCH_RATE (default 1gbit).
source "$(dirname "$0")/../../tests/e2e/harness.sh"
files=${BENCH_FILES:-10000}
large=${BENCH_LARGE_MIB:-2048}
rate=${BENCH_RATE:-1gbit}
for tool in dbus-daemon rsync iperf3; do
    command -v "$tool" >/dev/null || e2e_skip "no $tool"
done
e2e_init
e2e_host 1 PC-OWNER bench
e2e_host 2 PC-ASKER bench
share=$(e2e_dir 1)/share
mkdir -p "$share/small" "$share/large"
python3 - "$share/small" "$files" <<'PY'
import os, sys
for i in range(int(sys.argv[2])):
    with open(os.path.join(sys.argv[1], "file%05d.bin" % i), "wb") as f:
        f.write(os.urandom(4096))
PY
head -c "$((large * 1024 * 1024))" /dev/urandom >"$share/large/large.bin"
printf '[SHAREFILE]\n0=;%s;;;D\n1=;%s;;;D\n' "$share/small" "$share/large" \
    >"$(e2e_dir 1)/program/Corvina.ini"
e2e_rsync_daemon 1 "$share"
e2e_start_headless 2 || exit 1
e2e_start_headless 1 || exit 1
for _ in $(seq 100); do
    e2e_cli 2 peers --plain 2>/dev/null | grep -q "PC-OWNER.*verified" && break
    sleep 0.2
done
e2e_cli 2 peers --plain | grep -q "PC-OWNER.*verified" || { echo "no channel to the owner"; e2e_cli 2 peers; exit 1; }
one=$(e2e_ip 1)
wire() { printf 'Z:%s\\' "${1//\//\\}"; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; } # clock ticks, user + system
ticks=$(getconf CLK_TCK)
failed=0

down=$(e2e_dir 2)/down
mkdir -p "$down"
sync
start=$(now)
e2e_cli 2 get PC-OWNER "$(wire "$share/small")" --to "$down" >"$E2E_ROOT/get.out" 2>&1 || failed=1
took=$(since "$start")
sync
start=$(now)
ip netns exec "$(e2e_ns 2)" rsync -a "rsync://$one:8730/share/small/" "$E2E_ROOT/rsync-small/"
rtook=$(since "$start")
diff -rq "$share/small" "$down/small" >/dev/null && exact=yes || { exact=no; failed=1; }
echo "a folder of $files files of 4 KiB (byte-exact: $exact):"
awk -v n="$files" -v c="$took" -v r="$rtook" 'BEGIN {
    printf "  corvina-cli get over the channel: %.2f s, %.0f files/s\n", c, n / c
    printf "  rsync daemon:                     %.2f s, %.0f files/s (reference, same hosts, same run)\n", r, n / r
    printf "  ratio: %.2f x rsync\n", r / c }'

# The owner's link shaped, as a 1 Gbit/s network would be.
ip netns exec "$(e2e_ns 1)" tc qdisc add dev eth0 root tbf rate "$rate" burst 512kb latency 20ms
sync
ownerCpu=$(cpu "${E2E_HEADLESS[1]}")
askerCpu=$(cpu "${E2E_HEADLESS[2]}")
start=$(now)
e2e_cli 2 get PC-OWNER "$(wire "$share/large")large.bin" --to "$down" >"$E2E_ROOT/large.out" 2>&1 || failed=1
took=$(since "$start")
ownerCpu=$(($(cpu "${E2E_HEADLESS[1]}") - ownerCpu))
askerCpu=$(($(cpu "${E2E_HEADLESS[2]}") - askerCpu))
cmp -s "$share/large/large.bin" "$down/large.bin" && exact=yes || { exact=no; failed=1; }
ip netns exec "$(e2e_ns 1)" iperf3 -s -1 -p 5299 >"$E2E_ROOT/iperf-server.log" 2>&1 &
E2E_PIDS+=("$!")
for _ in $(seq 50); do
    ip netns exec "$(e2e_ns 1)" ss -ltn | grep -q ':5299 ' && break
    sleep 0.1
done
# -R: the server (the owner's host) sends, as the owner does.
ip netns exec "$(e2e_ns 2)" iperf3 -c "$one" -p 5299 -R -n "${large}M" -J >"$E2E_ROOT/iperf.json" 2>&1
read -r plain plainSeconds plainSender plainReceiver < <(python3 - "$E2E_ROOT/iperf.json" <<'PY'
import json, sys
end = json.load(open(sys.argv[1]))["end"]
received = end["sum_received"]
cpu = end["cpu_utilization_percent"]
seconds = received["seconds"]
# -R: this host (local) receives, the server's host (remote) sends.
print(received["bits_per_second"] / 1e6, seconds,
      cpu["remote_total"] / 100 * seconds, cpu["host_total"] / 100 * seconds)
PY
)
echo "one file of $large MiB on a link shaped to $rate (byte-exact: $exact):"
awk -v mib="$large" -v s="$took" -v p="$plain" -v oc="$ownerCpu" -v ac="$askerCpu" -v hz="$ticks" \
    -v ps="$plainSeconds" -v po="$plainSender" -v pa="$plainReceiver" 'BEGIN {
    mbit = mib * 1048576 * 8 / s / 1e6
    printf "  corvina-cli get over the channel (TLS 1.3): %.1f s, %.0f Mbit/s\n", s, mbit
    printf "  iperf3, plain TCP:                           %.1f s, %.0f Mbit/s (reference, same link, same run)\n", ps, p
    printf "  ratio: %.2f x iperf3\n", mbit / p
    printf "  processor time, sender and receiver: channel %.1f s and %.1f s; plain TCP %.1f s and %.1f s\n",
        oc / hz, ac / hz, po, pa }'
exit $failed
