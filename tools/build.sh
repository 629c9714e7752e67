#!/bin/sh
# Configures and builds the project into build/. Configuring is cheap and runs every time, so
# an option given here (or changed in CMakeLists.txt) always takes effect.
# Usage: tools/build.sh [-DOPTION=VALUE ...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/cmake-generator.sh"
generator=$(cmake_generator "$root/build")
# shellcheck disable=SC2086
cmake -S "$root" -B "$root/build" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/build" -j"$(nproc)"
