#!/usr/bin/env bash
# Datagrams with forged source addresses, sent from a hostile namespace
# through a raw socket, against a real owner and a real requester:
#  - a resume request forged with the requester's address, again and
#    again, never ends its running transfer;
#  - three made-up sources that ask for files and never connect keep no
#    place from the requester;
#  - 16 and 64 forged askers of the owner's list, and 16 forged searches,
#    slow a real asker's answer but never take it away.
# Figures (how long the real asker waited) are printed.
source "$(dirname "$0")/harness.sh"
e2e_init
command -v python3 >/dev/null || e2e_skip "no python3"
hostile_py="$(cd "$(dirname "$0")" && pwd)/hostile.py"
e2e_host 1 PC-ONE office
e2e_host 2 EVIL office # a namespace only: the hostile program runs there
e2e_host 3 PC-REQ office
one=$(e2e_ip 1)
three=$(e2e_ip 3)
hostile() { ip netns exec "$(e2e_ns 2)" python3 "$hostile_py" "$@"; }
wire() { printf 'Z:%s' "${1//\//\\}"; }

share=$(e2e_dir 1)/share
mkdir -p "$share" "$(e2e_dir 1)/many"
head -c 30000000 /dev/urandom >"$share/big.bin"
for f in a b c other; do head -c 200000 /dev/urandom >"$share/$f.bin"; done
for i in $(seq -w 0 299); do printf '%s' "$i" >"$(e2e_dir 1)/many/f$i.txt"; done
cat >"$(e2e_dir 1)/program/Corvina.ini" <<INI
[SHAREFILE]
0=;$share;;;D
1=;$(e2e_dir 1)/many;;;D
INI
e2e_start 1 || exit 1
e2e_start 3 || exit 1
e2e_ctl 1 announce >/dev/null
e2e_check "the requester hears the owner" e2e_wait 3 peers "	$one\$" 10

down=$(e2e_dir 3)/received
mkdir -p "$down"
folder="Z:${share//\//\\}\\"
queue() { e2e_ctl 3 download "$one	$folder	$1	$down/$1	O" >/dev/null; }
wait_status() { e2e_wait_download 3 "$1" "^$2\$" "$3"; } # NAME STATUS SECONDS

# --- A forged resume request never ends a running transfer --------------------
ip netns exec "$(e2e_ns 1)" tc qdisc add dev eth0 root tbf rate 60mbit burst 32kbit latency 400ms
queue big.bin
e2e_check "the transfer runs" wait_status big.bin 전송중 10
forged=$(hostile forge "$three" "$one" 3 0.1 "@_+R;PC-REQ;$(wire "$share/other.bin");0")
echo "resume requests forged with the requester's address: $forged"
e2e_check "the transfer ends complete" wait_status big.bin 전송완료 30
e2e_check "and byte-exact" cmp -s "$share/big.bin" "$down/big.bin"
ip netns exec "$(e2e_ns 1)" tc qdisc del dev eth0 root

# --- Made-up sources keep no place ---------------------------------------------
strangers=10.77.0.201,10.77.0.202,10.77.0.203
hostile forge "$strangers" "$one" 25 2.5 "@_+R;EVIL;$(wire "$share/other.bin");0" \
    >"$E2E_ROOT/strangers.out" &
E2E_PIDS+=("$!")
sleep 3 # their file servers wait for them now
for f in a b c; do queue $f.bin; done
for f in a b c; do
    e2e_check "$f.bin arrives beside three waiting strangers" wait_status $f.bin 전송완료 20
    e2e_check "byte-exact" cmp -s "$share/$f.bin" "$down/$f.bin"
done

# --- Forged askers slow a real asker's list, never take it -----------------------
sources() { # COUNT (at most 100): made-up addresses of the LAN, none a host's
    local i out=""
    for i in $(seq 1 "$1"); do out+="10.77.0.$((60 + i)),"; done
    echo "${out%,}"
}
listing() { # LABEL COUNT
    hostile forge "$(sources "$2")" "$one" 40 1 "@_+L;" >/dev/null &
    local flood=$! started
    E2E_PIDS+=("$flood")
    sleep 2 # every forged asker has asked
    started=$SECONDS
    e2e_ctl 3 list "$one" >/dev/null
    e2e_check "$1: the real asker gets all 305 records" e2e_wait 3 count '^305$' 60
    echo "$1: the list whole after $((SECONDS - started)) s (alone it takes about 9 s)"
    kill "$flood" 2>/dev/null
    wait "$flood" 2>/dev/null
    sleep 6 # the forged answers under way end
}
listing "16 forged askers" 16
listing "64 forged askers" 64

hostile forge "$(sources 16)" "$one" 30 1 "@_&#;@_+B;*" >/dev/null &
E2E_PIDS+=("$!")
sleep 2
e2e_ctl 3 search "f01*" >/dev/null
e2e_check "beside 16 forged searches a real search finds its files" e2e_wait 3 count '^10$' 20
e2e_finish
