#!/bin/sh
# Configures and builds the project into build/. Configuring is cheap and runs every time, so
# an option given here (or changed in CMakeLists.txt) always takes effect.
# Usage: tools/build.sh [-DOPTION=VALUE ...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
generator=""
# The generator is fixed when the tree is first made; naming another later is an error.
if [ ! -f "$root/build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator="-G Ninja"
fi
# shellcheck disable=SC2086
cmake -S "$root" -B "$root/build" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/build" -j"$(nproc)"
