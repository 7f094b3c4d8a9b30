#!/usr/bin/env bash
# The shipped program itself on a test host: it announces itself to the
# others, and a second start of the same user brings the running window to
# the front and ends at once instead of failing on port 8765.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO lab
e2e_start 2 || exit 1

dir=$(e2e_dir 1)
ns=$(e2e_ns 1)
start_corvina() {
    ip netns exec "$ns" unshare --uts sh -c '
        hostname "$(cat "$1/hostname")"
        exec env -i LANG=ko_KR.UTF-8 PATH=/usr/bin:/bin HOME="$1/home" XDG_CONFIG_HOME="$1/config" \
            XDG_RUNTIME_DIR="$1/home" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
            "$1/program/corvina" --smb-conf "$1/smb.conf"
    ' sh "$dir"
}
start_corvina >"$dir/first.log" 2>&1 &
first=$!
E2E_PIDS+=("$first")
e2e_check "the program announces itself" e2e_wait 2 peers "^OFFICE	PC-ONE	$(e2e_ip 1)\$" 10

second_ends() {
    local start=$SECONDS
    timeout 10 bash -c "$(declare -f start_corvina); ns=$ns dir=$dir start_corvina" \
        >"$dir/second.log" 2>&1 || return 1
    [ $((SECONDS - start)) -le 5 ]
}
e2e_check "a second start ends at once" second_ends
e2e_check "the first one runs on" kill -0 "$first"
e2e_finish
