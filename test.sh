#!/bin/sh
# Installs what is missing, builds with warnings as errors, and runs every test in four
# steps, each ending with a line "test.sh: <step> passed" (or FAILED, or skipped):
#   1. the tests of build/ through CTest: unit, widget, HTTPS, accuracy, packaging and
#      end-to-end tests;
#   2. the Qt-free libraries' unit tests once more under AddressSanitizer and UBSan, in
#      build-asan/ (tools/sanitize.sh);
#   3. a short fuzzing run of the picture decoders, in build-fuzz/ (tools/fuzz.sh);
#   4. the Debian package, built in build-deb/ and installed into a clean Debian 12 made by
#      mmdebstrap, where it runs as an ordinary user (tools/test-deb.sh; needs root).
# Every step runs even when an earlier one failed; the script exits non-zero if any failed.
#
# ./test.sh --quick builds build/ and runs only its unit and widget tests (CTest labels unit
# and widget): no root, no package installed, under 2 minutes on 2 cores once built. The
# build's packages must be there already (tools/install-deps.sh, as root, once).
#
# CTest runs as many tests at once as there are cores (nproc, which a taskset limits), and a
# test declares the cores it keeps busy (PROCESSORS), so on 2 cores the built-in recogniser's
# tests run one at a time; tests that share something declare RESOURCE_LOCK.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
quick=no
case "${1:-}" in
    "") ;;
    --quick) quick=yes ;;
    *)
        echo "usage: $0 [--quick]" >&2
        exit 2
        ;;
esac
if [ "$quick" = no ]; then
    "$root/tools/install-deps.sh" "$root/tools/deps-run.txt" "$root/tools/deps-test.txt"
fi
"$root/tools/fetch-models.sh"
"$root/tools/build.sh" -DGLYPHWELL_BUILD_TESTS=ON -DGLYPHWELL_BUILD_BENCHMARKS=ON \
    -DGLYPHWELL_WERROR=ON

# The number of tests a CTest tree holds (of those that the further ctest options select).
test_count() {
    tree=$1
    shift
    ctest --test-dir "$tree" -N "$@" | sed -n 's/^Total Tests: //p'
}

if [ "$quick" = yes ]; then
    status=0
    ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" -L '^(unit|widget)$' ||
        status=$?
    if [ "$status" -eq 0 ]; then
        echo "test.sh: unit and widget tests of build/ passed" \
            "($(test_count "$root/build" -L '^(unit|widget)$') tests)"
    else
        echo "test.sh: unit and widget tests of build/ FAILED"
    fi
    exit "$status"
fi

failed=0

status=0
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" || status=$?
if [ "$status" -eq 0 ]; then
    echo "test.sh: tests of build/ passed ($(test_count "$root/build") tests)"
else
    echo "test.sh: tests of build/ FAILED"
    failed=1
fi

status=0
"$root/tools/sanitize.sh" || status=$?
sanitize_build=${GLYPHWELL_SANITIZE_BUILD_DIR:-$root/build-asan}
if [ "$status" -eq 0 ]; then
    echo "test.sh: sanitizer tests passed ($(test_count "$sanitize_build") tests)"
else
    echo "test.sh: sanitizer tests FAILED"
    failed=1
fi

fuzz_seconds=20
status=0
"$root/tools/fuzz.sh" "$fuzz_seconds" || status=$?
case $status in
    0) echo "test.sh: fuzzing passed (every picture decoder, $fuzz_seconds s each)" ;;
    77) echo "test.sh: fuzzing skipped (clang++ is not installed)" ;;
    *)
        echo "test.sh: fuzzing FAILED"
        failed=1
        ;;
esac

status=0
"$root/tools/test-deb.sh" || status=$?
case $status in
    0) echo "test.sh: Debian package passed (installed and run on a clean Debian 12)" ;;
    77) echo "test.sh: Debian package skipped (needs root)" ;;
    *)
        echo "test.sh: Debian package FAILED"
        failed=1
        ;;
esac

exit "$failed"
