#!/bin/sh
# Installs the benchmark's reference, ONNX Runtime (npm onnxruntime-node, pinned with its
# integrity hashes in package-lock.json), into a folder outside the clone, once.
# Usage: bench/reference/install.sh [folder]   (default: the models' cache)
# Prints the folder whose node_modules holds it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/glyphwell-models
folder=${1:-$cache/bench-reference}
stamp="$folder/installed.lock"
if [ ! -f "$stamp" ] || ! cmp -s "$here/package-lock.json" "$stamp"; then
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$here/package.json" "$here/package-lock.json" "$folder/"
    # No install scripts: the package's library for Linux x86-64 is in its tarball, and
    # its script would only fetch GPU libraries.
    (cd "$folder" && npm ci --ignore-scripts --no-audit --no-fund --silent >&2)
    cp "$here/package-lock.json" "$stamp"
fi
echo "$folder"
