/*
 * Returns the UTF-8 text byte for byte, with no mark added.
 */
#include "tests/support/ProfileFileBytes.h"

namespace glyphwell::testing {

std::string ProfileFileBytes(std::string_view utf8) {
    return std::string(utf8);
}

}  // namespace glyphwell::testing
