#pragma once

// The URL form encoding of every byte, shared by the form encoders.

#include <array>
#include <cstdint>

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
    constexpr char hex[] = "0123456789ABCDEF";
    std::array<Encoded, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        if (IsKept(static_cast<unsigned char>(c))) {
            table[c] = {{static_cast<char>(c)}, 1};
        } else if (c == ' ') {
            table[c] = {{'+'}, 1};
        } else {
            table[c] = {{'%', hex[c >> 4], hex[c & 15]}, 3};
        }
    }
    return table;
}();

}  // namespace glyphwell::form
