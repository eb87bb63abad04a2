#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# SANITIZE=1 builds into build-asan/ with AddressSanitizer and UBSan and runs
# every suite with the leak suppressions of scripts/lsan.supp.
# SANITIZE=thread builds into build-tsan/ with ThreadSanitizer and runs the
# suites whose code runs on several threads (common, effect view, video) with
# the checked-in suppressions of scripts/tsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
if [ "${SANITIZE:-0}" = thread ]; then
  export BUILD_DIR=build-tsan
  bash scripts/build.sh -DVILMORIX_SANITIZE_THREAD=ON -DVILMORIX_BUILD_BENCH=OFF
  # The libraries (Qt, FFmpeg, x264, fontconfig) are not instrumented: their
  # own memory traffic through the sanitizer's interceptors is not judged.
  export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp ignore_noninstrumented_modules=1 halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 -R '^(common|effectview|video)\.'
  exit
elif [ "${SANITIZE:-0}" = 1 ]; then
  export BUILD_DIR=build-asan
  bash scripts/build.sh -DVILMORIX_SANITIZE=ON -DVILMORIX_BUILD_BENCH=OFF
  # Leaks inside libraries that are not instrumented, one reason each.
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp ${LSAN_OPTIONS:-}"
else
  export BUILD_DIR=${BUILD_DIR:-build}
  bash scripts/build.sh
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 300
