#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# SANITIZE=1 builds into build-asan/ with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${SANITIZE:-0}" = 1 ]; then
  export BUILD_DIR=build-asan
  bash scripts/build.sh -DVILMORIX_SANITIZE=ON -DVILMORIX_BUILD_BENCH=OFF
else
  export BUILD_DIR=${BUILD_DIR:-build}
  bash scripts/build.sh
fi
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 300
