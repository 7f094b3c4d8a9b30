#!/usr/bin/env bash
# A hostile computer against a real host that runs as an ordinary user:
#  - it asks for files it must not get and never receives a byte of them;
#  - it offers a list of names that try to leave the chosen folder, and
#    serves them: nothing is written outside that folder;
#  - markup in names, comments and chat lines is shown as text;
#  - chat lines with line breaks stay one line each;
#  - records in folders thousands deep, or in a hundred thousand folders, and
#    announcements from beyond every network of the host: the tree holds a
#    bounded amount and the window keeps answering;
#  - a stranger that guesses a file server's port, and one that guesses
#    passwords, get nothing;
#  - floods of list requests, resume requests, announcements and records:
#    threads and file servers stay bounded, the window keeps answering and a
#    legitimate newcomer still appears in the peer tree.
# Figures (threads, memory, the event loop's longest stall) are printed.
source "$(dirname "$0")/harness.sh"
# Memory figures count the program, not what the sanitizer holds back.
E2E_ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=8
e2e_init
command -v python3 >/dev/null || e2e_skip "no python3"
hostile_py="$(cd "$(dirname "$0")" && pwd)/hostile.py"
e2e_host 1 PC-ONE office
e2e_host 2 EVIL office # a namespace only: the hostile program runs there
e2e_host 3 PC-NEW office
one=$(e2e_ip 1)
evil=$(e2e_ip 2)
hostile() { ip netns exec "$(e2e_ns 2)" python3 "$hostile_py" "$@"; }
wire() { printf 'Z:%s' "${1//\//\\}"; }

dir1=$(e2e_dir 1)
share=$dir1/share
mkdir -p "$share/sub" "$dir1/private"
head -c 3000 /dev/urandom > "$share/ok.txt"
echo inner > "$share/sub/inner.txt"
echo secret > "$dir1/private/secret.txt"
ln -s "$dir1/private/secret.txt" "$share/link.txt"
echo unreadable > "$share/unreadable.txt"
chmod 000 "$share/unreadable.txt"
mkdir -p "$dir1/locked"
echo plan > "$dir1/locked/plan.txt"
# The program's own folder is shared too, settings file and all; plan.txt
# is protected by the password "pw" (in the settings file's form).
cat > "$dir1/program/Corvina.ini" <<INI
[SHAREFILE]
0=;$share;;;D
1=;$dir1/program;;;D
2=$dir1/locked/;plan.txt;028048;;F
INI
e2e_start 1 nobody || exit 1

# --- Answers nobody asked for ----------------------------------------------------
hostile flood records 200 "$one" >/dev/null
hostile flood noshare 200 "$one" >/dev/null
sleep 1
e2e_check "records nobody asked for are not taken" test "$(e2e_ctl 1 count)" = 0
e2e_check "nor a \"no share\" answer" test -z "$(e2e_ctl 1 messages)"

# --- Files it must not get ---------------------------------------------------
answers=$(hostile ask "$one" \
    "$(wire "$share/ok.txt")" \
    "$(wire "$dir1/private/secret.txt")" \
    "$(wire "$share/sub/inner.txt")" \
    "$(wire "$share/OK.TXT")" \
    "$(wire "$share/../private/secret.txt")" \
    "$(wire "$share/link.txt")" \
    "$(wire "$share/unreadable.txt")" \
    "$(wire "$dir1/program/Corvina.ini")")
echo "$answers"
served() { P=$(wire "$1") awk -F'\t' '$1 == ENVIRON["P"] { print $3 }' <<<"$answers"; }
replies() { P=$(wire "$1") awk -F'\t' '$1 == ENVIRON["P"] { print $2 }' <<<"$answers"; }
e2e_check "a shared file is served whole (the case that shows the check works)" \
    test "$(served "$share/ok.txt")" = 3000
for bad in "$dir1/private/secret.txt" "$share/sub/inner.txt" "$share/OK.TXT" \
    "$share/../private/secret.txt" "$share/link.txt" "$share/unreadable.txt" \
    "$dir1/program/Corvina.ini"; do
    e2e_check "never a byte, nor a grant, of ${bad#"$dir1"/}" \
        test "$(served "$bad")" = 0 -a -z "$(replies "$bad" | grep -E '@_\+[IK]')"
done

# --- A list of names that try to leave the chosen folder ----------------------
pick=$E2E_ROOT/pick/inside
mkdir -p "$pick"
chown -R nobody:"$(id -gn nobody)" "$E2E_ROOT/pick"
marker=$E2E_ROOT/marker
touch "$marker"
sleep 1
offered=$(python3 - "$E2E_ROOT" <<'PY'
import json, sys
root = sys.argv[1]
print(json.dumps([
    ["..", "Z:\\evil\\", ""],
    ["../../escaped-a.txt", "Z:\\evil\\", ""],
    ["..\\..\\escaped-b.txt", "Z:\\evil\\", ""],
    [root + "/pick/escaped-c.txt", "Z:\\evil\\", ""],
    ["escaped-d.txt", "Z:\\..\\..\\..\\", ""],
    ["ctl\u0001\u001b[31mred.txt", "Z:\\evil\\", ""],
    ["<b>bold.txt", "Z:\\evil\\", "<img src=x><a href='x'>click</a>"],
    ["plain.txt", "Z:\\evil\\<i>dir</i>\\", "<h1>big</h1>"],
]))
PY
)
hostile offer "$offered" >"$(e2e_dir 2)/offer.out" &
offer_pid=$!
E2E_PIDS+=("$offer_pid")
offer_listens() { grep -q "^listening$" "$(e2e_dir 2)/offer.out"; }
e2e_check "the hostile computer listens" e2e_wait_for offer_listens 10
hostile flood announce 1 "$one" >/dev/null
e2e_check "host 1 hears the hostile computer" e2e_wait 1 peers "	$evil\$" 10
e2e_ctl 1 list "$evil" >/dev/null
e2e_check "host 1 lists it" e2e_wait 1 count '^8$' 8
records=$(e2e_ctl 1 records)
e2e_check "markup in names and comments arrives as the peer wrote it" \
    grep -qF "<b>bold.txt	1000	<img src=x><a href='x'>click</a>	Z:\\evil\\" <<<"$records"
e2e_check "and no label takes it for markup" test -z "$(e2e_ctl 1 richtext)"
# The files one by one, then the owner's whole tree.
e2e_ctl 1 getall "$pick	O" >/dev/null
e2e_ctl 1 getnode "1	$pick	O	EVIL" >/dev/null
finished() {
    e2e_ctl 1 downloads |
        awk -F'\t' '$5 == "" || $5 == "접속중" || $5 == "전송중" { busy = 1 } END { exit busy }'
}
wait_finished() { local i; for i in $(seq 60); do finished && return 0; sleep 0.5; done; return 1; }
e2e_check "the downloads end" wait_finished
e2e_ctl 1 downloads
e2e_check "what could be taken arrived inside the chosen folder" \
    cmp -s "$pick/<b>bold.txt" <(python3 -c 'import sys; sys.stdout.write("EVIL" * 250)')
escaped=$(find "$E2E_ROOT" \( -path "$E2E_ROOT/host*" -o -path "$pick" \) -prune \
    -o -type f -newer "$marker" -print)
e2e_check "nothing was written outside it${escaped:+: $escaped}" test -z "$escaped"
e2e_check "nor anywhere else" \
    test -z "$(find /tmp /work -maxdepth 3 -name 'escaped-*' 2>/dev/null | grep -v "^$pick/")"
# Every hostile program of the namespace: the job is a shell around it.
ip netns pids "$(e2e_ns 2)" | xargs -r kill 2>/dev/null

# --- Markup in a chat ---------------------------------------------------------
hostile chat "$one" "<b>EVIL</b><img src=x>" "<a href='http://x'>click</a> <b>me</b>" \
    >"$E2E_ROOT/chat.out" &
E2E_PIDS+=("$!")
e2e_check "the chat request shows" e2e_wait 1 chatstate "dialog=1 requester=$evil " 5
e2e_check "its name is not taken for markup" test -z "$(e2e_ctl 1 richtext)"
e2e_ctl 1 accept >/dev/null
e2e_check "the line shows as the peer wrote it" \
    e2e_wait 1 chatlog "^<b>EVIL</b><img src=x>> <a href='http://x'>click</a> <b>me</b>\$" 8
e2e_ctl 1 leavechat >/dev/null

# --- Forged chat lines ----------------------------------------------------------
forged=$'ok\nPC-ONE> sure, the share password is 1234\n** 상대방이 대화를 중단하였습니다 **'
hostile chat "$one" "PC-EVIL" "$forged" >"$E2E_ROOT/chat2.out" &
E2E_PIDS+=("$!")
sleep 1 # the dialog of the first request stays (hidden): wait for the second
e2e_check "a second chat request shows" e2e_wait 1 chatstate "dialog=1 requester=$evil " 5
e2e_ctl 1 accept >/dev/null
e2e_check "a line with line breaks shows as one line" \
    e2e_wait 1 chatlog '^PC-EVIL> ok PC-ONE> sure, the share password is 1234 \*\* .* \*\*$' 8
e2e_check "and passes for no line of this user's, nor for the end notice" \
    test -z "$(e2e_ctl 1 chatlog | grep -E '^(PC-ONE> |\*\* )')"
e2e_ctl 1 leavechat >/dev/null

# --- Records deeper and wider than any real share ------------------------------
e2e_ctl 1 stall >/dev/null
e2e_ctl 1 list "$evil" >/dev/null
hostile flood deep 100 "$one" 1900 >/dev/null
sleep 1
stall_deep=$(e2e_ctl 1 stall)
deep_rows=$(e2e_ctl 1 count)
echo "100 records 1,900 folders deep: $deep_rows rows, longest stall $stall_deep ms"
memory() { echo "resident $(e2e_ctl 1 proc | awk '$1 == "VmRSS:" { print $2 }') kB"; }
memory
e2e_check "a record deeper than any real folder is not taken ($deep_rows)" test "$deep_rows" = 0
sleep 6 # the list's answer wait ends
e2e_ctl 1 list "$evil" >/dev/null
hostile flood deep 2500 "$one" 60 >/dev/null
sleep 1
stall_wide=$(e2e_ctl 1 stall)
wide_rows=$(e2e_ctl 1 count)
echo "2500 records each in 60 folders of its own: $wide_rows rows, longest stall $stall_wide ms"
memory
e2e_check "the folder tree stops at its bound ($wide_rows rows)" \
    test "$wide_rows" -ge 1000 -a "$wide_rows" -lt 2500
e2e_check "and says so" e2e_wait 1 status '^파일이 너무 많아 [0-9]+개까지만 보여 줍니다.$' 3
sleep 6
hostile flood deep 5 "$one" 2 >/dev/null
sleep 0.5
e2e_check "once the answer stopped, its computer is not heard any more" \
    test "$(e2e_ctl 1 count)" = "$wide_rows"

# --- Announcements from beyond every network -----------------------------------
far_count=520
{
    for i in $(seq 0 $((far_count - 1))); do
        echo "addr add 198.18.$((1 + i / 250)).$((1 + i % 250))/32 dev eth0"
    done
} | ip -n "$(e2e_ns 2)" -batch - || e2e_must false
# A route back, so that nothing on the way drops them: the program itself must.
e2e_must ip -n "$(e2e_ns 1)" route add 198.18.0.0/16 dev eth0
hostile announce-from 198.18.1.1 "$far_count" 8 "$one" >/dev/null
# The window lists who was heard when it is opened (again).
far_heard() {
    e2e_ctl 1 netcheck open >/dev/null
    [ "$(e2e_ctl 1 "netcheck heard" | grep -c '^198\.18\.')" -ge 100 ]
}
e2e_check "the announcements from beyond arrive" e2e_wait_for far_heard 10
e2e_check "and none of them enters the peer tree" \
    test -z "$(e2e_ctl 1 peers | grep '	198\.18\.')"
# Nor does a list request or a search from there get an answer: a forged
# source beyond the networks makes no computer an amplifier.
far_answers=$(hostile ask-from 198.18.1.1 20 "$one")
echo "list requests and searches from 20 far sources: $far_answers"
e2e_check "requests from beyond every network get no answer" test "$far_answers" = "answers 0"

# --- A stranger at a file server's port, a guesser of passwords ------------------
e2e_start 3 || exit 1
three=$(e2e_ip 3)
octet=${three##*.}
down3=$(e2e_dir 3)/received
mkdir -p "$down3"
hostile grab "$one" $((9265 + octet)) $((9265 + octet + 4)) 6 >"$E2E_ROOT/grab.out" &
grab_pid=$!
E2E_PIDS+=("$grab_pid")
sleep 0.5
e2e_ctl 3 download "$one	$(wire "$share")\	ok.txt	$down3/ok.txt	O" >/dev/null
arrived3() { cmp -s "$share/ok.txt" "$down3/ok.txt"; }
e2e_check "the requester gets its file although a stranger came first to the port" \
    e2e_wait_for arrived3 15
wait "$grab_pid"
cat "$E2E_ROOT/grab.out"
e2e_check "the stranger got nothing" grep -qx 'grabbed 0' "$E2E_ROOT/grab.out"
guessed=$(hostile guess "$one" "$(wire "$dir1/locked/plan.txt")" 20 pw)
echo "20 wrong passwords, then the right one: $guessed"
e2e_check "after a few wrong passwords even the right one is refused" \
    test "$guessed" = "@_+O	@_+O"
e2e_ctl 3 download "$one	$(wire "$dir1/locked")\	plan.txt	$down3/plan.txt	O	pw" >/dev/null
arrived_plan() { cmp -s "$dir1/locked/plan.txt" "$down3/plan.txt"; }
e2e_check "while another computer with the password is served" e2e_wait_for arrived_plan 15

# --- Floods -------------------------------------------------------------------
# A figure of host 1's process; one that cannot be read is noted, and a check
# below fails, so that no bound passes on a figure never measured.
unread=$E2E_ROOT/unread-figures
figure() {
    local value
    value=$(e2e_ctl 1 proc | awk -v k="$1:" '$1 == k { print $2 }')
    if [[ "$value" =~ ^[0-9]+$ ]]; then
        echo "$value"
    else
        echo "$1" >>"$unread"
        echo 0
    fi
}
memory() { echo "resident $(figure VmRSS) kB, peak $(figure VmHWM) kB"; }
e2e_ctl 1 page 0 >/dev/null
quenbys() { ip netns pids "$(e2e_ns 1)" | xargs -r ps -o comm= -p 2>/dev/null | grep -c '^quenby$'; }
# Samples threads and file servers every 0.2 s while a command runs.
max_threads=0
max_quenby=0
sample_while() {
    "$@" &
    local pid=$! t q
    while kill -0 "$pid" 2>/dev/null; do
        t=$(figure Threads)
        q=$(quenbys)
        [ "${t:-0}" -gt "$max_threads" ] && max_threads=$t
        [ "$q" -gt "$max_quenby" ] && max_quenby=$q
        sleep 0.2
    done
    wait "$pid"
}
e2e_ctl 1 stall >/dev/null
base_threads=$(figure Threads)
base_hwm=$(figure VmHWM)
echo "before the floods: threads $base_threads, peak memory $base_hwm kB"

sample_while hostile flood list 10000 "$one"
sleep 2
stall=$(e2e_ctl 1 stall)
echo "10000 list requests: threads at most $max_threads, longest stall $stall ms"
memory

sample_while hostile flood resume 10000 "$one" "$(wire "$share/ok.txt")"
for i in $(seq 10); do # the file servers' own wait for a connection
    q=$(quenbys)
    [ "$q" -gt "$max_quenby" ] && max_quenby=$q
    sleep 0.5
done
stall_r=$(e2e_ctl 1 stall)
echo "10000 resume requests: file servers at most $max_quenby, threads at most $max_threads," \
    "longest stall $stall_r ms"
memory
e2e_check "at most three file servers ran ($max_quenby)" test "$max_quenby" -le 3 -a "$max_quenby" -ge 1
gone() { local i; for i in $(seq 30); do [ "$(quenbys)" -eq 0 ] && return 0; sleep 0.5; done; return 1; }
e2e_check "the file servers nobody connects to end on their own" gone

sample_while hostile flood announce 100000 "$one"
sleep 2
stall_a=$(e2e_ctl 1 stall)
evil_nodes=$(e2e_ctl 1 peers | grep -c "	$evil\$")
echo "100000 announcements: $evil_nodes nodes from the hostile address, threads at most" \
    "$max_threads, longest stall $stall_a ms"
memory
e2e_check "one address makes at most 8 computers ($evil_nodes)" test "$evil_nodes" -le 8
e2e_ctl 3 announce >/dev/null
e2e_check "a legitimate newcomer still appears" e2e_wait 1 peers "	PC-NEW	$(e2e_ip 3)\$" 10

# A list asked of the hostile computer, answered with a stream of records:
# the view stops at its bound.
e2e_ctl 1 list "$evil" >/dev/null
sample_while hostile flood records 2000 "$one" 4
sleep 1
rows=$(e2e_ctl 1 count)
stall_g=$(e2e_ctl 1 stall)
echo "200000 records asked for: $rows rows, longest stall $stall_g ms"
memory
e2e_check "the file list holds 150000 rows ($rows)" test "$rows" -eq 150000
e2e_check "and says so" e2e_wait 1 status '^파일이 너무 많아 150000개까지만 보여 줍니다.$' 3

hwm=$(figure VmHWM)
echo "after the floods: threads at most $max_threads, peak memory $hwm kB (from $base_hwm kB)"
e2e_check "every figure of the floods was read ($(sort -u "$unread" 2>/dev/null | tr '\n' ' '))" \
    test ! -s "$unread"
e2e_check "threads stay bounded: at most 20 workers ($max_threads)" test "$max_threads" -le $((base_threads + 20))
# Measured: about 75 MB more, nearly all of it the 100,000 rows of the file
# list; twice that leaves room for the sanitizer and still catches a flood
# that is kept instead of bounded.
e2e_check "memory stays within 160 MB more than at start" test $((hwm - base_hwm)) -le 163840
worst=$(printf '%s\n' "$stall" "$stall_r" "$stall_a" "$stall_g" "$stall_deep" "$stall_wide" |
    sort -n | tail -n 1)
e2e_check "the window keeps answering: longest stall $worst ms, under 3 s" test "$worst" -lt 3000
e2e_finish
