#!/usr/bin/env bash
# Checks the Debian package the way a LAN administrator would meet it: its
# desktop entry and software-centre description validate; it installs into a
# clean Debian root (debootstrap) with the dependencies it declares; the
# installed corvina starts offscreen there and announces itself on a test
# network; it uninstalls cleanly. Needs root and Debian's package mirror.
#   scripts/check-package.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls build-package/corvina_*.deb | head -n 1)}
[ "$(id -u)" -eq 0 ] || { echo "check-package: needs root"; exit 1; }

work=$(mktemp -d /tmp/corvina-package.XXXXXX)
root="$work/root"
ns="cvpkg$$"
peer="cvpkg$$-peer"
cleanup() {
    for n in "$ns" "$peer"; do
        ip netns pids "$n" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
        ip netns del "$n" 2>/dev/null || true
    done
    for m in proc sys dev/pts dev; do umount -l "$root/$m" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo "== $*"; }
fail() { echo "check-package: FAIL: $*"; exit 1; }

step "the package's files"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for f in ./usr/bin/corvina ./usr/bin/corvina-cli ./usr/libexec/corvina/quenby \
    ./usr/libexec/corvina/quenby-window.so \
    ./usr/lib/systemd/user/corvina-headless.service \
    ./usr/share/bash-completion/completions/corvina-cli ./usr/share/man/man1/corvina-cli.1 \
    ./usr/share/applications/org.example.corvina.desktop \
    ./usr/share/metainfo/org.example.corvina.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.example.corvina.svg \
    ./usr/share/icons/hicolor/48x48/apps/org.example.corvina.png \
    ./usr/share/man/man1/corvina.1 ./usr/lib/sysctl.d/60-corvina.conf \
    ./usr/share/dbus-1/services/org.example.corvina.service \
    ./usr/share/dbus-1/interfaces/org.example.corvina.Core1.xml \
    ./usr/share/corvina/translations/corvina_en.qm; do
    grep -qx "$f" "$work/files" || fail "$f is not in the package"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks the Qt libraries"
dpkg-deb -f "$deb" Recommends | grep -q dbus-user-session ||
    fail "Recommends lacks the user's session bus"

step "the programs are built hardened"
dpkg-deb -x "$deb" "$work/unpacked"
# What Debian's build flags give: fortified sources, the stack protector,
# full RELRO, immediate binding, a position-independent program.
# Control-flow protection (CET) is not among Debian 12's default flags.
# corvina-cli is built with the same flags but calls no libc function whose
# destination size the compiler knows, so no fortified call can show in it.
for program in usr/bin/corvina usr/bin/corvina-cli usr/libexec/corvina/quenby; do
    skip=(--nocfprotection)
    [ "$program" = usr/bin/corvina-cli ] && skip+=(--nofortify)
    hardening-check --quiet "${skip[@]}" "$work/unpacked/$program" ||
        { hardening-check "$work/unpacked/$program"; fail "$program is not built hardened"; }
done
# quenby's window module: a shared object, with the same protections.
hardening-check --quiet --nocfprotection --nopie "$work/unpacked/usr/libexec/corvina/quenby-window.so" ||
    { hardening-check "$work/unpacked/usr/libexec/corvina/quenby-window.so"; fail "quenby-window.so is not built hardened"; }

step "the user unit is restricted"
unit="$work/unpacked/usr/lib/systemd/user/corvina-headless.service"
for setting in NoNewPrivileges=yes RestrictAddressFamilies= ProtectSystem= Type=dbus \
    BusName=org.example.corvina; do
    grep -q "^$setting" "$unit" || fail "the user unit lacks $setting"
done
! grep -q "network-online.target" "$unit" || fail "the user unit names network-online.target"

step "desktop entry and metainfo validate"
desktop-file-validate "$work/unpacked/usr/share/applications/org.example.corvina.desktop"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/org.example.corvina.metainfo.xml"

step "a clean Debian root"
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; fail "debootstrap"; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
cp "$deb" "$root/tmp/corvina.deb"

step "install with its dependencies"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    /tmp/corvina.deb >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log"; fail "install"; }
[ -x "$root/usr/bin/corvina" ] || fail "no /usr/bin/corvina"
[ -x "$root/usr/libexec/corvina/quenby" ] || fail "no quenby"
# The configure step raised the receive-buffer cap (the kernel's, shared with
# this root) to what a burst of answers needs.
[ "$(cat /proc/sys/net/core/rmem_max)" -ge 4194304 ] || fail "net.core.rmem_max was not raised"

step "help and version without a display"
version=$(chroot "$root" env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=xcb /usr/bin/corvina --version) ||
    fail "corvina --version failed without a display"
[ "$version" = "Corvina 1.0" ] || fail "corvina --version printed '$version'"
chroot "$root" env -i PATH=/usr/bin:/bin /usr/bin/corvina --help | grep -q -- '--headless' ||
    fail "corvina --help without a display"

step "quenby with and without a window"
# Without a display it serves unseen; started by hand it says so and ends.
status=0
out=$(chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/libexec/corvina/quenby 2>&1) || status=$?
[ "$status" -eq 2 ] && grep -q '^quenby: ' <<<"$out" ||
    fail "quenby started by hand without a display: status $status, '$out'"
# With a display named it loads its window module from beside itself (the
# display itself is missing here, so the window cannot open).
out=$(chroot "$root" env -i PATH=/usr/bin:/bin DISPLAY=:99 /usr/libexec/corvina/quenby 2>&1 || true)
! grep -q '^quenby: no window' <<<"$out" || fail "quenby's window module did not load: $out"

step "the language follows the locale"
chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/bin/corvina-cli --help |
    grep -q '^Usage: corvina-cli' || fail "corvina-cli --help is not English under C.UTF-8"
chroot "$root" env -i PATH=/usr/bin:/bin LANG=ko_KR.UTF-8 /usr/bin/corvina-cli --help |
    grep -q '^사용법: corvina-cli' || fail "corvina-cli --help is not Korean under ko_KR.UTF-8"

step "the installed corvina announces itself"
# Two test hosts on one link: the program's and a listener's.
ip netns add "$ns"
ip netns add "$peer"
ip -n "$ns" link set lo up
ip -n "$ns" link add lan0 type veth peer name lan1
ip -n "$ns" link set lan1 netns "$peer"
ip -n "$ns" addr add 10.79.0.2/24 brd 10.79.0.255 dev lan0
ip -n "$ns" link set lan0 up
ip -n "$peer" addr add 10.79.0.3/24 brd 10.79.0.255 dev lan1
ip -n "$peer" link set lan1 up
ip netns exec "$peer" timeout 20 socat -u UDP4-RECV:8765 OPEN:"$work/heard",creat >/dev/null 2>&1 &
listener=$!
sleep 0.5
mkdir -p -m 0700 "$root/run/user/0"
ip netns exec "$ns" chroot "$root" env -i HOME=/root XDG_RUNTIME_DIR=/run/user/0 QT_QPA_PLATFORM=offscreen \
    PATH=/usr/bin:/bin /usr/bin/corvina --address 10.79.0.2 >"$work/corvina.log" 2>&1 &
program=$!
for _ in $(seq 1 100); do
    grep -aq '@_&#;@_&F;' "$work/heard" 2>/dev/null && break
    sleep 0.1
done
kill "$program" "$listener" 2>/dev/null || true
wait "$program" 2>/dev/null || true
grep -aq '@_&#;@_&F;(N/A);' "$work/heard" 2>/dev/null ||
    { cat "$work/corvina.log"; fail "no announcement heard"; }
[ ! -e "$root/usr/bin/down" ] || fail "it wrote into the installation folder"

step "the installed corvina runs without a display"
rm -f "$work/heard"
ip netns exec "$peer" timeout 20 socat -u UDP4-RECV:8765 OPEN:"$work/heard",creat >/dev/null 2>&1 &
listener=$!
sleep 0.5
ip netns exec "$ns" chroot "$root" env -i HOME=/root XDG_RUNTIME_DIR=/run/user/0 \
    PATH=/usr/bin:/bin /usr/bin/corvina --headless --address 10.79.0.2 >"$work/headless.log" 2>&1 &
program=$!
for _ in $(seq 1 100); do
    grep -aq '@_&#;@_&F;' "$work/heard" 2>/dev/null && break
    sleep 0.1
done
kill -TERM "$program" 2>/dev/null || true
wait "$program" 2>/dev/null
ended=$?
kill "$listener" 2>/dev/null || true
grep -aq '@_&#;@_&F;(N/A);' "$work/heard" 2>/dev/null ||
    { cat "$work/headless.log"; fail "no announcement heard from corvina --headless"; }
[ "$ended" -eq 0 ] || { cat "$work/headless.log"; fail "corvina --headless did not end cleanly on SIGTERM"; }
# The download folder is made at the start, in the user's download folder.
[ -d "$root/root/Downloads/Corvina" ] || { ls -la "$root/root"; fail "no download folder in the home"; }

step "a call on the session bus starts corvina --headless"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    dbus-daemon >"$work/dbus.log" 2>&1 || { tail -n 20 "$work/dbus.log"; fail "install dbus-daemon"; }
ip netns exec "$ns" chroot "$root" env -i HOME=/root XDG_RUNTIME_DIR=/run/user/0 \
    PATH=/usr/bin:/bin dbus-run-session -- sh -c \
    '/usr/bin/corvina-cli --plain info && /usr/bin/corvina-cli quit' >"$work/activated.log" 2>&1 ||
    { cat "$work/activated.log"; fail "corvina-cli did not start corvina --headless"; }
grep -q "10.79.0.2" "$work/activated.log" || { cat "$work/activated.log"; fail "no address in info"; }

step "uninstall cleanly"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq corvina >/dev/null
for f in /usr/bin/corvina /usr/libexec/corvina /usr/share/applications/org.example.corvina.desktop \
    /usr/share/metainfo/org.example.corvina.metainfo.xml; do
    [ ! -e "$root$f" ] || fail "$f is left after purge"
done
echo "check-package: the package installs, starts, announces itself and uninstalls cleanly"
