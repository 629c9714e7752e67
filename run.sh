#!/bin/sh
# Installs what is missing, builds, and starts Glyphwell on the current display.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
exec "$root/build/glyphwell"
