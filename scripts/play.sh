#!/usr/bin/env bash
# Sets up the machine, builds Tumbla and starts the game.
# Arguments are passed to the game (for example --headless).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" "$here/build" -DTUMBLA_BUILD_TESTS=OFF -DTUMBLA_BUILD_BENCH=OFF
exec "$here/build/apps/tumbla/tumbla" "$@"
