#!/usr/bin/env bash
# Start-up picks the LAN address and never waits long on the network: a host
# whose container bridge is listed before its LAN card is seen at its LAN
# address, and a host with a domain in its name and a name server that does
# not answer announces itself within seconds.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office bridge-first
e2e_default_route 2
e2e_host 3 pc-three.corp.local office
e2e_dead_name_server 3
e2e_start 1 || exit 1
e2e_start 2 || exit 1
launched=$SECONDS # the clock runs from the launch: the start-up is what is measured
e2e_start 3 || exit 1

two=$(e2e_ip 2)
three=$(e2e_ip 3)
e2e_check "the bridge is listed before the LAN card" \
    bash -c "ip -n $(e2e_ns 2) -o link show | awk -F': ' '{print \$2}' | tr '\n' ' ' | grep -q '^lo docker0 eth0'"
e2e_check "host 2 takes its LAN address" e2e_wait 2 env "^$two	PC-TWO	OFFICE\$" 5
e2e_check "host 1 hears host 2 at its LAN address" \
    e2e_wait 1 peers "^OFFICE	PC-TWO	$two\$" 5
announced_within() {
    e2e_wait 1 peers "^OFFICE	pc-three	$three\$" "$1" && [ $((SECONDS - launched)) -le "$1" ]
}
e2e_check "host 3 announces itself within seconds of its launch" announced_within 8
e2e_finish
