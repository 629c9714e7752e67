#include "service/TokenExtraction.h"

#include <algorithm>
#include <cstddef>

#include "common/Utf8Text.h"

namespace glyphwell {
namespace {

constexpr std::string_view TokenKey = "access_token";
constexpr std::size_t WindowCodeUnits = 255;

// The longest prefix of `text` that holds at most `limit` UTF-16 code units. A character
// whose surrogate pair would straddle the limit is left out: the token can never end
// inside it, since its closing quotation mark would have to lie beyond the limit.
std::string_view Utf16Prefix(std::string_view text, std::size_t limit) {
    std::size_t bytes = 0;
    std::size_t units = 0;
    while (bytes < text.size()) {
        // The reply has been checked as UTF-8; a stray byte would count alone.
        const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(text.substr(bytes)));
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
    const std::string_view fromKey = replyUtf8.substr(key);
    std::string_view rest = Utf16Prefix(fromKey, WindowCodeUnits);
    const bool windowCut = rest.size() < fromKey.size();
    rest = AfterFirst(rest, ':');
    rest = AfterFirst(rest, '"');
    const std::size_t closing = rest.find('"');
    if (closing == std::string_view::npos) {
        // A reply that goes on past the window holds a token too long to read whole: no
        // token, rather than the empty one it would be cut to.
        if (windowCut) {
            return std::nullopt;
        }
        return std::string();
    }
    return std::string(rest.substr(0, closing));
}

}  // namespace glyphwell
