#!/usr/bin/env bash
# Files between two Corvina hosts go over the channel: a packet capture of
# the transfer holds no byte of the file and no form of its password, and
# no file server's port is used; a host that takes the owner's address with
# another identity gets no request at all.
source "$(dirname "$0")/harness.sh"
command -v tcpdump >/dev/null || e2e_skip "no tcpdump"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office

private=$(e2e_dir 1)/private
mkdir -p "$private"
# A file easy to find in a capture: the same line again and again.
python3 -c '
import sys
sys.stdout.write("CORVINA-PLAIN-MARKER-0123456789\n" * 40000)' >"$private/plan.txt"
# "028048" is the password "pw" in its stored (and described wire) form.
cat >"$(e2e_dir 1)/program/Corvina.ini" <<INI
[SHAREFILE]
0=$private/;plan.txt;028048;;F
INI
e2e_start 1 || exit 1
e2e_start 2 || exit 1
one=$(e2e_ip 1)
e2e_ctl 1 announce >/dev/null
e2e_check "host 2 proves host 1's identity" e2e_wait 2 "channel $one" "^verified	" 10

down=$(e2e_dir 2)/received
mkdir -p "$down"
capture=$E2E_ROOT/transfer.pcap
ip netns exec "$(e2e_ns 2)" tcpdump -i eth0 -U -s 0 -w "$capture" >"$E2E_ROOT/tcpdump.log" 2>&1 &
E2E_PIDS+=("$!")
dumper=$!
for _ in $(seq 50); do grep -q "listening on" "$E2E_ROOT/tcpdump.log" && break; sleep 0.1; done
folder="Z:${private//\//\\}\\"
e2e_ctl 2 download "$one	$folder	plan.txt	$down/plan.txt	O	pw" >/dev/null
e2e_check "the protected file arrives" e2e_wait_download 2 plan.txt "^전송완료\$" 20
e2e_check "byte-exact" cmp -s "$private/plan.txt" "$down/plan.txt"
kill -INT "$dumper" # it writes what it holds and ends
wait "$dumper" 2>/dev/null
e2e_check "the capture holds the transfer (TLS to the channel's port)" \
    test "$(stat -c %s "$capture")" -gt 1000000
e2e_check "and not one line of the file" \
    bash -c "! grep -aq 'CORVINA-PLAIN-MARKER' '$capture'"
e2e_check "nor the password, typed or scrambled" \
    bash -c "! grep -aqE '028048|;pw(;|\$)' '$capture'"
packets() { tcpdump -r "$capture" -nn $1 2>/dev/null | wc -l; }
e2e_check "the file came over the channel's port" test "$(packets 'tcp port 9264')" -gt 10
e2e_check "and no file server's port was used" test "$(packets 'tcp portrange 9265-9600')" -eq 0

# Another host takes host 1's address and name, with another identity.
e2e_kill 1
find "$(e2e_dir 1)" -name 'identity.*' -delete
e2e_start 1 || exit 1
e2e_ctl 1 announce >/dev/null
e2e_check "host 2 refuses the new identity" e2e_wait 2 "channel $one" "^identity-changed	" 15
rm -f "$down/plan.txt"
e2e_ctl 2 download "$one	$folder	plan.txt	$down/plan.txt	O	pw" >/dev/null
e2e_check "its files are not asked for" e2e_wait_download 2 plan.txt "^신원바뀜\$" 10
e2e_check "and nothing arrives" test ! -e "$down/plan.txt"
e2e_finish
