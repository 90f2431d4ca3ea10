#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test (those that open windows on X servers of their own). Prints
# ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Line tables (-g1) are all a sanitizer's report needs, and build much faster
# than full debug information.
cmake -S . -B build-tests -G Ninja -DDRAVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build-tests -j"$(nproc)"
# Mesa and OpenAL keep driver allocations until exit; leaks are not checked.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
# No shared display: the test programs that open windows each run on an X
# server of their own (tests/support/own_display.sh, the whole-game tests'
# own Xvfb), so no test can be refused by a busy server or see another's
# windows.
unset DISPLAY WAYLAND_DISPLAY
ctest --test-dir build-tests --output-on-failure -j"$(nproc)" --timeout 900
