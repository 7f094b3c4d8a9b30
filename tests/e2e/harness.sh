#!/usr/bin/env bash
# End-to-end harness: real programs as separate hosts, each in a
# network namespace of its own with its own host name, settings file and
# download folder, on one private bridge that lives in a namespace too.
# Nothing here touches the machine's own network; addresses exist only
# inside the namespaces.
#
#   source harness.sh
#   e2e_init                      # skips (exit 77) without root or ip netns;
#                                 # in CI (CI=true) that fails instead
#   e2e_host 1 PC-ONE office      # host 1: namespace, address, program copy
#   e2e_start 1                   # starts the test host program on host 1
#   e2e_ctl 1 peers               # runs a control command, prints the reply
#   e2e_wait 1 peers 'PC-TWO' 10  # waits until the reply matches a regex
#
# BIN_DIR must name the folder that holds corvina-testhost (corvina's core
# and window with a control socket) and quenby.

set -uo pipefail

E2E_ID="cv$$"
E2E_ROOT=""
E2E_SWITCH=""
E2E_PIDS=()
E2E_NAMESPACES=()
E2E_FAILED=0
E2E_PASSED=0
E2E_ROUTER=""
declare -A E2E_ADDR=()
declare -A E2E_HEADLESS=()

# A harness that cannot run is a skip on a developer's machine and a
# failure in CI, so that a broken harness is never green.
e2e_skip() {
    if [ "${CI:-}" = "true" ]; then
        echo "FAIL: cannot run here in CI: $*"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}

# e2e_must COMMAND...: runs a set-up command; the test fails when it does.
e2e_must() {
    if ! "$@"; then
        echo "FAIL: harness command failed: $*"
        exit 1
    fi
}

e2e_cleanup() {
    local pid ns
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    sleep 0.3
    for pid in "${E2E_PIDS[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    for ns in "${E2E_NAMESPACES[@]}"; do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null
        ip netns del "$ns" 2>/dev/null
        rm -rf "/etc/netns/$ns"
    done
    if [ -n "$E2E_ROOT" ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_ROOT"
    fi
}

e2e_init() {
    [ "$(id -u)" -eq 0 ] || e2e_skip "network namespaces need root"
    command -v ip >/dev/null || e2e_skip "no ip command"
    command -v socat >/dev/null || e2e_skip "no socat"
    [ -x "${BIN_DIR:-}/corvina-testhost" ] || { echo "no corvina-testhost in BIN_DIR=${BIN_DIR:-}"; exit 1; }
    E2E_ROOT=$(mktemp -d /tmp/corvina-e2e.XXXXXX)
    trap e2e_cleanup EXIT
    E2E_SWITCH="${E2E_ID}-sw"
    ip netns add "$E2E_SWITCH" || e2e_skip "cannot create network namespaces here"
    E2E_NAMESPACES+=("$E2E_SWITCH")
    e2e_must ip -n "$E2E_SWITCH" link add br0 type bridge
    e2e_must ip -n "$E2E_SWITCH" link set br0 up
}

# e2e_host N NAME WORKGROUP [bridge-first]: namespace, address
# 10.77.0.(10+N), host folder. With bridge-first, a container bridge
# (docker0, 172.17.0.1/16) is made before the LAN card, so that the system
# lists it first.
e2e_host() {
    local n=$1 name=$2 workgroup=$3 bridge_first=${4:-}
    local ns="${E2E_ID}-h$n"
    e2e_must ip netns add "$ns"
    E2E_NAMESPACES+=("$ns")
    if [ "$bridge_first" = "bridge-first" ]; then
        e2e_must ip -n "$ns" link add docker0 type bridge
        e2e_must ip -n "$ns" addr add 172.17.0.1/16 dev docker0
        e2e_must ip -n "$ns" link set docker0 up
    fi
    e2e_must ip link add "${E2E_ID}a$n" type veth peer name "${E2E_ID}b$n"
    e2e_must ip link set "${E2E_ID}a$n" netns "$ns"
    e2e_must ip link set "${E2E_ID}b$n" netns "$E2E_SWITCH"
    e2e_must ip -n "$ns" link set "${E2E_ID}a$n" name eth0
    e2e_must ip -n "$ns" addr add "10.77.0.$((10 + n))/24" dev eth0
    e2e_must ip -n "$ns" link set eth0 up
    e2e_must ip -n "$ns" link set lo up
    e2e_must ip -n "$E2E_SWITCH" link set "${E2E_ID}b$n" master br0
    e2e_must ip -n "$E2E_SWITCH" link set "${E2E_ID}b$n" up

    e2e_host_folder "$n" "$name" "$workgroup"
}

# e2e_host_folder N NAME WORKGROUP: host N's folder with its program copies.
e2e_host_folder() {
    local n=$1 name=$2 workgroup=$3 dir="$E2E_ROOT/host$1"
    # A program folder of its own: settings and "down" live beside it.
    mkdir -p "$dir/program" "$dir/home" "$dir/config"
    chmod 700 "$dir/home" # the runtime folder too: private, as a session's is
    local program
    for program in corvina corvina-cli corvina-testhost quenby quenby-window.so; do
        if [ -x "$BIN_DIR/$program" ]; then
            ln "$BIN_DIR/$program" "$dir/program/$program" 2>/dev/null \
                || cp "$BIN_DIR/$program" "$dir/program/$program"
        fi
    done
    # The translations beside the programs, as in the build.
    [ -d "$BIN_DIR/translations" ] && cp -r "$BIN_DIR/translations" "$dir/program/"
    printf '[global]\n   workgroup = %s\n' "$workgroup" > "$dir/smb.conf"
    echo "$name" > "$dir/hostname"
}

# e2e_router: a namespace that routes between the subnets of
# e2e_routed_host. Like most routers it passes no broadcast unless told to
# pass directed broadcasts (e2e_router_directed_broadcasts).
e2e_router() {
    E2E_ROUTER="${E2E_ID}-rt"
    e2e_must ip netns add "$E2E_ROUTER"
    E2E_NAMESPACES+=("$E2E_ROUTER")
    e2e_must ip -n "$E2E_ROUTER" link set lo up
    e2e_must ip netns exec "$E2E_ROUTER" sysctl -qw net.ipv4.ip_forward=1
}

e2e_router_directed_broadcasts() {
    local link
    e2e_must ip netns exec "$E2E_ROUTER" sysctl -qw net.ipv4.conf.all.bc_forwarding=1
    for link in $(ip -n "$E2E_ROUTER" -o link show type bridge | awk -F': ' '{ print $2 }'); do
        e2e_must ip netns exec "$E2E_ROUTER" sysctl -qw "net.ipv4.conf.$link.bc_forwarding=1"
    done
}

# e2e_routed_host N NAME WORKGROUP SUBNET: host N at 10.77.SUBNET.(10+N)/24
# on a segment of its subnet behind the router (10.77.SUBNET.1).
e2e_routed_host() {
    local n=$1 name=$2 workgroup=$3 subnet=$4
    local ns="${E2E_ID}-h$n" segment="br$subnet"
    e2e_must ip netns add "$ns"
    E2E_NAMESPACES+=("$ns")
    if ! ip -n "$E2E_ROUTER" link show "$segment" >/dev/null 2>&1; then
        e2e_must ip -n "$E2E_ROUTER" link add "$segment" type bridge
        e2e_must ip -n "$E2E_ROUTER" addr add "10.77.$subnet.1/24" dev "$segment"
        e2e_must ip -n "$E2E_ROUTER" link set "$segment" up
    fi
    e2e_must ip link add "${E2E_ID}a$n" type veth peer name "${E2E_ID}b$n"
    e2e_must ip link set "${E2E_ID}a$n" netns "$ns"
    e2e_must ip link set "${E2E_ID}b$n" netns "$E2E_ROUTER"
    e2e_must ip -n "$ns" link set "${E2E_ID}a$n" name eth0
    E2E_ADDR[$n]="10.77.$subnet.$((10 + n))"
    e2e_must ip -n "$ns" addr add "${E2E_ADDR[$n]}/24" dev eth0
    e2e_must ip -n "$ns" link set eth0 up
    e2e_must ip -n "$ns" link set lo up
    e2e_must ip -n "$ns" route add default via "10.77.$subnet.1" dev eth0
    e2e_must ip -n "$E2E_ROUTER" link set "${E2E_ID}b$n" master "$segment"
    e2e_must ip -n "$E2E_ROUTER" link set "${E2E_ID}b$n" up
    e2e_host_folder "$n" "$name" "$workgroup"
}

e2e_dir() { echo "$E2E_ROOT/host$1"; }
e2e_ns() { echo "${E2E_ID}-h$1"; }

# e2e_default_route N: host N's default route leaves by its LAN card.
e2e_default_route() {
    e2e_must ip -n "$(e2e_ns "$1")" route add default via 10.77.0.1 dev eth0
}

# e2e_dead_name_server N: host N asks a name server that never answers (an
# address of the test network where no host lives).
e2e_dead_name_server() {
    local ns
    ns=$(e2e_ns "$1")
    e2e_must mkdir -p "/etc/netns/$ns"
    printf 'nameserver 10.77.0.250\noptions timeout:5 attempts:3\n' > "/etc/netns/$ns/resolv.conf"
}
e2e_ip() { echo "${E2E_ADDR[$1]:-10.77.0.$((10 + $1))}"; }

# e2e_rsync_daemon N FOLDER: rsync's daemon on host N (port 8730) serves
# FOLDER read-only as the module "share": the reference of the benchmarks.
e2e_rsync_daemon() {
    cat >"$E2E_ROOT/rsyncd.conf" <<CONF
use chroot = no
[share]
path = $2
read only = yes
CONF
    ip netns exec "$(e2e_ns "$1")" rsync --daemon --no-detach --config="$E2E_ROOT/rsyncd.conf" \
        --port=8730 >"$E2E_ROOT/rsyncd.log" 2>&1 &
    E2E_PIDS+=("$!")
}

# e2e_block_channel N: nothing reaches host N's channel (TCP port 9264), as
# behind a firewall: before its first start, the others fetch from it the
# described way, as from a computer without the channel.
e2e_block_channel() {
    local ns
    ns=$(e2e_ns "$1")
    e2e_must ip netns exec "$ns" nft add table inet corvina-test
    e2e_must ip netns exec "$ns" nft add chain inet corvina-test input \
        '{ type filter hook input priority 0 ; }'
    e2e_must ip netns exec "$ns" nft add rule inet corvina-test input tcp dport 9264 drop
}

# The test hosts are Korean desktops (LANG=ko_KR.UTF-8, or E2E_LANG): what
# the programs print and show are the system's own texts.
export E2E_LANG=${E2E_LANG:-ko_KR.UTF-8}

# e2e_start N [USER]: starts the program on host N and waits until its core
# has started. With USER it runs as that user (its host folder becomes theirs),
# as on a desktop, where the program cannot read every file as root can.
e2e_start() {
    local n=$1 user=${2:-} dir="$E2E_ROOT/host$1" ns="${E2E_ID}-h$1"
    local drop=""
    if [ -n "$user" ]; then
        chmod 755 "$E2E_ROOT"
        # Not the programs: they are hard links to the build's own files.
        find "$dir" \( -type f -links +1 \) -o -exec chown "$user:$(id -gn "$user")" {} +
        drop="setpriv --reuid=$user --regid=$(id -g "$user") --clear-groups"
    fi
    ip netns exec "$ns" unshare --uts sh -c '
        hostname "$(cat "$1/hostname")"
        exec $2 env -i LANG="$E2E_LANG" PATH=/usr/bin:/bin HOME="$1/home" XDG_CONFIG_HOME="$1/config" \
            XDG_RUNTIME_DIR="$1/home" QT_QPA_PLATFORM=offscreen \
            ASAN_OPTIONS="$3" \
            "$1/program/corvina-testhost" --smb-conf "$1/smb.conf" --control "$1/control"
    ' sh "$dir" "$drop" "${E2E_ASAN_OPTIONS:-detect_leaks=0}" >"$dir/corvina.log" 2>&1 &
    E2E_PIDS+=("$!")
    # The control socket listens before the core starts (the start-up looks
    # up the host name, up to 2 s): started means the core knows its address
    # and has its sockets open, so a datagram sent to it now is received.
    local i
    for i in $(seq 1 150); do
        if [ -S "$dir/control" ] && [ -n "$(e2e_ctl "$n" env | cut -f1)" ]; then
            return 0
        fi
        sleep 0.1
    done
    echo "host $n did not start:"
    cat "$dir/corvina.log"
    return 1
}

# e2e_kill N: kills the program on host N at once, as a crash or a power cut
# would (its file servers live on); e2e_start N brings it up again.
e2e_kill() {
    local dir="$E2E_ROOT/host$1" pid
    for pid in $(ip netns pids "$(e2e_ns "$1")"); do
        # The kernel keeps the first 15 letters of a program's name.
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "corvina-testhos" ] && kill -9 "$pid"
    done
    rm -f "$dir/control"
}

# e2e_start_headless N [NAME=VALUE...]: host N runs "corvina --headless",
# without a display, on a session bus of its own (in its namespace), and is
# started once corvina-cli reaches it; the variables given join its
# environment. Its process is E2E_HEADLESS[N].
e2e_start_headless() {
    local n=$1 dir="$E2E_ROOT/host$1" ns="${E2E_ID}-h$1" i
    shift
    ip netns exec "$ns" dbus-daemon --session --nofork --nopidfile --print-address \
        >"$dir/bus" 2>"$dir/bus.log" &
    E2E_PIDS+=("$!")
    for i in $(seq 50); do [ -s "$dir/bus" ] && break; sleep 0.1; done
    [ -s "$dir/bus" ] || { echo "host $n: no session bus"; cat "$dir/bus.log"; return 1; }
    ip netns exec "$ns" unshare --uts sh -c '
        hostname "$(cat "$1/hostname")"
        dir=$1 asan=$2
        shift 2
        exec env -i LANG="$E2E_LANG" PATH=/usr/bin:/bin HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" \
            XDG_RUNTIME_DIR="$dir/home" DBUS_SESSION_BUS_ADDRESS="$(cat "$dir/bus")" \
            ASAN_OPTIONS="$asan" "$@" "$dir/program/corvina" --headless --smb-conf "$dir/smb.conf"
    ' sh "$dir" "${E2E_ASAN_OPTIONS:-detect_leaks=0}" "$@" >"$dir/corvina.log" 2>&1 &
    E2E_PIDS+=("$!")
    E2E_HEADLESS[$n]=$!
    for i in $(seq 1 150); do
        e2e_cli "$n" peers >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "host $n did not start:"
    cat "$dir/corvina.log"
    return 1
}

# e2e_cli N ARGUMENT...: corvina-cli on host N, on that host's session bus.
e2e_cli() {
    local n=$1 dir="$E2E_ROOT/host$1"
    shift
    ip netns exec "${E2E_ID}-h$n" env -i LANG="$E2E_LANG" PATH=/usr/bin:/bin HOME="$dir/home" \
        DBUS_SESSION_BUS_ADDRESS="$(cat "$dir/bus")" ASAN_OPTIONS=detect_leaks=0 \
        "$dir/program/corvina-cli" "$@"
}

# e2e_ctl N COMMAND...: the reply of a control command, without its final ".".
e2e_ctl() {
    local n=$1
    shift
    printf '%s\n' "$*" | timeout 10 socat -t 5 - "UNIX-CONNECT:$E2E_ROOT/host$n/control" \
        | sed '/^\.$/,$d'
}

# e2e_wait N COMMAND REGEX SECONDS: waits until the reply matches.
e2e_wait() {
    local n=$1 command=$2 regex=$3 seconds=$4 end reply
    end=$((SECONDS + seconds))
    while [ $SECONDS -le $end ]; do
        reply=$(e2e_ctl "$n" "$command")
        if grep -Eq -- "$regex" <<<"$reply"; then
            return 0
        fi
        sleep 0.2
    done
    echo "host $n: '$command' never matched '$regex'; last reply:"
    echo "$reply"
    return 1
}

# e2e_wait_for COMMAND SECONDS: waits until the command succeeds.
e2e_wait_for() {
    local end=$((SECONDS + $2))
    while [ $SECONDS -le $end ]; do
        "$1" && return 0
        sleep 0.2
    done
    return 1
}

# e2e_download_status N NAME: the status of host N's (last) download entry NAME.
e2e_download_status() {
    e2e_ctl "$1" downloads | awk -F'\t' -v n="$2" '$1 == n { s = $5 } END { print s }'
}

# e2e_wait_download N NAME REGEX SECONDS: waits until that status matches.
e2e_wait_download() {
    local end=$((SECONDS + $4)) status
    while [ $SECONDS -le $end ]; do
        status=$(e2e_download_status "$1" "$2")
        [[ "$status" =~ $3 ]] && return 0
        sleep 0.2
    done
    echo "$2: status '$status', not '$3'"
    return 1
}

# e2e_check NAME COMMAND...: runs one check and counts it.
e2e_check() {
    local name=$1
    shift
    if "$@"; then
        echo "PASS: $name"
        E2E_PASSED=$((E2E_PASSED + 1))
    else
        echo "FAIL: $name"
        E2E_FAILED=$((E2E_FAILED + 1))
    fi
}

e2e_finish() {
    echo "$E2E_PASSED passed, $E2E_FAILED failed"
    [ "$E2E_FAILED" -eq 0 ]
}
