#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through CTest, replays the
# fuzzing corpus (and fuzzes each target briefly); as root (as in CI) it then
# also builds the Debian package and checks it in a clean Debian root.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-format.sh
./scripts/check-layers.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize "$@"
./scripts/fuzz.sh --replay
if [ "$(id -u)" -eq 0 ]; then
    ./scripts/package.sh
    ./scripts/check-package.sh
else
    echo "test.sh: the package check needs root; skipped"
fi
