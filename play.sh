#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh play
# Same build directory and build type as ./test.sh, so switching between the
# two scripts never rebuilds the libraries; only the game itself is built here.
cmake -S . -B build -DTAVIX_BUILD_TESTS=OFF -DTAVIX_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}" --target tavix
exec build/bin/tavix "$@"
