#include "service/RefusedToken.h"

#include <cstddef>

namespace glyphwell {
namespace {

constexpr std::string_view ErrorCodeKey = "\"error_code\"";

// The index of the quotation mark that closes the string opened at `open`; npos when the
// string is not closed. A backslash escapes the character after it.
std::size_t StringEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
        ++at;
    }
    return at;
}

// The number written at `at` (digits, sign, point and exponent), as it stands.
std::string_view NumberAt(std::string_view text, std::size_t at) {
    const std::size_t end = text.find_first_not_of("0123456789+-.eE", at);
    return text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
}

// Whether the key that ends at `keyEnd` (its closing quotation mark) has the value 110 or 111.
bool RefusalCodeFollows(std::string_view text, std::size_t keyEnd) {
    std::size_t at = SkipSpace(text, keyEnd + 1);
    if (at >= text.size() || text[at] != ':') {
        return false;
    }
    const std::string_view code = NumberAt(text, SkipSpace(text, at + 1));
    return code == "110" || code == "111";
}

}  // namespace

bool RefusesToken(std::string_view reply) {
    int depth = 0;  // of objects and arrays around the scan
    for (std::size_t i = 0; i < reply.size(); ++i) {
        switch (reply[i]) {
            case '"': {
                const std::size_t end = StringEnd(reply, i);
                if (end == std::string_view::npos) {
                    return false;
                }
                if (depth == 1 && reply.substr(i, end + 1 - i) == ErrorCodeKey &&
                    RefusalCodeFollows(reply, end)) {
                    return true;
                }
                i = end;
                break;
            }
            case '{':
            case '[':
                ++depth;
                break;
            case '}':
            case ']':
                --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace glyphwell
