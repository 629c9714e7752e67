#include "store/Base64Line.h"

#include <cstdint>

namespace glyphwell {
namespace {

constexpr std::string_view Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c) {
    const std::size_t position = Alphabet.find(c);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

}  // namespace

std::string EncodeBase64Line(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6) {
            text += Alphabet[(group >> shift) & 0x3F];
        }
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        text += Alphabet[(group >> 18) & 0x3F];
        text += Alphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? Alphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> DecodeBase64Line(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const bool padded = last && k >= 4 - padding;
            const int sextet = padded ? 0 : SextetOf(text[i + k]);
            if (sextet < 0) {
                return std::nullopt;  // includes "=" anywhere but the end
            }
            group = group << 6 | static_cast<std::uint32_t>(sextet);
        }
        const std::size_t count = last ? 3 - padding : 3;
        // The bits that padding leaves over must be zero, or the text is not canonical.
        if (count < 3 && (group & ((1u << (8 * (3 - count))) - 1)) != 0) {
            return std::nullopt;
        }
        for (std::size_t k = 0; k < count; ++k) {
            bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace glyphwell
