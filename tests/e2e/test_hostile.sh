#!/usr/bin/env bash
# A hostile computer against a real host that runs as an ordinary user:
#  - it asks for files it must not get and never receives a byte of them;
#  - it offers a list of names that try to leave the chosen folder, and
#    serves them: nothing is written outside that folder;
#  - markup in names, comments and chat lines is shown as text;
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
# The program's own folder is shared too, settings file and all.
cat > "$dir1/program/Corvina.ini" <<INI
[SHAREFILE]
0=;$share;;;D
1=;$dir1/program;;;D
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
hostile offer "$offered" &
offer_pid=$!
E2E_PIDS+=("$offer_pid")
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
kill "$offer_pid" 2>/dev/null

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

# --- Floods -------------------------------------------------------------------
figure() { e2e_ctl 1 proc | awk -v k="$1:" '$1 == k { print $2 }'; }
memory() { echo "resident $(figure VmRSS) kB, peak $(figure VmHWM) kB"; }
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
e2e_start 3 || exit 1
e2e_check "a legitimate newcomer still appears" e2e_wait 1 peers "	PC-NEW	$(e2e_ip 3)\$" 10

# A list asked of the hostile computer, answered with a stream of records:
# the view stops at its bound.
e2e_ctl 1 list "$evil" >/dev/null
sample_while hostile flood records 1500 "$one" 4
sleep 1
rows=$(e2e_ctl 1 count)
stall_g=$(e2e_ctl 1 stall)
echo "150000 records asked for: $rows rows, longest stall $stall_g ms"
memory
e2e_check "the file list holds at most 100000 rows ($rows)" test "$rows" -le 100000
e2e_check "and says so" e2e_wait 1 status '^파일이 너무 많아 100000개까지만 보여 줍니다.$' 3

hwm=$(figure VmHWM)
echo "after the floods: threads at most $max_threads, peak memory $hwm kB (from $base_hwm kB)"
e2e_check "threads stay bounded: at most 20 workers ($max_threads)" test "$max_threads" -le $((base_threads + 20))
# Measured: about 75 MB more, nearly all of it the 100,000 rows of the file
# list; twice that leaves room for the sanitizer and still catches a flood
# that is kept instead of bounded.
e2e_check "memory stays within 160 MB more than at start" test $((hwm - base_hwm)) -le 163840
worst=$(printf '%s\n' "$stall" "$stall_r" "$stall_a" "$stall_g" | sort -n | tail -n 1)
e2e_check "the window keeps answering: longest stall $worst ms, under 3 s" test "$worst" -lt 3000
e2e_finish
