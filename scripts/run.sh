#!/usr/bin/env bash
# Installs what is missing, builds corvina and quenby, and starts corvina.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./build/bin/corvina "$@"
