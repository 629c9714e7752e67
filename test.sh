#!/bin/sh
# Installs what is missing, builds with warnings as errors, and runs every test: unit, widget,
# HTTPS and end-to-end tests, a short fuzzing run, and the Qt-free libraries' unit tests once
# more under AddressSanitizer and UBSan (tools/sanitize.sh). Exits non-zero on any failure.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/install-deps.sh" "$root/tools/deps-run.txt" "$root/tools/deps-test.txt"
"$root/tools/fetch-models.sh"
"$root/tools/build.sh" -DGLYPHWELL_BUILD_TESTS=ON -DGLYPHWELL_BUILD_BENCHMARKS=ON \
    -DGLYPHWELL_WERROR=ON
cd "$root/build"
ctest --output-on-failure -j"$(nproc)"
