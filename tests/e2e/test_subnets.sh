#!/usr/bin/env bash
# Two hosts on two subnets joined by a router that passes no broadcast:
#  - without further addresses neither sees the other;
#  - host 1 names host 2's address, host 2 names host 1's network (sent to
#    as a directed broadcast the router is told to pass): each sees the
#    other, lists it, finds its files by search and downloads one;
#  - the network check window: the summary, this computer's receiving and
#    ports, and its verdicts for a reachable host, a host that drops our
#    datagrams, a router that refuses them, and an address where no host is.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_router
e2e_routed_host 1 PC-ONE office 1
e2e_routed_host 2 PC-TWO lab 2
e2e_router_directed_broadcasts
for n in 1 2; do
    mkdir -p "$(e2e_dir "$n")/share"
    head -c 300000 /dev/urandom > "$(e2e_dir "$n")/share/report-$n.bin"
    printf '[SHAREFILE]\n0=;%s;;;D\n' "$(e2e_dir "$n")/share" > "$(e2e_dir "$n")/program/Corvina.ini"
done
e2e_start 1 || exit 1
e2e_start 2 || exit 1
one=$(e2e_ip 1)
two=$(e2e_ip 2)

routed() { # a TCP connection from host 1 to host 2
    ip netns exec "$(e2e_ns 2)" timeout 5 socat -u TCP-LISTEN:7000,bind="$two" OPEN:/dev/null &
    sleep 0.3
    echo hello | ip netns exec "$(e2e_ns 1)" timeout 5 socat -u - TCP:"$two":7000
}
e2e_check "the router joins the subnets" routed

not_seen() { # N ADDRESS: after fresh announcements, host N still lacks it
    e2e_ctl 1 announce >/dev/null
    e2e_ctl 2 announce >/dev/null
    sleep 3
    ! e2e_ctl "$1" peers | grep -q "	$2\$"
}
e2e_check "without further addresses host 1 does not see host 2" not_seen 1 "$two"
e2e_check "nor host 2 host 1" not_seen 2 "$one"
e2e_ctl 1 search report >/dev/null
sleep 6.5 # the whole answer window
e2e_check "nor does a search reach it" test -z "$(e2e_ctl 1 records)"

refused=$(e2e_ctl 1 further "set 10.77.2.12	10.0.0.0/8	junk	10.77.1.77")
e2e_check "junk, a network wider than /16 and the own network are refused, each told" \
    test "$(grep -c . <<<"$refused")" -eq 3
echo "$refused"
e2e_ctl 2 further "set 10.77.1.0/24" >/dev/null
e2e_check "host 1 keeps the address" e2e_wait 1 further "^10.77.2.12	10.77.2.12	\$" 1
e2e_check "host 2 sends to the network's broadcast address" \
    e2e_wait 2 further "^10.77.1.0/24	10.77.1.255	\$" 1
e2e_check "and the settings file holds it" \
    grep -qx '0=10.77.1.0/24' "$(e2e_dir 2)/program/Corvina.ini"
e2e_check "next to the shares" grep -q '^\[SHAREFILE\]' "$(e2e_dir 2)/program/Corvina.ini"

e2e_ctl 1 announce >/dev/null
e2e_ctl 2 announce >/dev/null
e2e_check "with them host 1 sees host 2 in its workgroup" e2e_wait 1 peers "^LAB	PC-TWO	$two\$" 10
e2e_check "and host 2 sees host 1" e2e_wait 2 peers "^OFFICE	PC-ONE	$one\$" 10
e2e_ctl 1 list "$two" >/dev/null
e2e_check "host 1 lists host 2" e2e_wait 1 records '^report-2.bin	' 8
e2e_ctl 2 search report >/dev/null
e2e_check "host 2 finds host 1's file by search" e2e_wait 2 records "^report-1.bin	.*	$one	" 7
down=$(e2e_dir 1)/received
mkdir -p "$down"
folder="Z:$(e2e_dir 2 | sed 's|/|\\|g')\\share\\"
e2e_ctl 1 download "$two	$folder	report-2.bin	$down/report-2.bin	O" >/dev/null
arrived() { cmp -s "$(e2e_dir 2)/share/report-2.bin" "$down/report-2.bin"; }
wait_arrived() { local i; for i in $(seq 50); do arrived && return 0; sleep 0.2; done; return 1; }
e2e_check "and downloads it across the router, byte-exact" wait_arrived

# The network check window on host 1.
e2e_ctl 1 netcheck open >/dev/null
e2e_check "its summary: address, card, network, broadcast, further address" \
    e2e_wait 1 "netcheck summary" "furtherLabel	10.77.2.12" 2
summary=$(e2e_ctl 1 netcheck summary)
echo "$summary"
e2e_check "the summary's figures" grep -qzE \
    "localIpLabel	$one.*interfaceLabel	eth0.*networkLabel	10.77.1.0/24.*broadcastLabel	10.77.1.255" <<<"$summary"
e2e_check "this computer hears its own announcement" \
    e2e_wait 1 "netcheck lines" '^이 컴퓨터의 받기	정상	' 5
e2e_check "the file-server ports can be bound" e2e_wait 1 "netcheck lines" '^파일서버 포트	정상	' 1
e2e_check "host 2 is among those heard" e2e_wait 1 "netcheck heard" "^$two	PC-TWO	LAB\$" 1

e2e_ctl 1 netcheck probe "$two" >/dev/null
e2e_check "a reachable host: both directions work" \
    e2e_wait 1 "netcheck lines" "^컴퓨터 $two	정상	요청에 답이 왔습니다.* 다른 네트워크의 주소입니다" 8

# Host 2 drops every datagram that comes in for the program's port (a rule
# ahead of the local table); its announcements still go out.
e2e_must ip -n "$(e2e_ns 2)" rule add pref 10 iif eth0 ipproto 17 dport 8765 blackhole
e2e_must ip -n "$(e2e_ns 2)" rule add pref 100 lookup local
e2e_must ip -n "$(e2e_ns 2)" rule del pref 0 lookup local
e2e_ctl 1 netcheck probe "$two" >/dev/null
e2e_check "a host that drops our datagrams is told as such" \
    e2e_wait 1 "netcheck lines" "^컴퓨터 $two	문제	.*알림은 들리지만 요청에 답이 없습니다" 9

# The router refuses the program's datagrams for host 2, as a firewall does.
e2e_must ip -n "$E2E_ROUTER" rule add pref 10 iif br1 to "$two" ipproto 17 dport 8765 prohibit
e2e_ctl 1 netcheck probe "$two" >/dev/null
e2e_check "a firewall on the way that refuses is named" \
    e2e_wait 1 "netcheck lines" "^컴퓨터 $two	문제	방화벽이 요청을 거절했습니다" 9

e2e_ctl 1 netcheck probe 10.77.2.99 >/dev/null
e2e_check "an address where no host is: not reached, or no answer" \
    e2e_wait 1 "netcheck lines" "^컴퓨터 10.77.2.99	문제	.*(닿지 않습니다|응답이 없습니다)" 9
e2e_ctl 1 netcheck probe 10.77.1.255 >/dev/null
e2e_check "the own network's broadcast address is no computer to check" \
    e2e_wait 1 "netcheck lines" "^컴퓨터 10.77.1.255	문제	컴퓨터의 주소가 아니라" 2
e2e_ctl 1 netcheck lines
e2e_finish
