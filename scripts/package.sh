#!/usr/bin/env bash
# Builds corvina for installation and makes its Debian package:
# build-package/corvina_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/*.deb
