# Sourced by the build scripts (tools/build.sh, tools/sanitize.sh, tools/fuzz.sh).
# cmake_generator <build folder>: prints "-G Ninja" when that tree is still to be made and
# ninja is installed, else nothing. A tree keeps the generator it was made with, and
# naming another one later is an error, so an existing tree gets none.
cmake_generator() {
    if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
        echo "-G Ninja"
    fi
}
