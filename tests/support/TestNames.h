#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace glyphwell::testing {

// A parameterised test's name made from free text: every character that is not a letter
// or a digit becomes '_', as GoogleTest allows no others.
inline std::string TestNameOf(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (const char c : text) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

}  // namespace glyphwell::testing
