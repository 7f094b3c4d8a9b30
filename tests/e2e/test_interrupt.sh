#!/usr/bin/env bash
# Transfers cut half-way, three ways: the owner's file server is killed, the
# requesting program is killed, the owner's network card goes down. Each time
# the entry does not claim "전송완료", the part that arrived is shorter than
# the file, the owner's file server ends on its own, and a resume brings the
# rest only (fewer bytes leave the owner than the whole file) byte-exact.
# The described way, with its file servers: the owner's channel is behind a
# firewall (a lost channel connection is tst_channelfiles' own).
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
e2e_block_channel 1

share=$(e2e_dir 1)/share
mkdir -p "$share"
for f in served.bin asker.bin link.bin; do head -c 20000000 /dev/urandom > "$share/$f"; done
cat > "$(e2e_dir 1)/program/Corvina.ini" <<INI
[SHAREFILE]
0=;$share;;;D
INI
e2e_start 1 || exit 1
e2e_start 2 || exit 1

one=$(e2e_ip 1)
down=$(e2e_dir 2)/received
mkdir -p "$down"
folder="Z:${share//\//\\}\\"
queue() { e2e_ctl 2 download "$one	$folder	$1	$down/$1	R" >/dev/null; }
wait_status() { e2e_wait_download 2 "$@"; } # NAME REGEX SECONDS
row_of() { e2e_ctl 2 downloads | awk -F'\t' -v n="$1" '$1 == n { r = NR - 1 } END { print r }'; }
size_of() { stat -c %s "$down/$1" 2>/dev/null || echo 0; }
servers() { ip netns pids "$(e2e_ns 1)" | xargs -r ps -o comm= -p 2>/dev/null | grep -c '^quenby$'; }
no_servers() { # SECONDS
    local i
    for i in $(seq $(($1 * 5))); do
        [ "$(servers)" -eq 0 ] && return 0
        sleep 0.2
    done
    echo "file servers still running: $(servers)"
    return 1
}
sent() { ip netns exec "$(e2e_ns 1)" cat /sys/class/net/eth0/statistics/tx_bytes; }
slow() { ip netns exec "$(e2e_ns 1)" tc qdisc replace dev eth0 root tbf rate 40mbit burst 32kbit latency 400ms; }
fast() { ip netns exec "$(e2e_ns 1)" tc qdisc del dev eth0 root 2>/dev/null; }

# cut_half_way NAME: starts NAME slowly and returns once a part is here.
cut_half_way() {
    slow
    queue "$1"
    wait_status "$1" '^전송중$' 10 || return 1
    local i
    for i in $(seq 50); do
        [ "$(size_of "$1")" -gt 2000000 ] && return 0
        sleep 0.1
    done
    return 1
}

# resumed NAME START: the rest arrives after START (a command that starts
# it again), byte-exact, and less than the whole file left the owner.
resumed() {
    local name=$1 before partial after
    shift
    fast
    partial=$(size_of "$name")
    before=$(sent)
    "$@"
    wait_status "$name" '^전송완료$' 30 || return 1
    after=$(sent)
    echo "$name: $partial bytes were here; the resume sent $((after - before)) bytes"
    cmp -s "$share/$name" "$down/$name" && [ $((after - before)) -lt 20000000 ]
}

# 1. The owner's file server dies.
e2e_check "a transfer is under way" cut_half_way served.bin
ip netns pids "$(e2e_ns 1)" | while read -r pid; do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = quenby ] && kill -9 "$pid"
done
e2e_check "a killed file server: the entry says the transfer broke" wait_status served.bin '^전송끊김$' 8
e2e_check "a part of the file is here" test "$(size_of served.bin)" -lt 20000000
e2e_check "and resumes to the end" resumed served.bin e2e_ctl 2 start "$(row_of served.bin)"

# 2. The requesting program dies; after its restart the file is asked again.
e2e_check "a second transfer is under way" cut_half_way asker.bin
e2e_kill 2
e2e_check "a killed requester: the owner's file server ends" no_servers 15
e2e_check "a part of the file is here" test "$(size_of asker.bin)" -lt 20000000
e2e_start 2 || exit 1
e2e_check "after a restart it resumes to the end" resumed asker.bin queue asker.bin

# 3. The owner's network card goes down mid-transfer.
e2e_check "a third transfer is under way" cut_half_way link.bin
ip -n "$(e2e_ns 1)" link set eth0 down
e2e_check "a card gone down: the entry says the transfer broke" wait_status link.bin '^전송끊김$' 10
e2e_check "a part of the file is here" test "$(size_of link.bin)" -lt 20000000
e2e_check "the owner's file server ends on its own" no_servers 20
ip -n "$(e2e_ns 1)" link set eth0 up
# The owner is heard again once its card is back: it announces itself and
# host 2 lists it, then answers host 2's list request.
answers_again() {
    local from=$SECONDS
    e2e_ctl 1 announce >/dev/null
    e2e_wait 2 peers "PC-ONE" 10 || return 1
    e2e_ctl 2 list "$one" >/dev/null
    e2e_wait 2 records 'link\.bin' 10 || return 1
    echo "the owner answered again within $((SECONDS - from)) s of its card coming up"
}
e2e_check "with the card up again the owner answers" answers_again
e2e_check "with the card up again it resumes to the end" resumed link.bin e2e_ctl 2 start "$(row_of link.bin)"
e2e_check "no file server is left" no_servers 15
e2e_finish
