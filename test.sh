#!/bin/sh
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)"
