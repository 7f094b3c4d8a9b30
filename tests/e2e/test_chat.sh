#!/usr/bin/env bash
# Chat between real hosts: host 1 asks, host 2 accepts, each sends a Korean
# line the other receives exactly, host 1 leaves and host 2 shows the end
# notice; a request host 2 never answers times out on host 1 after 15 s and
# host 2's dialog is destroyed.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
e2e_start 1 || exit 1
e2e_start 2 || exit 1
one=$(e2e_ip 1)
two=$(e2e_ip 2)

e2e_ctl 1 chat "$two" >/dev/null
e2e_check "host 1 waits" e2e_wait 1 chatstate '^waiting=1 ' 3
e2e_check "host 2 shows the request" e2e_wait 2 chatstate "dialog=1 requester=$one " 3
e2e_ctl 2 accept >/dev/null
e2e_check "host 1's chat window opens" e2e_wait 1 chatstate "^waiting=0 .* shown=1 partner=$two\$" 3
e2e_check "host 2's too" e2e_wait 2 chatstate "shown=1 partner=$one\$" 3

e2e_ctl 1 say "안녕하세요, 철수씨 😀" >/dev/null
e2e_check "host 2 receives host 1's line (what code page 949 cannot hold as '?')" \
    e2e_wait 2 chatlog '^PC-ONE> 안녕하세요, 철수씨 \?$' 3
e2e_ctl 2 say "반갑습니다;네" >/dev/null
e2e_check "host 1 receives host 2's line, ';' as a blank" \
    e2e_wait 1 chatlog '^PC-TWO> 반갑습니다 네$' 3

e2e_ctl 1 leavechat >/dev/null
e2e_check "host 2 shows the end notice" \
    e2e_wait 2 chatlog '^\*\* 상대방이 대화를 중단하였습니다 \*\*$' 3
e2e_check "host 1's window is closed" e2e_wait 1 chatstate 'shown=0' 3

timed_out='^대기시간 초과로 1:1 채팅신청이 취소되었습니다$'
e2e_check "the accepted request never timed out" \
    bash -c '! grep -Eq -- "$1" <<<"$2"' _ "$timed_out" "$(e2e_ctl 1 statuses)"
e2e_ctl 1 chat "$two" >/dev/null
e2e_check "a second request shows on host 2" e2e_wait 2 chatstate 'dialog=1' 3
e2e_check "unanswered, it times out on host 1 after 15 s" \
    e2e_wait 1 statuses "$timed_out" 18
# The accepted request's wait would have ended before the second one's.
sleep 1
e2e_check "only the unanswered request timed out" \
    test "$(e2e_ctl 1 statuses | grep -cE -- "$timed_out")" -eq 1
e2e_check "and host 2's dialog is destroyed" e2e_wait 2 chatstate 'dialog=0' 3
e2e_finish
