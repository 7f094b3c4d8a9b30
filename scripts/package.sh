#!/usr/bin/env bash
# Builds corvina for installation and makes its Debian package:
# build-package/corvina_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# Built with Debian's hardening (fortified sources, the stack protector,
# full RELRO and immediate binding), as the package check verifies.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset package
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/*.deb
