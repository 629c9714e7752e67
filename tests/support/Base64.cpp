/*
 * Encodes a whole buffer as Base64 text, passing the full lines to the fastest line encoder and
 * the rest to the group encoder.
 */
#include "tests/support/Base64.h"

#include <array>

#include "common/Base64Layout.h"
#include "common/HugePages.h"
#include "tests/support/Base64Lines.h"

namespace glyphwell {

std::string EncodeBase64Ansi(const std::uint8_t* data, std::size_t length) {
    std::string text;
    if (length == 0) {
        return text;
    }
    text.reserve(base64::LinedLength(length));
    PreferHugePages(text.data(), text.capacity());

    // For 120 bytes, two lines take 114 and give 156 characters; the remaining 6 give 8 characters
    // without a line break.
    const std::size_t lines = length / base64::LineBytes;
    base64::AppendLines(base64::ChooseLineEncoder(), data, lines, text);
    std::array<char, base64::LineChars> tail;
    const char* end = base64::EncodeGroups(data + lines * base64::LineBytes,
                                           length % base64::LineBytes, tail.data());
    text.append(tail.data(), static_cast<std::size_t>(end - tail.data()));
    return text;
}

}  // namespace glyphwell
