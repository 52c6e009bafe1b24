#!/usr/bin/env bash
# Configures and builds Tumbla.
#   scripts/build.sh [build-dir] [extra cmake -D options...]
# Build dir defaults to build/. TUMBLA_WERROR=ON is passed when CI is set.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true
opts=()
if [ -n "${CI:-}" ]; then opts+=(-DTUMBLA_WERROR=ON); fi
jobs="${TUMBLA_JOBS:-$(nproc)}"
cmake -S "$here" -B "$build" "${opts[@]}" "$@"
cmake --build "$build" -j "$jobs"
