#!/usr/bin/env bash
# The ping tool between real hosts: host 1 pings host 2 (ten replies, no
# loss, the reply's TTL shown) and an address of the test network where no
# host lives (no reply at all), once through a raw ICMP socket and once
# through a datagram ICMP socket where the system allows one.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
e2e_start 1 || exit 1
e2e_start 2 || exit 1
two=$(e2e_ip 2)
ns=$(e2e_ns 1)

run_ping() { # KIND ADDRESS
    e2e_must ip netns exec "$ns" sysctl -q -w net.ipv4.ping_group_range="$1"
    e2e_ctl 1 ping "$2" >/dev/null
}

run_ping "1 0" "$two" # datagram ICMP not allowed: root's raw socket
e2e_check "raw: ten replies" e2e_wait 1 pingout "^10 packets transmitted, 10 packets received, 0% packet loss\$" 15
e2e_check "raw socket used" e2e_wait 1 pingout '^socket=raw ' 1
e2e_check "raw: a reply line with bytes, time and TTL" \
    e2e_wait 1 pingout "^$two 로부터 응답: 바이트=56, 시간=[0-9]+ms, TTL=64\$" 1

run_ping "0 2147483647" "$two"
e2e_check "datagram: ten replies" e2e_wait 1 pingout "^10 packets transmitted, 10 packets received, 0% packet loss\$" 15
e2e_check "datagram socket used" e2e_wait 1 pingout '^socket=datagram ' 1

# A host that is down on the link: the address resolution fails about 3 s
# after an echo. An echo that timed out just before its error came has a
# successor queued behind the same resolution, which then fails with its
# own error: lines come about every 3 s, the run takes about 18 s. Errors
# taken for whichever echo is under way end the run in 10 to 12 s.
started=$(date +%s)
run_ping "0 2147483647" 10.77.0.99
no_reply() {
    local out
    out=$(e2e_ctl 1 pingout)
    grep -q '^10 packets transmitted, 0 packets received, 100% packet loss$' <<<"$out" &&
        [ "$(grep -c '^응답없음: ' <<<"$out")" -eq 10 ] &&
        grep -q '^round-trip (ms) min/avg/max = 0/0/0$' <<<"$out"
}
wait_no_reply() { local i; for i in $(seq 200); do no_reply && return 0; sleep 0.2; done; e2e_ctl 1 pingout; return 1; }
e2e_check "a host that is down: no reply, 100% loss" wait_no_reply
took=$(($(date +%s) - started))
echo "the run against a host that is down took $took s"
e2e_check "each echo ended by its own outcome" test "$took" -ge 15
e2e_check "each line tells a reason of its own echo" test "$(e2e_ctl 1 pingout | grep -cE \
    '^응답없음: (Request timed out|Destination host unreachable)$')" -eq 10
e2e_finish
