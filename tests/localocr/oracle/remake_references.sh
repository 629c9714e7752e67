#!/bin/sh
# Remakes the stored reference outputs of the recogniser's models (the *.map.gz and *.txt
# files beside this script), which localocr_accuracy_tests holds the rewritten models to.
# ONNX Runtime (the npm package onnxruntime-node, pinned, fetched into the models' cache)
# runs the original model files, as fetched by tools/fetch-models.sh, on the engine's own
# inputs for the pictures here, which the test program writes out.
# Usage: tests/localocr/oracle/remake_references.sh [build folder]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/glyphwell-models
version=1.31.1
node_integrity=sha512-ijnSghbDHVWaQ2nDPmVccPlCHI8kH1Mx1aJ4a/qzRP16bBcVs4E3EqZQKZCkhWnbqN1tuQWxagimFtDpbPYYQw==
common_integrity=sha512-F+nnYNiQtmNJ95V6R/isBJqiVpdANCrsMEg1OaF+Bkbl3GAtzWLR7Ng17Ld0QtYtYJyotOHPJzOQn1Y6PLZjpg==
runtime="$cache/onnxruntime-$version"

"$root/tools/fetch-models.sh" "$cache"

# Checks a packed tarball against its npm integrity value (base64 of its SHA-512).
check() {
    expected=$(printf '%s' "${2#sha512-}" | base64 -d | od -An -v -tx1 | tr -d ' \n')
    if [ "$(sha512sum "$1" | cut -d' ' -f1)" != "$expected" ]; then
        echo "remake_references.sh: $1 does not match its pinned integrity hash" >&2
        exit 1
    fi
}

if [ ! -f "$runtime/complete" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --silent "onnxruntime-node@$version" "onnxruntime-common@$version" \
        >/dev/null)
    check "$work/onnxruntime-node-$version.tgz" "$node_integrity"
    check "$work/onnxruntime-common-$version.tgz" "$common_integrity"
    rm -rf "$runtime"
    mkdir -p "$runtime/node_modules/onnxruntime-node" "$runtime/node_modules/onnxruntime-common"
    tar -xzf "$work/onnxruntime-common-$version.tgz" --strip-components=1 \
        -C "$runtime/node_modules/onnxruntime-common"
    # Only Linux's x86-64 library of the package's many.
    tar -xzf "$work/onnxruntime-node-$version.tgz" --strip-components=1 \
        -C "$runtime/node_modules/onnxruntime-node" --wildcards package/package.json \
        'package/dist/*' 'package/bin/napi-v6/linux/x64/*'
    touch "$runtime/complete"
fi

inputs=$(mktemp -d)
trap 'rm -rf "$inputs"' EXIT
GLYPHWELL_ORACLE_INPUTS="$inputs" "$build/tests/localocr/localocr_accuracy_tests" \
    --gtest_also_run_disabled_tests --gtest_filter=Oracle.DISABLED_WriteEngineInputs >/dev/null
NODE_PATH="$runtime/node_modules" node "$here/oracle_references.js" "$cache" "$inputs" "$here"
