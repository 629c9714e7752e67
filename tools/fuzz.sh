#!/bin/sh
# Fuzzes the picture decoders: builds the libFuzzer targets with clang, AddressSanitizer and
# UBSan in build-fuzz/ (override with GLYPHWELL_FUZZ_BUILD_DIR), then runs each for the
# given number of seconds from a seed corpus written by the decoder tests' picture maker.
# The corpus grows in build-fuzz/corpus/<format>/ across runs; a finding is saved in
# build-fuzz/artifacts/<format>/ and makes the script exit non-zero.
#
# Usage: tools/fuzz.sh [seconds per target, default 20] [jpeg|png|gif|bmp|webp|tiff ...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
[ $# -gt 0 ] && shift
formats=${*:-jpeg png gif bmp webp tiff}
build=${GLYPHWELL_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${GLYPHWELL_FUZZ_JOBS:-2}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ is not installed" >&2
    exit 77  # the test counts as skipped
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    . "$root/tools/cmake-generator.sh"
    generator=$(cmake_generator "$build")
    # shellcheck disable=SC2086
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" $generator \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHWELL_FUZZ_ONLY=ON \
        -DGLYPHWELL_BUILD_FUZZERS=ON -DGLYPHWELL_BUILD_BENCHMARKS=OFF >/dev/null
fi
targets=""
for format in $formats; do
    targets="$targets fuzz_decode_$format"
done
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j"$jobs"

rm -rf "$build/seeds"
/usr/bin/python3 "$root/tests/imaging/decoders/make_pictures.py" "$build/seeds"

status=0
for format in $formats; do
    case $format in
        jpeg) extension=jpg ;;
        tiff) extension=tif ;;
        *) extension=$format ;;
    esac
    corpus="$build/corpus/$format"
    artifacts="$build/artifacts/$format"
    mkdir -p "$corpus" "$artifacts"
    cp "$build/seeds/"*."$extension" "$corpus/"
    # Committed regression inputs join every corpus, whatever their format.
    for fixture in "$root/tests/imaging/decoders/fixtures/"*; do
        case $fixture in
            *.md | *"*") ;;
            *) cp "$fixture" "$corpus/" ;;
        esac
    done
    echo "== fuzz_decode_$format for ${seconds} s"
    if ! "$build/tests/imaging/fuzz/fuzz_decode_$format" "$corpus" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 2>"$build/fuzz_$format.log"; then
        status=1
        echo "fuzz_decode_$format found a problem; see $build/fuzz_$format.log and $artifacts/" >&2
        tail -n 60 "$build/fuzz_$format.log" >&2
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz_$format.log" || true
    fi
done
exit $status
