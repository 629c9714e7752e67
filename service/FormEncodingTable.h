#pragma once

// The URL form encoding of every byte, shared by the form encoders.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/HexDigits.h"

namespace glyphwell::form {

constexpr bool IsKept(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

// A byte's encoded form: one or three characters, padded to four so that a single 4-byte
// copy writes it, and how many of them count.
struct Encoded {
    std::array<char, 4> text{};
    std::uint32_t length = 0;
};

inline constexpr std::array<Encoded, 256> EncodedTable = [] {
    std::array<Encoded, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        if (IsKept(static_cast<unsigned char>(c))) {
            table[c] = {{static_cast<char>(c)}, 1};
        } else if (c == ' ') {
            table[c] = {{'+'}, 1};
        } else {
            table[c] = {{'%', UpperHexDigit(c >> 4), UpperHexDigit(c)}, 3};
        }
    }
    return table;
}();

// Writes the encoding of `in` at out, which has room for three characters a byte plus 3 (the
// last code's padding), and returns where it ends. No branch on the kind of byte: every
// code is copied whole and the pointer moves by its length.
inline char* EncodeForm(std::string_view in, char* out) {
    for (const char c : in) {
        const Encoded& code = EncodedTable[static_cast<unsigned char>(c)];
        std::memcpy(out, code.text.data(), 4);
        out += code.length;
    }
    return out;
}

}  // namespace glyphwell::form
