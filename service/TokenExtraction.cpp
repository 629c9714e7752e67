#include "TokenExtraction.h"

#include <algorithm>
#include <cstddef>

namespace glyphwell {
namespace {

constexpr std::string_view TokenKey = "access_token";
constexpr std::size_t WindowCodeUnits = 255;

// Byte length of the UTF-8 sequence led by `lead`; a stray byte counts alone.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    return 1;
}

// The longest prefix of `text` that holds at most `limit` UTF-16 code units. A character
// whose surrogate pair would straddle the limit is left out: the token can never end
// inside it, since its closing quotation mark would have to lie beyond the limit.
std::string_view Utf16Prefix(std::string_view text, std::size_t limit) {
    std::size_t bytes = 0;
    std::size_t units = 0;
    while (bytes < text.size()) {
        const std::size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(text[bytes])), text.size() - bytes);
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > limit) {
            break;
        }
        units += width;
        bytes += length;
    }
    return text.substr(0, bytes);
}

// Everything after the first `mark`; the whole text when there is none.
std::string_view AfterFirst(std::string_view text, char mark) {
    const std::size_t at = text.find(mark);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

}  // namespace

std::optional<std::string> ExtractAccessToken(std::string_view replyUtf8) {
    const std::size_t key = replyUtf8.find(TokenKey);
    if (key == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = Utf16Prefix(replyUtf8.substr(key), WindowCodeUnits);
    rest = AfterFirst(rest, ':');
    rest = AfterFirst(rest, '"');
    const std::size_t closing = rest.find('"');
    if (closing == std::string_view::npos) {
        return std::string();
    }
    return std::string(rest.substr(0, closing));
}

}  // namespace glyphwell
