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

# The software driver draws in each test's own thread (LP_NUM_THREADS=0): with
# its drawing threads, a race in its fence handling can, rarely, corrupt the
# heap of the program drawing (see the README), and with as many tests at once
# as CPUs the run is no slower without them.
LP_NUM_THREADS=0 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs" "$@"

# The unit, gl and gameplay tests once more, built with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer in a tree of their own. Any
# report fails the test that caused it. Leaks inside the OpenGL driver, the X
# libraries, GLFW or FreeType are suppressed by tests/sanitizer/lsan.supp.
# intercept_tls_get_addr=0: GCC 12's LeakSanitizer can mistake a loaded
# library's thread-local block (the OpenGL driver has one) for an old glibc's
# and crash scanning from a bogus address after every test passed; the test
# LeakCheckSurvivesALibraryThreadBlockAtAPageStart shows it.
# TAVIX_NO_SANITIZE=1 skips this step.
if [ -z "${TAVIX_NO_SANITIZE:-}" ]; then
  cmake -S . -B build-asan -DTAVIX_SANITIZE=ON -DTAVIX_BUILD_TESTS=ON -DTAVIX_BUILD_BENCH=OFF \
    -DTAVIX_FUZZ=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0" \
  LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$jobs" \
      -L '^(unit|gl|gameplay)$'
fi

# Fuzz the OBJ/MTL and DDS readers for half a minute each, in parallel, in a
# tree of their own built with clang's fuzzer and sanitizers.
# TAVIX_NO_FUZZ=1 skips this step.
if [ -z "${TAVIX_NO_FUZZ:-}" ] && command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVIX_FUZZ=ON -DTAVIX_BUILD_BENCH=OFF
  cmake --build build-fuzz -j"$jobs" --target tavix_fuzz
  ctest --test-dir build-fuzz -L fuzz --output-on-failure -j2
fi
