#!/bin/bash
# Runs a Windows program of the cross build under Wine: CMake's crosscompiling emulator
# for the tests (tools/windows/build.sh sets it), and the end-to-end test's way to start
# glyphwell.exe.
#   wine-run.sh --prefixes <file> <program.exe> [arguments...]
# <file> lists the folders of the cross-built libraries (;-separated); their bin/ folders
# and the compiler's runtime go on the DLL search path. With "-" instead of a file nothing
# is added: a packed program must find every DLL beside itself. One Wine prefix serves every run (GLYPHWELL_WINEPREFIX or
# ~/.cache/glyphwell-windows/wineprefix); a wineserver kept running (-p) makes each start
# take a fraction of a second instead of several.
set -euo pipefail

if [ "${1:-}" != "--prefixes" ] || [ $# -lt 3 ]; then
    echo "usage: $0 --prefixes <file> <program.exe> [arguments...]" >&2
    exit 2
fi
prefixes_file=$2
shift 2

export WINEPREFIX=${GLYPHWELL_WINEPREFIX:-$HOME/.cache/glyphwell-windows/wineprefix}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ "$prefixes_file" != "-" ]; then
    path=""
    IFS=';' read -r -a folders <"$prefixes_file"
    for folder in "${folders[@]}"; do
        [ -d "$folder/bin" ] && path="$path;Z:${folder//\//\\}\\bin"
    done
    # The compiler's runtime (libstdc++, libgcc, winpthreads) for the tests, which do not
    # carry it.
    gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
    for folder in "$gcc_runtime" /usr/x86_64-w64-mingw32/lib; do
        path="$path;Z:${folder//\//\\}"
    done
    export WINEPATH="${path#;}"
else
    unset WINEPATH
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
fi
wineserver -p60 >/dev/null 2>&1 || true
exec wine "$@"
