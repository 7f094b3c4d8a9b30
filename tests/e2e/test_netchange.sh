#!/usr/bin/env bash
# A host whose network changes while it runs: its address is replaced
# ("ip addr del" and "add" in its namespace, as a new DHCP lease or another
# network does), then it loses its only address and gets it back. Each time
# the other host hears it under the address it has now, within 10 s, and
# can list its shares. How long each change takes to be heard is printed.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
dir1=$(e2e_dir 1)
mkdir -p "$dir1/share"
echo report >"$dir1/share/report.txt"
printf '[SHAREFILE]\n0=;%s;;;D\n' "$dir1/share" >"$dir1/program/Corvina.ini"
e2e_start 2 || exit 1
e2e_start 1 || exit 1
ns1=$(e2e_ns 1)
e2e_check "host 2 hears host 1" e2e_wait 2 peers "^OFFICE	PC-ONE	10.77.0.11\$" 10

# heard_at ADDRESS: waits until host 2's tree has PC-ONE at that address;
# prints how long it took.
heard_at() {
    local start=$1 address=$2 i
    for i in $(seq 100); do
        if e2e_ctl 2 peers | grep -q "^OFFICE	PC-ONE	$address\$"; then
            echo "heard at $address after $(( $(date +%s%N) / 1000000 - start )) ms"
            return 0
        fi
        sleep 0.1
    done
    e2e_ctl 2 peers
    return 1
}

start=$(( $(date +%s%N) / 1000000 ))
e2e_must ip -n "$ns1" addr del 10.77.0.11/24 dev eth0
e2e_must ip -n "$ns1" addr add 10.77.0.21/24 dev eth0
e2e_check "a new address: host 2 hears host 1 there within 10 s" heard_at "$start" 10.77.0.21
e2e_check "host 1 knows its new address" e2e_wait 1 env '^10\.77\.0\.21	' 2
e2e_check "and says so" e2e_wait 1 status '10\.77\.0\.21' 2
e2e_ctl 2 list 10.77.0.21 >/dev/null
e2e_check "host 2 lists host 1 at its new address" e2e_wait 2 records '^report.txt	' 8

e2e_must ip -n "$ns1" addr del 10.77.0.21/24 dev eth0
e2e_check "without any address host 1 runs on and says so" \
    e2e_wait 1 status 'LAN 주소가 없습니다' 5
sleep 2
start=$(( $(date +%s%N) / 1000000 ))
e2e_must ip -n "$ns1" addr add 10.77.0.11/24 dev eth0
e2e_check "its address back: host 2 hears host 1 again within 10 s" heard_at "$start" 10.77.0.11
# Host 2 still lists the old address (it has not been silent for two
# announcements): what answers is host 1 once it has taken the address.
e2e_check "host 1 knows its address again" e2e_wait 1 env '^10\.77\.0\.11	' 5
e2e_ctl 2 list 10.77.0.11 >/dev/null
e2e_check "and lists it" e2e_wait 2 records '^report.txt	' 8
e2e_finish
