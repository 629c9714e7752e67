#pragma once

#include <string>
#include <string_view>

#include "common/HexDigits.h"

namespace glyphwell::testing {

// The bytes as lower-case hexadecimal, two digits each, as Python's bytes.hex() writes them.
inline std::string LowerHexText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        out += LowerHexDigit(byte >> 4);
        out += LowerHexDigit(byte);
    }
    return out;
}

}  // namespace glyphwell::testing
