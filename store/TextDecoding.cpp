/*
 * Brings file bytes of several encodings to UTF-8 and cuts text into lines. Decoding comes first,
 * since the line search looks at single bytes and would misread UTF-16.
 */
#include "store/TextDecoding.h"

#include "common/Utf8Text.h"
#include "store/AnsiCodePage.h"

namespace glyphwell {
namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DecodeTextFile(std::string_view bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        return Utf8Lossy(bytes.substr(3));
    }
    if (StartsWith(bytes, "\xFF\xFE")) {
        return Utf16ToUtf8(bytes.substr(2), false);
    }
    if (StartsWith(bytes, "\xFE\xFF")) {
        return Utf16ToUtf8(bytes.substr(2), true);
    }
    return AnsiToUtf8(bytes);
}

// The lines are copies, so they outlive the text.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // An empty line between two breaks is kept: "a\r\n\r\nb" gives "a", "" and "b".
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}  // namespace glyphwell
