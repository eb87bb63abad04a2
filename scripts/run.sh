#!/usr/bin/env bash
# Installs what is missing, builds and starts Vilmorix. Without a display the
# program runs on a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a ./build/apps/vilmorix/vilmorix "$@"
fi
exec ./build/apps/vilmorix/vilmorix "$@"
