/*
 * Converts between raw bytes and one-line base64, four characters for each group of three bytes.
 * Decoding is strict, so a text is either accepted whole or refused.
 */
#include "store/Base64Line.h"

#include <cstdint>

#include "common/Base64Layout.h"

namespace glyphwell {
namespace {

int SextetOf(char c) {
    const std::size_t position = std::string_view(base64::Alphabet).find(c);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

}  // namespace

std::string EncodeBase64Line(std::string_view bytes) {
    // Rounds up to whole groups: 0 bytes need 0 characters, 1 to 3 need 4, and 4 need 8.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    base64::EncodeGroups(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                         text.data());
    return text;
}

std::optional<std::string> DecodeBase64Line(std::string_view text) {
    // The empty text passes this test and decodes to an empty string, not to nothing.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    // Counts at most two. In "A===" the third "=" from the end is therefore looked up as a
    // character and refused.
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
        // "TWE=" gives the group 0x4D6100 and count 2, so the low 8 bits must be zero and the
        // bytes are 4D 61. "TWF=" gives 0x4D6140 and is refused.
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
