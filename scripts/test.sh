#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through CTest, replays the
# fuzzing corpus (and fuzzes each target briefly); as root (as in CI) it then
# also builds the Debian package and checks it in a clean Debian root.
set -euo pipefail
cd "$(dirname "$0")/.."
took() { echo "test.sh: $1 done, $((SECONDS / 60)) min $((SECONDS % 60)) s so far"; }
./scripts/install-deps.sh
took "installing"
./scripts/check-format.sh
./scripts/check-layers.sh
cmake --preset sanitize -DCORVINA_WERROR=ON >/dev/null
cmake --build --preset sanitize
took "the build"
ctest --preset sanitize "$@"
took "the tests"
./scripts/fuzz.sh --replay
took "fuzzing"
if [ "$(id -u)" -eq 0 ]; then
    ./scripts/package.sh
    took "the package"
    ./scripts/check-package.sh
    took "the package check"
else
    echo "test.sh: the package check needs root; skipped"
fi
