#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any of them is missing.
set -euo pipefail

packages=(
    cmake ninja-build ccache g++ pkg-config clang-format
    qt6-base-dev libssl-dev qt6-svg-dev qt6-translations-l10n qt6-tools-dev qt6-l10n-tools libgl-dev
    fonts-nanum-coding xvfb x11-utils openbox xdotool
    iproute2 util-linux e2fsprogs socat procps python3 netbase file dbus-daemon bash-completion
    dpkg-dev debootstrap desktop-file-utils appstream devscripts
    clang libclang-rt-14-dev
    tcpdump nftables rsync iperf3
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
