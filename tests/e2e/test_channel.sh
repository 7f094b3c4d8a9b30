#!/usr/bin/env bash
# Two Corvina hosts prove their identities to each other over the channel;
# host 2 comes back with another identity (its identity files gone, as a
# computer that took its address and name would have): host 1 refuses it and
# tells both codes.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
e2e_start 1 || exit 1
e2e_start 2 || exit 1
one=$(e2e_ip 1)
two=$(e2e_ip 2)

code2=$(e2e_ctl 2 identity)
e2e_check "host 2 has an identity" test -n "$code2"
e2e_ctl 2 announce >/dev/null
e2e_check "host 1 proves host 2's identity and pins it" \
    e2e_wait 1 "channel $two" "^verified	$code2	$code2\$" 10
e2e_ctl 1 announce >/dev/null
e2e_check "and host 2 proves host 1's" \
    e2e_wait 2 "channel $one" "^verified	$(e2e_ctl 1 identity)	" 10

# Host 2 again, with another identity at the same address and name.
e2e_kill 2
find "$(e2e_dir 2)" -name 'identity.*' -delete
e2e_start 2 || exit 1
new2=$(e2e_ctl 2 identity)
e2e_check "the host that came back has another identity" test -n "$new2" -a "$new2" != "$code2"
e2e_ctl 2 announce >/dev/null
e2e_check "host 1 refuses it: the identity changed" \
    e2e_wait 1 "channel $two" "^identity-changed	$new2	$code2\$" 15
e2e_check "and tells both codes and how to accept" \
    e2e_wait 1 statuses "$code2.*$new2.*trust forget PC-TWO" 5
e2e_check "the peer stays refused while nobody accepts" \
    e2e_wait 1 "channel $two" "^identity-changed	" 1
e2e_finish
