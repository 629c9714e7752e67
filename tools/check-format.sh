#!/bin/sh
# Fails when a C++ file of the project differs from what clang-format makes of it. The files
# are checked on every core at once (nproc, which a taskset limits).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed" >&2
    exit 77
fi
{ git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h'; } |
    xargs -P "$(nproc)" -n 16 sh -c '
        status=0
        for file in "$@"; do
            if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
                echo "not formatted: $file" >&2
                status=1
            fi
        done
        exit $status' sh
