#pragma once

// Base64 as every encoder of the program writes it (RFC 4648 alphabet, "=" padding): the
// alphabet, the groups encoder, and the shape of the recognition payload: the 57-byte input
// line that becomes 76 characters and CR LF, and the walk over a line in 12-bit halves.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace glyphwell::base64 {

inline constexpr char Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::size_t LineBytes = 57;  // 19 groups of 3 bytes
inline constexpr std::size_t LineChars = 76;

// The two characters of every 12-bit value (half of a 3-byte group).
inline constexpr std::array<std::array<char, 2>, 4096> PairTable = [] {
    std::array<std::array<char, 2>, 4096> table{};
    for (std::size_t v = 0; v < 4096; ++v) {
        table[v] = {Alphabet[v >> 6], Alphabet[v & 63]};
    }
    return table;
}();

inline std::uint64_t LoadBigEndian64(const std::uint8_t* in) {
#if defined(__GNUC__) || defined(__clang__)
    if constexpr (std::endian::native == std::endian::little) {
        // One load and one byte swap instead of eight loads and shifts.
        std::uint64_t v;
        std::memcpy(&v, in, sizeof v);
        return __builtin_bswap64(v);
    }
#endif
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 8) | in[i];
    }
    return v;
}

// Calls half(v) for the 38 12-bit halves of one whole 57-byte line, in order. Reads only
// inside the line.
template <class Half>
inline void ForEachHalfOfLine(const std::uint8_t* line, Half&& half) {
    for (std::size_t i = 0; i < 54; i += 6) {
        const std::uint64_t v = LoadBigEndian64(line + i);  // bytes i..i+7, i+7 < 57
        half(static_cast<unsigned>(v >> 52));
        half(static_cast<unsigned>(v >> 40) & 0xFFF);
        half(static_cast<unsigned>(v >> 28) & 0xFFF);
        half(static_cast<unsigned>(v >> 16) & 0xFFF);
    }
    const unsigned last = (unsigned{line[54]} << 16) | (unsigned{line[55]} << 8) | line[56];
    half(last >> 12);
    half(last & 0xFFF);
}

// Whole groups, then the padded group for the 1 or 2 bytes left; no line break. out takes
// 4 * ceil(length / 3) characters. Returns the end of the output.
inline char* EncodeGroups(const std::uint8_t* in, std::size_t length, char* out) {
    for (; length >= 3; length -= 3, in += 3) {
        const unsigned v = (unsigned{in[0]} << 16) | (unsigned{in[1]} << 8) | in[2];
        std::memcpy(out, PairTable[v >> 12].data(), 2);
        std::memcpy(out + 2, PairTable[v & 0xFFF].data(), 2);
        out += 4;
    }
    if (length > 0) {
        const unsigned v = (unsigned{in[0]} << 16) | (length == 2 ? unsigned{in[1]} << 8 : 0u);
        *out++ = Alphabet[v >> 18];
        *out++ = Alphabet[(v >> 12) & 63];
        *out++ = length == 2 ? Alphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    return out;
}

// The length of the text of length bytes in lines of 76 characters and CR LF, the last
// line (whole or not) without its CR LF unless it is whole.
inline constexpr std::size_t LinedLength(std::size_t length) {
    return 4 * ((length + 2) / 3) + 2 * (length / LineBytes);
}

}  // namespace glyphwell::base64
