#!/usr/bin/env bash
# Installs what is missing, builds the editor (and only what it needs), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target editor -j "$(nproc)"
# A source build that was never installed has no machine-wide store folder: keep its
# settings (the window's placement) beside the build instead of losing them.
if [ -z "${NIGHTGLOW_REGISTRY:-}" ] && [ ! -d /var/lib/nightglow ]; then
  export NIGHTGLOW_REGISTRY="$PWD/build/registry.reg"
fi
exec build/editor/nightglow-editor "$@"
