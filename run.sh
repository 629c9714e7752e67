#!/bin/sh
# Installs what building and running need (packages, the recogniser's models), builds the
# program, and starts Glyphwell on the current display. The tests and benchmarks are left out
# of the build (test.sh adds them).
set -eu
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/install-deps.sh" "$root/tools/deps-run.txt"
"$root/tools/fetch-models.sh"
"$root/tools/build.sh" -DGLYPHWELL_BUILD_TESTS=OFF -DGLYPHWELL_BUILD_BENCHMARKS=OFF
exec "$root/build/glyphwell"
