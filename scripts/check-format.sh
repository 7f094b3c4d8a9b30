#!/usr/bin/env bash
# Fails when a source file differs from what the project's .clang-format
# makes of it (clang-format names the file and the line), or a CMake file
# breaks the project's layout (scripts/check-cmake-format.py).
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench packaging \( -name '*.cpp' -o -name '*.h' \) -print0 \
    | xargs -0 clang-format --dry-run --Werror
python3 scripts/check-cmake-format.py
