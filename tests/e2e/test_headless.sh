#!/usr/bin/env bash
# corvina --headless and corvina-cli between real hosts, each headless host
# on a session bus of its own and without a display:
#  - host 2's command line sees host 1, finds its file by search, fetches it
#    byte-exact with exit 0, and is refused with a wrong password;
#  - "ls" shows the records a window shows for the same computer;
#  - a window host sees the headless host, downloads from it, and its chat
#    request is refused at once;
#  - one instance per user; a window started beside a headless instance says
#    why it shows nothing and exits non-zero;
#  - host 1 serves although its environment names the xcb platform and no
#    display exists (its file servers must not need one);
#  - a file that arrived is fetched again when asked for again; a stopped
#    entry starts again by its id; a computer switched off is "no answer"
#    (exit 4); without a session bus the command line says so (exit 5);
#  - a call on a bus that knows the service starts corvina --headless;
#  - SIGTERM and SIGHUP end the headless program cleanly;
#  - --help and --version print without a display.
source "$(dirname "$0")/harness.sh"
e2e_init
command -v dbus-daemon >/dev/null || e2e_skip "no dbus-daemon"
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
e2e_host 3 PC-WIN office
e2e_host 4 PC-AUTO office
one=$(e2e_ip 1)
dir1=$(e2e_dir 1)
mkdir -p "$dir1/share" "$dir1/locked"
head -c 500000 /dev/urandom >"$dir1/share/report.bin"
echo "second file" >"$dir1/share/notes.txt"
head -c 8000000 /dev/urandom >"$dir1/share/big.bin"
echo "the plan" >"$dir1/locked/plan.txt"
# plan.txt is protected by the password "pw" (in the settings file's form).
cat >"$dir1/program/Corvina.ini" <<INI
[SHAREFILE]
0=;$dir1/share;;;D
1=$dir1/locked/;plan.txt;028048;;F
INI
wire() { printf 'Z:%s' "${1//\//\\}"; }

# Host 1 last: the others hear its announcement at its start.
e2e_start 3 || exit 1
e2e_start_headless 2 || exit 1
# Left in the environment by a desktop that forces xcb, with no display.
e2e_start_headless 1 QT_QPA_PLATFORM=xcb || exit 1
e2e_check "the headless host runs without a display" \
    grep -q "시작했습니다: PC-ONE ($one)" "$dir1/corvina.log"
seen() { e2e_cli 2 peers | grep -q "PC-ONE  *$one"; }
e2e_check "host 2's command line sees host 1" e2e_wait_for seen 10

found=$(e2e_cli 2 search report)
echo "$found"
e2e_check "a search finds host 1's file" grep -q "^report.bin  *500000 .*$one" <<<"$found"

in2=$(e2e_dir 2)/in
mkdir -p "$in2"
e2e_cli 2 get PC-ONE "$(wire "$dir1/share/report.bin")" --to "$in2" >"$E2E_ROOT/get.out" 2>&1
status=$?
cat "$E2E_ROOT/get.out"
e2e_check "get exits 0" test "$status" -eq 0
e2e_check "and the file arrived byte-exact" cmp -s "$dir1/share/report.bin" "$in2/report.bin"

echo wrong | e2e_cli 2 get PC-ONE "$(wire "$dir1/locked/plan.txt")" --to "$in2" --password-stdin \
    >"$E2E_ROOT/wrong.out" 2>&1
status=$?
cat "$E2E_ROOT/wrong.out"
e2e_check "a wrong password exits non-zero" test "$status" -ne 0
e2e_check "and says so" grep -q "비밀번호가 일치하지 않습니다." "$E2E_ROOT/wrong.out"
e2e_check "and fetches nothing" test ! -e "$in2/plan.txt"

# A script's loop: the protected file's get never takes the loop's next line
# for its password; it fails with its reason, and the next file comes.
printf '%s\n' "$(wire "$dir1/locked/plan.txt")" "$(wire "$dir1/share/report.bin")" >"$E2E_ROOT/list.txt"
rm -f "$in2/report.bin"
codes=""
while read -r f; do
    e2e_cli 2 get PC-ONE "$f" --to "$in2" >>"$E2E_ROOT/loop.out" 2>&1
    codes+="$? "
done <"$E2E_ROOT/list.txt"
cat "$E2E_ROOT/loop.out"
e2e_check "in a loop the protected file fails, the next one arrives" test "$codes" = "1 0 "
e2e_check "the next file is whole" cmp -s "$dir1/share/report.bin" "$in2/report.bin"
e2e_check "and the protected one says why" grep -q -- "--password-file" "$E2E_ROOT/loop.out"
printf 'pw\n' >"$E2E_ROOT/pw"
e2e_cli 2 get PC-ONE "$(wire "$dir1/locked/plan.txt")" --to "$in2" --password-file "$E2E_ROOT/pw" \
    >"$E2E_ROOT/right.out" 2>&1
e2e_check "a password from a file opens it" test "$?" -eq 0
rm -f "$in2/plan.txt"

# The window host: the same records for the same computer.
e2e_check "the window host sees the headless host" e2e_wait 3 peers "^OFFICE	PC-ONE	$one\$" 10
e2e_ctl 3 list "$one" >/dev/null
e2e_check "the window lists it" e2e_wait 3 count '^4$' 8
window_names=$(e2e_ctl 3 records | cut -f1 | sort | tr '\n' ' ')
cli_names=$(e2e_cli 2 --json ls PC-ONE | python3 -c \
    'import json, sys; print(" ".join(sorted(r["name"] for r in json.load(sys.stdin))), end=" ")')
echo "window: $window_names; command line: $cli_names"
e2e_check "ls shows the records the window shows" test "$window_names" = "$cli_names"
in3=$(e2e_dir 3)/in
mkdir -p "$in3"
e2e_ctl 3 download "$one	$(wire "$dir1/share")\\	notes.txt	$in3/notes.txt	O" >/dev/null
arrived() { cmp -s "$dir1/share/notes.txt" "$in3/notes.txt"; }
e2e_check "the window host downloads from the headless host" e2e_wait_for arrived 15
e2e_ctl 3 chat "$one" >/dev/null
e2e_check "a chat request to the headless host is refused at once" \
    e2e_wait 3 statuses "^PC-ONE\\($one\\)님이 1:1 채팅를 거절하셨습니다.\$" 5

# Asked again, a file that arrived comes again.
rm -f "$in2/report.bin"
e2e_cli 2 get PC-ONE "$(wire "$dir1/share/report.bin")" --to "$in2" >"$E2E_ROOT/again.out" 2>&1
status=$?
cat "$E2E_ROOT/again.out"
e2e_check "a file asked for again exits 0" test "$status" -eq 0
e2e_check "and arrives again" cmp -s "$dir1/share/report.bin" "$in2/report.bin"

# Stopped by its id, started by its id, over a slow link.
ip netns exec "$(e2e_ns 1)" tc qdisc replace dev eth0 root tbf rate 16mbit burst 32kbit latency 400ms
e2e_cli 2 get PC-ONE big.bin --to "$in2" >"$E2E_ROOT/big.out" 2>&1 &
getter=$!
part_here() { [ "$(stat -c %s "$in2/big.bin" 2>/dev/null || echo 0)" -gt 500000 ]; }
e2e_check "a file named by its name alone is under way" e2e_wait_for part_here 20
big=$(e2e_cli 2 --json downloads | python3 -c 'import json, sys
print([e["id"] for e in json.load(sys.stdin) if e["name"] == "big.bin"][-1])')
e2e_check "stop ID exits 0" e2e_cli 2 stop "$big"
wait "$getter"
status=$?
cat "$E2E_ROOT/big.out"
e2e_check "the get of the stopped file exits 1" test "$status" -eq 1
e2e_check "saying which did not arrive" grep -q "^big.bin: " "$E2E_ROOT/big.out"
e2e_check "start ID exits 0" e2e_cli 2 start "$big"
big_here() { cmp -s "$dir1/share/big.bin" "$in2/big.bin"; }
e2e_check "and the file arrives whole" e2e_wait_for big_here 30
ip netns exec "$(e2e_ns 1)" tc qdisc del dev eth0 root 2>/dev/null

# A computer switched off is no answer, an error of its own.
e2e_kill 3
gone=$(e2e_cli 2 ls "$(e2e_ip 3)" 2>&1)
status=$?
echo "$gone"
e2e_check "ls of a computer switched off exits 4" test "$status" -eq 4
e2e_check "saying it does not answer" grep -q "답하지 않습니다" <<<"$gone"

# No session bus at all is not "no instance".
nobus=$(ip netns exec "$(e2e_ns 2)" env -i LANG=ko_KR.UTF-8 PATH=/usr/bin:/bin HOME="$(e2e_dir 2)/home" \
    XDG_RUNTIME_DIR="$(e2e_dir 2)/home" ASAN_OPTIONS=detect_leaks=0 \
    "$(e2e_dir 2)/program/corvina-cli" peers 2>&1)
status=$?
echo "$nobus"
e2e_check "without a session bus the command line exits 5" test "$status" -eq 5
e2e_check "saying so, not to start another" grep -q "세션 버스" <<<"$nobus"

# Started on demand: host 4's bus knows the service and starts it.
dir4=$(e2e_dir 4)
mkdir -p "$dir4/services"
cat >"$dir4/start-corvina" <<SCRIPT
#!/bin/sh
exec env -i LANG=ko_KR.UTF-8 PATH=/usr/bin:/bin HOME="$dir4/home" XDG_CONFIG_HOME="$dir4/config" \
    XDG_RUNTIME_DIR="$dir4/home" DBUS_SESSION_BUS_ADDRESS="\$DBUS_STARTER_ADDRESS" \
    ASAN_OPTIONS=detect_leaks=0 "$dir4/program/corvina" --headless --smb-conf "$dir4/smb.conf" \
    >"$dir4/corvina.log" 2>&1
SCRIPT
chmod +x "$dir4/start-corvina"
printf '[D-BUS Service]\nName=org.example.corvina\nExec=%s\n' "$dir4/start-corvina" \
    >"$dir4/services/org.example.corvina.service"
cat >"$dir4/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<servicedir>$dir4/services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy>
</busconfig>
CONF
ip netns exec "$(e2e_ns 4)" dbus-daemon --config-file="$dir4/bus.conf" --nofork --nopidfile \
    --print-address >"$dir4/bus" 2>"$dir4/bus.log" &
E2E_PIDS+=("$!")
bus_up() { [ -s "$dir4/bus" ]; }
e2e_wait_for bus_up 5
started=$(e2e_cli 4 --plain info 2>&1)
status=$?
echo "$started"
e2e_check "a call with nothing running starts corvina --headless" test "$status" -eq 0
e2e_check "which then answers" grep -q "$(e2e_ip 4)" <<<"$started"
e2e_check "quit ends it" e2e_cli 4 quit
ended() { ! ip netns pids "$(e2e_ns 4)" | xargs -r ps -o comm= -p | grep -q '^corvina$'; }
e2e_check "and it is gone" e2e_wait_for ended 10
# Ending what runs never starts one: quit on a bus with nothing running.
quit_out=$(e2e_cli 4 quit 2>&1)
status=$?
e2e_check "quit with nothing running exits 0" test "$status" -eq 0
e2e_check "saying nothing runs" grep -q "실행 중인 corvina가 없습니다" <<<"$quit_out"
started_again() { ! ended; }
starts_nothing() { ! e2e_wait_for started_again 3; }
e2e_check "and starts nothing" starts_nothing

# One instance per user, whichever kind.
second=$(ip netns exec "$(e2e_ns 2)" env -i LANG=ko_KR.UTF-8 PATH=/usr/bin:/bin HOME="$(e2e_dir 2)/home" \
    XDG_CONFIG_HOME="$(e2e_dir 2)/config" XDG_RUNTIME_DIR="$(e2e_dir 2)/home" \
    ASAN_OPTIONS=detect_leaks=0 timeout 10 "$(e2e_dir 2)/program/corvina" --headless 2>&1)
status=$?
echo "$second"
e2e_check "a second start of the same user ends at once" \
    test "$status" -ne 0 -a "$status" -ne 124
e2e_check "saying an instance runs" grep -q "이미 실행 중입니다" <<<"$second"

# A window of the same user while the headless instance runs.
window=$(ip netns exec "$(e2e_ns 2)" env -i LANG=ko_KR.UTF-8 PATH=/usr/bin:/bin HOME="$(e2e_dir 2)/home" \
    XDG_CONFIG_HOME="$(e2e_dir 2)/config" XDG_RUNTIME_DIR="$(e2e_dir 2)/home" \
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    timeout 10 "$(e2e_dir 2)/program/corvina" 2>&1)
status=$?
echo "$window"
e2e_check "a window started beside the headless instance exits non-zero" \
    test "$status" -ne 0 -a "$status" -ne 124
e2e_check "saying why and how to end the other" \
    grep -q "창 없이 실행 중인 corvina.*kill ${E2E_HEADLESS[2]}" <<<"$window"

# Help and version need no display (none here, and the platform names xcb).
for option in --help --version; do
    out=$(env -i LANG=ko_KR.UTF-8 PATH=/usr/bin:/bin QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
        "$(e2e_dir 2)/program/corvina" "$option" 2>&1)
    status=$?
    e2e_check "corvina $option without a display exits 0" test "$status" -eq 0
done
e2e_check "--version prints the name and the version once" test "$out" = "Corvina 1.0"

kill -HUP "${E2E_HEADLESS[2]}"
wait "${E2E_HEADLESS[2]}"
status=$?
e2e_check "SIGHUP ends the headless program cleanly" test "$status" -eq 0
e2e_check "having saved on the way out" grep -q "끝났습니다." "$(e2e_dir 2)/corvina.log"

kill -TERM "${E2E_HEADLESS[1]}"
wait "${E2E_HEADLESS[1]}"
status=$?
e2e_check "SIGTERM ends the headless program cleanly" test "$status" -eq 0
e2e_check "having saved on the way out" grep -q "끝났습니다." "$dir1/corvina.log"
gone=$(e2e_cli 1 peers 2>&1)
status=$?
echo "$gone"
e2e_check "and exits 3" test "$status" -eq 3 -a -n "$(grep 'corvina --headless' <<<"$gone")"
e2e_finish
