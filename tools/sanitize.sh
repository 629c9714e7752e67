#!/bin/sh
# Builds the Qt-free libraries (common, store, imaging, service, session) and their unit
# tests with AddressSanitizer and UBSan in build-asan/ (override with
# GLYPHWELL_SANITIZE_BUILD_DIR) and runs those tests there. Any report fails the test that
# caused it. ./test.sh runs it after the tests of build/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLYPHWELL_SANITIZE_BUILD_DIR:-$root/build-asan}
jobs=${GLYPHWELL_SANITIZE_JOBS:-2}
. "$root/tools/cmake-generator.sh"
generator=$(cmake_generator "$build")
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGLYPHWELL_SANITIZE=ON -DGLYPHWELL_BUILD_TESTS=ON -DGLYPHWELL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs"
# A leak, an overflow or undefined behaviour ends the process with a stack trace.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
# std::regex, which some tests use on long texts, recurses once per character, and the
# sanitizers' stack frames are larger: give the tests room.
ulimit -s 262144 2>/dev/null || true
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
