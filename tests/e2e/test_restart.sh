#!/usr/bin/env bash
# The download list outlives the program. Host 2 (headless) fetches large
# files from host 1 over a slow link and is ended in the middle of a
# transfer, once killed at once and once cleanly (SIGTERM); started again,
# it finishes every file that waited or was under way by itself, byte-exact,
# with the same ids in the same order, while an entry stopped before the
# end stays stopped. Nobody gives a command after a restart.
source "$(dirname "$0")/harness.sh"
e2e_init
command -v dbus-daemon >/dev/null || e2e_skip "no dbus-daemon"
command -v tc >/dev/null || e2e_skip "no tc"
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
dir1=$(e2e_dir 1)
dir2=$(e2e_dir 2)
mkdir -p "$dir1/share" "$dir2/in"
for f in a.bin b.bin c.bin d.bin; do head -c 12000000 /dev/urandom >"$dir1/share/$f"; done
cat >"$dir1/program/Corvina.ini" <<INI
[SHAREFILE]
0=;$dir1/share;;;D
INI
wire() { printf 'Z:%s' "${1//\//\\}"; }
list_file=$dir2/home/.local/state/Corvina/downloads.json
# 12 MB take about 3 s at this rate: a restart lands in the middle.
ip netns exec "$(e2e_ns 1)" tc qdisc replace dev eth0 root tbf rate 32mbit burst 32kbit latency 400ms

e2e_start_headless 2 || exit 1
e2e_start_headless 1 || exit 1
seen() { e2e_cli 2 peers | grep -q "PC-ONE"; }
e2e_check "host 2 sees host 1" e2e_wait_for seen 10

size_of() { stat -c %s "$dir2/in/$1" 2>/dev/null || echo 0; }
under_way() { # NAME: a part of the file is here, not all of it
    local size
    size=$(size_of "$1")
    [ "$size" -gt 1000000 ] && [ "$size" -lt 12000000 ]
}
arrived() { cmp -s "$dir1/share/$1" "$dir2/in/$1"; }
# ids and names in the kept list's order, and one entry's state token.
kept() {
    python3 -c 'import json, sys
for e in json.load(open(sys.argv[1]))["entries"]: print(e["id"], e["name"])' "$list_file"
}
kept_state() {
    python3 -c 'import json, sys
print([e["state"] for e in json.load(open(sys.argv[1]))["entries"] if e["name"] == sys.argv[2]][0])' \
        "$list_file" "$1"
}
state_of() { # NAME: the state token of the last entry of that name
    e2e_cli 2 --json downloads | python3 -c 'import json, sys
print(([e["state"] for e in json.load(sys.stdin) if e["name"] == sys.argv[1]] or [""])[-1])' "$1"
}
restart() {
    e2e_start_headless 2 || return 1
}

# 1. Killed during a transfer: a and b.
e2e_cli 2 get PC-ONE "$(wire "$dir1/share/a.bin")" "$(wire "$dir1/share/b.bin")" \
    --to "$dir2/in" >"$E2E_ROOT/get1.out" 2>&1 &
under_way_a() { under_way a.bin; }
e2e_check "a transfer is under way" e2e_wait_for under_way_a 30
before=$(kept)
echo "kept before the kill: $(tr '\n' ' ' <<<"$before")"
kill -9 "${E2E_HEADLESS[2]}"
wait "${E2E_HEADLESS[2]}" 2>/dev/null
partial=$(size_of a.bin)
e2e_check "the kill left a part of the file" test "$partial" -lt 12000000
e2e_check "the kept list names both files" test "$(wc -l <<<"$before")" -eq 2
restart || exit 1
both() { arrived a.bin && arrived b.bin; }
e2e_check "after the restart both files arrive byte-exact by themselves" e2e_wait_for both 60
after=$(kept)
e2e_check "with the same ids in the same order" test "$before" = "$after"
e2e_check "the entries say so" test "$(state_of a.bin) $(state_of b.bin)" = "complete complete"

# 2. Ended cleanly during a transfer (d), with c stopped before (by its id:
# the queue goes on with d). The restarted host hears host 1 again at its
# next announcement.
e2e_check "host 2 sees host 1 again" e2e_wait_for seen 40
e2e_cli 2 get PC-ONE "$(wire "$dir1/share/c.bin")" "$(wire "$dir1/share/d.bin")" \
    --to "$dir2/in" >"$E2E_ROOT/get2.out" 2>&1 &
under_way_c() { under_way c.bin; }
e2e_check "c is under way" e2e_wait_for under_way_c 30
id_of() { # NAME: the id of the last entry of that name
    e2e_cli 2 --json downloads | python3 -c 'import json, sys
print([e["id"] for e in json.load(sys.stdin) if e["name"] == sys.argv[1]][-1])' "$1"
}
e2e_cli 2 stop "$(id_of c.bin)"
stopped_c() { [ "$(state_of c.bin)" = stopped ]; }
e2e_check "c is stopped" e2e_wait_for stopped_c 10
stopped_at=$(size_of c.bin)
under_way_d() { under_way d.bin; }
e2e_check "d is under way" e2e_wait_for under_way_d 30
before=$(kept)
kill -TERM "${E2E_HEADLESS[2]}"
wait "${E2E_HEADLESS[2]}"
status=$?
e2e_check "SIGTERM ends the program cleanly" test "$status" -eq 0
e2e_check "the entry under way is kept as under way" test "$(kept_state d.bin)" = receiving
restart || exit 1
d_arrived() { arrived d.bin; }
e2e_check "after the restart d arrives byte-exact by itself" e2e_wait_for d_arrived 60
e2e_check "c stays stopped" test "$(state_of c.bin)" = stopped
e2e_check "and nothing more of it came" test "$(size_of c.bin)" -eq "$stopped_at"
after=$(kept)
e2e_check "ids and order again the same" test "$before" = "$after"
e2e_finish
