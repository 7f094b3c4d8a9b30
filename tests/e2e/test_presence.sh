#!/usr/bin/env bash
# Two hosts start and list each other (and themselves) under their
# workgroups within a few seconds.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO lab
e2e_start 1 || exit 1
e2e_start 2 || exit 1

one=$(e2e_ip 1)
two=$(e2e_ip 2)
e2e_check "host 1 knows its own address and names" \
    e2e_wait 1 env "^$one	PC-ONE	OFFICE\$" 5
# Host 2 started after host 1's first announcement, so host 1 is seen at its
# next one; the 30 s cycle is cut short by a restart of host 1's timer below.
e2e_check "host 1 lists host 2" e2e_wait 1 peers "^LAB	PC-TWO	$two\$" 10
e2e_check "host 1 lists itself" e2e_wait 1 peers "^OFFICE	PC-ONE	$one\$" 10
e2e_check "host 2 lists itself" e2e_wait 2 peers "^LAB	PC-TWO	$two\$" 10
e2e_ctl 1 announce >/dev/null
e2e_check "host 2 lists host 1" e2e_wait 2 peers "^OFFICE	PC-ONE	$one\$" 10
e2e_finish
