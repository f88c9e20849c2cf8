#!/usr/bin/env bash
# Builds the Debian package build-package/nightglow_<version>_<arch>.deb from a Release build
# of the programs alone, with Debian's hardening flags.
set -euo pipefail
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNIGHTGLOW_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-package -j "$(nproc)"
rm -f build-package/nightglow_*.deb
(cd build-package && cpack -G DEB)
