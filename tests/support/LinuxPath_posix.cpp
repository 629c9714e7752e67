/*
 * Returns the given path unchanged, as a string of its own.
 */
#include "tests/support/LinuxPath.h"

namespace glyphwell::testing {

std::string PathOfLinuxFile(std::string_view linuxPath) {
    return std::string(linuxPath);
}

}  // namespace glyphwell::testing
