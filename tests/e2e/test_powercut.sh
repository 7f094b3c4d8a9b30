#!/usr/bin/env bash
# A power cut while a queue runs. Host 2 keeps its state folder and its
# download folder on one small ext4 file system of its own (an image on a
# loop device); the cut is the file system shut down without flushing
# anything (data or journal), then the program killed, as file-system test
# suites simulate it. Whatever the moment: after the file system is mounted
# again no entry the list calls complete has a file that is not whole, and
# once host 2 runs again every queued file arrives whole.
source "$(dirname "$0")/harness.sh"
e2e_init
command -v dbus-daemon >/dev/null || e2e_skip "no dbus-daemon"
command -v tc >/dev/null || e2e_skip "no tc"
command -v mkfs.ext4 >/dev/null || e2e_skip "no mkfs.ext4"
command -v losetup >/dev/null || e2e_skip "no losetup"
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
dir1=$(e2e_dir 1)
dir2=$(e2e_dir 2)
disk=$dir2/disk
image=$E2E_ROOT/disk0.img
mkdir -p "$dir1/share" "$disk"
names=(a.bin b.bin c.bin d.bin)
for f in "${names[@]}"; do head -c 12000000 /dev/urandom >"$dir1/share/$f"; done
cat >"$dir1/program/Corvina.ini" <<INI
[SHAREFILE]
0=;$dir1/share;;;D
INI
wire() { printf 'Z:%s' "${1//\//\\}"; }
# 12 MB take about 1.5 s at this rate: each moment is reached in turn.
ip netns exec "$(e2e_ns 1)" tc qdisc replace dev eth0 root tbf rate 64mbit burst 64kbit latency 400ms

mounted=""
unmount() {
    local i
    [ -n "$mounted" ] || return 0
    # The killed program's last descriptors may take a moment to close.
    for i in $(seq 50); do
        umount "$disk" 2>"$E2E_ROOT/umount.err" && { mounted=""; return 0; }
        sleep 0.1
    done
    echo "cannot unmount $disk: $(cat "$E2E_ROOT/umount.err"); held by:"
    command -v fuser >/dev/null && fuser -vm "$disk" 2>&1
    return 1
}
trap 'unmount; e2e_cleanup' EXIT
mount_disk() {
    mount -o loop "$image" "$disk" && mounted=yes
}
# The loop device is part of the machine, not of the harness: a machine
# without one cannot run this test anywhere.
truncate -s 200M "$image" && mkfs.ext4 -q -F "$image" || e2e_skip "cannot make a file system"
if ! mount_disk; then
    echo "SKIP: no loop device to mount a file system on"
    exit 77
fi
unmount

list_file=$disk/state/Corvina/downloads.json
start_host2() {
    e2e_start_headless 2 env XDG_STATE_HOME="$disk/state"
}
arrived() { cmp -s "$dir1/share/$1" "$disk/in/$1"; }
state_of() { # NAME: the state token of the entry of that name
    e2e_cli 2 --json downloads | python3 -c 'import json, sys
print(([e["state"] for e in json.load(sys.stdin) if e["name"] == sys.argv[1]] or [""])[-1])' "$1"
}
size_of() { stat -c %s "$disk/in/$1" 2>/dev/null || echo 0; }
# The names the kept list calls complete.
kept_complete() {
    [ -f "$list_file" ] || return 0
    python3 -c 'import json, sys
for e in json.load(open(sys.argv[1]))["entries"]:
    if e["state"] == "complete": print(e["name"])' "$list_file"
}
# Shuts the file system down as a power cut would: nothing more reaches the
# disk, not even what the journal holds.
power_cut() {
    python3 -c 'import fcntl, os, struct, sys
EXT4_IOC_SHUTDOWN, NO_FLUSH_AT_ALL = 0x8004587D, 2
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.ioctl(fd, EXT4_IOC_SHUTDOWN, struct.pack("I", NO_FLUSH_AT_ALL))' "$disk"
    kill -9 "${E2E_HEADLESS[2]}"
    wait "${E2E_HEADLESS[2]}" 2>/dev/null
    unmount || exit 1
    # The programs' network namespaces hold copies of the mount, and with
    # them the file system that was shut down: what reached the disk is
    # read from a copy of the image, as a new machine would.
    cp --sparse=always "$image" "$image.after" || exit 1
    image=$image.after
}

e2e_start_headless 1 || exit 1
round=0
for moment in "just after the first file completed" "while the third file streams"; do
    round=$((round + 1))
    image=$E2E_ROOT/disk$round.img
    truncate -s 200M "$image" && mkfs.ext4 -q -F "$image" && mount_disk || exit 1
    mkdir -p "$disk/in"
    start_host2 || exit 1
    seen() { e2e_cli 2 peers | grep -q "PC-ONE"; }
    e2e_check "round $round: host 2 sees host 1" e2e_wait_for seen 40
    paths=()
    for f in "${names[@]}"; do paths+=("$(wire "$dir1/share/$f")"); done
    e2e_cli 2 get PC-ONE "${paths[@]}" --to "$disk/in" >"$E2E_ROOT/get$round.out" 2>&1 &
    if [ "$round" -eq 1 ]; then
        reached() { [ "$(state_of a.bin)" = complete ]; }
    else
        reached() {
            local size
            size=$(size_of c.bin)
            [ "$size" -gt 1000000 ] && [ "$size" -lt 12000000 ]
        }
    fi
    e2e_check "round $round: the queue reached the moment ($moment)" e2e_wait_for reached 60
    power_cut

    mount_disk || exit 1
    broken=""
    complete=$(kept_complete)
    for f in $complete; do arrived "$f" || broken+=" $f ($(size_of "$f") bytes)"; done
    echo "round $round: kept as complete: $(tr '\n' ' ' <<<"$complete")"
    e2e_check "round $round: every file the list calls complete is whole" test -z "$broken"
    [ -z "$broken" ] || echo "  not whole:$broken"
    start_host2 || exit 1
    all_arrived() {
        local f
        for f in "${names[@]}"; do arrived "$f" || return 1; done
    }
    e2e_check "round $round: after the restart every queued file arrives whole" \
        e2e_wait_for all_arrived 90
    all_complete() {
        local f
        for f in "${names[@]}"; do [ "$(state_of "$f")" = complete ] || return 1; done
    }
    e2e_check "round $round: and the list calls each complete" e2e_wait_for all_complete 20
    kill -TERM "${E2E_HEADLESS[2]}"
    wait "${E2E_HEADLESS[2]}" 2>/dev/null
    unmount
done
e2e_finish
