#!/usr/bin/env bash
# The file server's window on a real X desktop (Xvfb with the openbox
# window manager): it appears while the owner works in another window and
# never takes that window's place as the active one, and pressing Space
# (or any key) sent to it ends no transfer.
#   test_serverfocus.sh QUENBY
set -uo pipefail
quenby=$1
for tool in Xvfb openbox xdotool xmessage python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
check() { # WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}
until_true() { # SECONDS COMMAND...: until the command succeeds
    local end=$((SECONDS + $1))
    shift
    until "$@" 2>/dev/null; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}

# A display of its own, free now.
for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=("$!")
until_true 10 xdpyinfo >/dev/null || { echo "no X server"; cat "$work/xvfb.log"; exit 1; }
HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=("$!")
until_true 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { echo "no window manager"; cat "$work/openbox.log"; exit 1; }

# The owner types in a window of theirs.
xmessage -name ownerwork -title "owner's work" "the owner types here" &
pids+=("$!")
until_true 10 xdotool search --limit 1 --name "owner's work" >/dev/null
owner=$(xdotool search --limit 1 --name "owner's work")
[ -n "$owner" ] || { echo "no owner window"; exit 1; }
xdotool windowactivate --sync "$owner"
check "the owner's window is active before" test "$(xdotool getactivewindow)" = "$owner"

# A file served to a requester that reads it at its own pace (about 2 s).
size=$((6 * 1024 * 1024))
head -c "$size" /dev/urandom >"$work/served.bin"
port=$((20000 + RANDOM % 20000))
XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$quenby" 127.0.0.1 "$port" OWNER \
    "$work/served.bin" "$size" 0 QNB7x2 >"$work/quenby.out" 2>"$work/quenby.err" &
server=$!
pids+=("$server")
python3 - "$port" "$work/received.bin" >"$work/requester.log" 2>&1 <<'PY' &
import socket, sys, time
port, path = int(sys.argv[1]), sys.argv[2]
end = time.time() + 10
while True:
    try:
        s = socket.create_connection(("127.0.0.1", port))
        break
    except OSError:
        if time.time() > end:
            sys.exit("no server")
        time.sleep(0.05)
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
with open(path, "wb") as out:
    while True:
        data = s.recv(64 * 1024)
        if not data:
            break
        out.write(data)
        time.sleep(0.02)
PY
requester=$!
pids+=("$requester")

until_true 10 xdotool search --onlyvisible --pid "$server" >/dev/null
window=$(xdotool search --onlyvisible --pid "$server" | head -1)
check "the file server's window appears" test -n "$window"
sleep 0.3 # a window manager gives the focus as it maps a window: let it have done so
check "and the owner's window stays the active one" test "$(xdotool getactivewindow)" = "$owner"
if [ -n "$window" ]; then
    # Keys sent to the server's window, Space and Enter first.
    xdotool key --window "$window" space Return Escape space
    # Even a window manager told to give it the focus does not make Space stop it.
    xdotool windowactivate "$window" 2>/dev/null
    xdotool key space Return
fi
wait "$requester"
check "the requester received the whole file" cmp -s "$work/served.bin" "$work/received.bin"
until_true 10 sh -c "! kill -0 $server"
wait "$server"
code=$?
check "the file server ended as after a whole transfer" test "$code" -eq 0
[ "$failed" -eq 0 ] || { cat "$work/quenby.err" "$work/requester.log"; }
exit "$failed"
