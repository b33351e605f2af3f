#!/usr/bin/env bash
# Installs what is missing (Xvfb included), builds everything and runs every test
# under a virtual X display with Mesa's software OpenGL. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test

jobs="${JOBS:-$(nproc)}"
cmake -S . -B build -DTAVIX_BUILD_TESTS=ON -DTAVIX_BUILD_BENCH=ON
cmake --build build -j"$jobs"

export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs" "$@"
