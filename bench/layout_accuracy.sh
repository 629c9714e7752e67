#!/bin/sh
# The built-in recogniser's figures on whole windows, English documentation, code,
# terminals and photographs: renders the corpus of tests/localocr/layout_corpus (the "dev"
# texts and fonts the engine was tuned on, and the "held" ones it was not) and scores it.
# Usage: bench/layout_accuracy.sh [build folder] [pictures per kind]   (default: build, 8)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
count=${2:-8}
corpus="$build/layout-accuracy"
script="$root/tests/localocr/layout_corpus/layout_corpus.py"
rm -rf "$corpus"
/usr/bin/python3 "$script" --out "$corpus" --split dev --count "$count"
/usr/bin/python3 "$script" --out "$corpus" --split held --count "$count"
/usr/bin/python3 "$script" --out "$corpus" --score --jobs 3 \
    --command "$build/glyphwell --recognize {picture}" --json "$corpus/accuracy.json"
